// pseudo_terminal.h -- a pseudo-terminal pair for tests: the slave stands in for a serial port.
#ifndef PAIRREG_TESTS_PSEUDO_TERMINAL_H
#define PAIRREG_TESTS_PSEUDO_TERMINAL_H

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pairreg_test {

// The master side, non-blocking, is the device's end of the line; the
// slave's path is what the code under test opens.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ == -1 || grantpt(master_) == -1 || unlockpt(master_) == -1) std::abort();
    const char *name = ptsname(master_);
    if (name == nullptr) std::abort();
    slave_path_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() { close(master_); }
  PseudoTerminal(const PseudoTerminal &) = delete;
  PseudoTerminal &operator=(const PseudoTerminal &) = delete;

  int master() const { return master_; }
  const std::string &slave_path() const { return slave_path_; }

  // Sends `bytes` from the device's end.
  bool Send(const std::string &bytes) const {
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // What reaches the device's end until `want` bytes have come or the line
  // has stayed quiet for `quiet_ms` milliseconds.
  std::string Receive(std::size_t want, int quiet_ms) const {
    std::string got;
    char chunk[256];
    while (got.size() < want) {
      struct pollfd watched = {master_, POLLIN, 0};
      if (poll(&watched, 1, quiet_ms) <= 0) break;
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

  // What reaches the device's end until `text` has come or the line closes
  // (the slave's last holder is gone). `limit_ms` only keeps a hang from
  // outliving the test; it is no measure of how soon `text` must come.
  std::string ReceiveUntil(const std::string &text, int limit_ms = 120000) const {
    std::string got;
    char chunk[256];
    while (got.find(text) == std::string::npos) {
      struct pollfd watched = {master_, POLLIN, 0};
      if (poll(&watched, 1, limit_ms) <= 0) break;
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

// True when `fd` is no longer an open descriptor.
inline bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_PSEUDO_TERMINAL_H
