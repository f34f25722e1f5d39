// line_io.cpp -- the waiting read and the complete write on a motion device's line.
#include <pairreg/smag.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kMillisecondsPerTenth = 100;

// True when `events` became ready on `fd` within `tenths`; retries after signals.
bool wait_ready(int fd, short events, int tenths) {
  struct pollfd watched = {fd, events, 0};
  int ready;
  do {
    ready = poll(&watched, 1, tenths * kMillisecondsPerTenth);
  } while (ready == -1 && errno == EINTR);
  return ready > 0;
}

}  // namespace

extern "C" int smag_wait_read(int fd, char *buf, int room, int wait_tenths) {
  if (room <= 0) return 0;
  // A hung-up line also counts as ready; its read then reports the failure.
  if (!wait_ready(fd, POLLIN, wait_tenths < 0 ? 0 : wait_tenths)) return 0;
  const ssize_t got = read(fd, buf, static_cast<size_t>(room));
  if (got == -1 && (errno == EAGAIN || errno == EINTR)) return 0;
  return static_cast<int>(got);
}

extern "C" int smag_write(int fd, const char *buf, int count) {
  int sent = 0;
  while (sent < count) {
    const ssize_t put = write(fd, buf + sent, static_cast<size_t>(count - sent));
    if (put > 0) {
      sent += static_cast<int>(put);
    } else if (put == -1 && errno == EINTR) {
      continue;
    } else if (put == -1 && errno == EAGAIN) {
      if (!wait_ready(fd, POLLOUT, 1)) break;
    } else {
      return -1;
    }
  }
  return sent;
}
