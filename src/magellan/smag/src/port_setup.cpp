// port_setup.cpp -- opens a motion device file and sets its line up for Spaceball or Magellan mode.
#include <pairreg/smag.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Raw 9600 baud, 8 data bits, no parity; `stop_bits` adds CSTOPB or not.
int set_raw_line(int fd, tcflag_t stop_bits) {
  struct termios term;
  if (tcgetattr(fd, &term) == -1) return -1;
  cfmakeraw(&term);
  term.c_iflag = IGNBRK | IGNPAR;
  term.c_cflag = CS8 | CREAD | CLOCAL | stop_bits;
  term.c_cc[VMIN] = 0;
  term.c_cc[VTIME] = 0;
  if (cfsetispeed(&term, B9600) == -1 || cfsetospeed(&term, B9600) == -1) return -1;
  return tcsetattr(fd, TCSAFLUSH, &term) == -1 ? -1 : 0;
}

}  // namespace

extern "C" int smag_open_device(const char *fname) {
  return open(fname, O_RDWR | O_NOCTTY | O_NONBLOCK);
}

extern "C" int smag_set_port_spaceball(int fd) { return set_raw_line(fd, 0); }

extern "C" int smag_set_port_magellan(int fd) { return set_raw_line(fd, CSTOPB); }
