// interposed_calls.cpp -- rename and fsync defined in the test program itself, ahead of the C library's, which they call on.
#include "interposed_calls.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace {

// Each wrapper below notes its call as a line of text, then hands it to the next definition and
// returns that result. The note is made before the call runs, so a call that fails is listed too.
// One mutex guards the flag and the list together, as calls may come from several threads while
// recording starts or stops.
std::mutex mutex;
bool recording = false;
std::vector<std::string> calls;

void Record(const std::string &call) {
  std::lock_guard<std::mutex> lock(mutex);
  if (recording) calls.push_back(call);
}

std::string PathOf(int fd) {
  char path[PATH_MAX];
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  // readlink adds no terminating zero, so its length bounds the string.
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "?";
}

template <typename Function>
Function Next(const char *name) {
  // RTLD_NEXT skips this program's own definition; finding the wrapper again would recurse without
  // end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char *from, const char *to) {
  static const auto real = Next<int (*)(const char *, const char *)>("rename");
  Record(std::string("rename ") + to);
  return real(from, to);
}

extern "C" int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  struct stat info;
  const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  Record(std::string(folder ? "fsync folder " : "fsync file ") + PathOf(fd));
  return real(fd);
}

namespace pairreg_test {

void StartRecordingCalls() {
  std::lock_guard<std::mutex> lock(mutex);
  calls.clear();
  recording = true;
}

std::vector<std::string> StopRecordingCalls() {
  std::lock_guard<std::mutex> lock(mutex);
  recording = false;
  return calls;
}

}  // namespace pairreg_test
