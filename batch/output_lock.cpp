// output_lock.cpp -- flock on a file that stays in OUTDIR: the kernel lets the lock go when its holder dies, so a killed run never blocks the next.
#include "output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

OutputLock::~OutputLock() {
  if (fd_ >= 0) close(fd_);
}

bool OutputLock::Take(const std::string &outdir, std::string *error) {
  // The file is never removed: removing it would let two runs lock two files.
  const std::string path = outdir + "/.pairreg.lock";
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    *error = "cannot open the lock " + path + ": " + std::strerror(errno);
    return false;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  *error = errno == EWOULDBLOCK
               ? "another run is using " + outdir + " (it holds " + path + ")"
               : "cannot lock " + path + ": " + std::strerror(errno);
  return false;
}
