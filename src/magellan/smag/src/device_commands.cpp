// device_commands.cpp -- the Magellan-mode commands: initialise the device and ask its version.
#include <pairreg/smag.h>

#include <termios.h>

#include <cstring>

namespace {

constexpr char kInitCommand[] = "m3\r";
constexpr char kVersionCommand[] = "vQ\r";

// Sends a NUL-terminated command in full; true when every byte went out.
bool send_command(int fd, const char *command) {
  const int length = static_cast<int>(std::strlen(command));
  return smag_write(fd, command, length) == length;
}

// Reads what the device sends, waiting up to `first_wait_tenths` for the
// first bytes, until it has been silent for the settle time or `room`
// bytes have come; returns the count stored at `buf`.
int read_answer(int fd, char *buf, int room, int first_wait_tenths) {
  int stored = 0;
  for (int wait = first_wait_tenths;; wait = SMAG_SETTLE_TENTHS) {
    const int got = smag_wait_read(fd, buf + stored, room - stored, wait);
    if (got <= 0) break;
    stored += got;
  }
  return stored;
}

}  // namespace

extern "C" int smag_init_device(int fd) {
  if (!send_command(fd, kInitCommand)) return -1;
  char dropped[SMAG_ANSWER_MAX];
  read_answer(fd, dropped, SMAG_ANSWER_MAX, SMAG_SETTLE_TENTHS);
  return 0;
}

extern "C" int get_version_string(int fd, char *buf, int sz) {
  if (sz <= 0) return -1;
  buf[0] = '\0';
  tcflush(fd, TCIFLUSH);
  if (!send_command(fd, kVersionCommand)) return -1;
  // One byte of `sz` is kept for the terminator.
  const int room = sz - 1 < SMAG_ANSWER_MAX ? sz - 1 : SMAG_ANSWER_MAX;
  const int length = read_answer(fd, buf, room, SMAG_REPLY_TENTHS);
  buf[length] = '\0';
  return length;
}
