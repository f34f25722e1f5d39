// memory_limit.h -- runs a reader in a child process whose address space is capped, and hands back the line it gave.
#ifndef PAIRREG_TESTS_MEMORY_LIMIT_H
#define PAIRREG_TESTS_MEMORY_LIMIT_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace pairreg_test {

// The address space the process holds now, in bytes.
inline long long AddressSpaceInUse() {
  long long pages = 0;
  std::FILE *statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  const bool read = std::fscanf(statm, "%lld", &pages) == 1;
  std::fclose(statm);
  return read ? pages * sysconf(_SC_PAGESIZE) : -1;
}

// Runs `read` in a child allowed `extraBytes` of address space beyond what
// the test already holds, and returns the text `read` returned there (or a
// line saying how the child ended otherwise). Under AddressSanitizer, whose
// shadow memory needs terabytes of address space, the cap is left off and
// only the text is compared.
inline std::string RunWithMemoryCap(long long extraBytes, const std::function<std::string()> &read) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(pipeEnds[0]);
#if !defined(__SANITIZE_ADDRESS__)
    const rlim_t cap = static_cast<rlim_t>(AddressSpaceInUse() + extraBytes);
    const struct rlimit limit = {cap, cap};
    setrlimit(RLIMIT_AS, &limit);
#endif
    const std::string text = read();
    const bool written = write(pipeEnds[1], text.data(), text.size()) ==
                         static_cast<ssize_t>(text.size());
    _exit(written ? 0 : 3);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return text + "[the reader's process ended with status " + std::to_string(status) + "]";
  return text;
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_MEMORY_LIMIT_H
