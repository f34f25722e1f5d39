// program_run.h -- runs a program in a chosen folder, reads its output, and kills it once enough has been seen.
#ifndef PAIRREG_TESTS_PROGRAM_RUN_H
#define PAIRREG_TESTS_PROGRAM_RUN_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace pairreg_test {

struct ProgramRun {
  std::string out;        // everything read from standard output
  std::string err;        // everything read from standard error
  int exitStatus = -1;    // status of a normal exit, else -1
  int signal = 0;         // the signal that ended it, else 0
  bool stopped = false;   // killed because `enough` said so
  bool overran = false;   // killed because the time limit passed
};

// Counts the lines of `text` that contain `needle`.
inline int CountLines(const std::string &text, const std::string &needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

// Splits `text` into its lines, without the line feeds.
inline std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Splits a line of tab-separated fields.
inline std::vector<std::string> TabFields(const std::string &line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// Which of a program's streams `enough` is shown.
enum class Watched { kOutput, kErrors };

// Runs `program` with `args` in `folder`. Kills it with SIGKILL as soon as
// `enough` holds for the `watched` stream read so far, or when
// `limitSeconds` have passed (a guard against a hang, not a measurement).
inline ProgramRun RunProgram(const std::string &program, const std::vector<std::string> &args,
                             const std::string &folder,
                             const std::function<bool(const std::string &)> &enough,
                             int limitSeconds = 120, Watched watched = Watched::kOutput) {
  ProgramRun run;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string *sinks[2] = {&run.out, &run.err};
  int open = 2;
  bool killed = false;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!killed && left.count() <= 0) {
      run.overran = true;
      kill(pid, SIGKILL);
      killed = true;
    }
    if (poll(fds, 2, killed ? 1000 : static_cast<int>(left.count()) + 1) < 0) {
      if (errno == EINTR) continue;
      // The pipes can no longer be watched: end the program rather than wait
      // in waitpid for one that never stops by itself.
      if (!killed) kill(pid, SIGKILL);
      killed = true;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
    if (!killed && enough && enough(watched == Watched::kErrors ? run.err : run.out)) {
      run.stopped = true;
      kill(pid, SIGKILL);
      killed = true;
    }
  }
  for (const struct pollfd &fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

// The same watching standard error, where the programs' progress goes.
inline ProgramRun RunUntilProgress(const std::string &program,
                                   const std::vector<std::string> &args, const std::string &folder,
                                   const std::function<bool(const std::string &)> &enough) {
  return RunProgram(program, args, folder, enough, 120, Watched::kErrors);
}

// Runs `program` to its end (or the time limit).
inline ProgramRun RunToEnd(const std::string &program, const std::vector<std::string> &args,
                           const std::string &folder, int limitSeconds = 120) {
  return RunProgram(program, args, folder, nullptr, limitSeconds);
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_PROGRAM_RUN_H
