// serial_line.cpp -- opens, reads, writes and closes a motion device's serial port.
#include <pairreg/serline.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

struct commstruct {
  int fd;
};

namespace {

constexpr unsigned char kCarriageReturn = 13;

// Raw 9600 8N1 with reads that never wait; results deliberately unchecked,
// a port that refuses some setting is still handed out.
void apply_line_settings(int fd) {
  struct termios term;
  tcgetattr(fd, &term);
  term.c_iflag = IGNBRK | IGNPAR;
  term.c_oflag = 0;
  term.c_cflag = CS8 | CREAD | HUPCL | CLOCAL;
  term.c_lflag = 0;
  term.c_cc[VEOL] = kCarriageReturn;
  term.c_cc[VERASE] = 0;
  term.c_cc[VKILL] = 0;
  term.c_cc[VMIN] = 0;
  term.c_cc[VTIME] = 0;
  cfsetispeed(&term, B9600);
  cfsetospeed(&term, B9600);
  tcsetattr(fd, TCSAFLUSH, &term);
}

}  // namespace

extern "C" int sball_comm_open(const char *commname, SBallCommHandle *commhandleptr) {
  *commhandleptr = nullptr;
  struct commstruct *comm = static_cast<struct commstruct *>(std::malloc(sizeof(struct commstruct)));
  if (comm == nullptr) return -1;
  comm->fd = open(commname, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (comm->fd == -1) {
    std::free(comm);
    return -1;
  }
  apply_line_settings(comm->fd);
  *commhandleptr = comm;
  return 0;
}

extern "C" int sball_comm_write(SBallCommHandle commhandle, const char *buf) {
  if (commhandle == nullptr) return -1;
  return static_cast<int>(write(commhandle->fd, buf, std::strlen(buf)));
}

extern "C" int sball_comm_read(SBallCommHandle commhandle, char *buf, int sz) {
  // A negative size would become a huge unsigned count and let read run
  // past the caller's buffer.
  if (commhandle == nullptr || sz < 0) return -1;
  return static_cast<int>(read(commhandle->fd, buf, static_cast<size_t>(sz)));
}

extern "C" int sball_comm_close(SBallCommHandle *commhandleptr) {
  if (commhandleptr == nullptr || *commhandleptr == nullptr) return -1;
  close((*commhandleptr)->fd);
  std::free(*commhandleptr);
  *commhandleptr = nullptr;
  return 0;
}

extern "C" int sball_comm_fd(SBallCommHandle commhandle) {
  return commhandle == nullptr ? -1 : commhandle->fd;
}
