// list_text.cpp -- reads the pair list's bytes and finds a pair cut short at its end.
#include "list_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

bool ReadListText(const std::string &path, std::string *text, std::string *error) {
  const std::string failed = "Could not read pair list " + path + ": ";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = failed + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // Opening a folder read-only succeeds, so it is caught here, before the first read.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    *error = failed + "it is a folder";
    return false;
  }
  char block[65536];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) > 0) text->append(block, static_cast<std::size_t>(got));
  // Saved at once, because close may overwrite errno. After a failed read, text still holds the
  // blocks that came before it.
  const int readError = errno;
  close(fd);
  if (got < 0) *error = failed + std::strerror(readError);
  return got == 0;
}

std::string CheckNoPartialPair(const std::string &path, const std::string &text) {
  int line = 1, names = 0, pairStartLine = 1;
  bool inName = false;
  for (const char c : text) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!space && !inName) {
      if (names % 3 == 0) pairStartLine = line;
      ++names;
    }
    inName = !space;
    // A line feed is also a space, so it ends a name before the next line begins.
    if (c == '\n') ++line;
  }
  const int left = names % 3;
  if (left == 0) return "";
  return "line " + std::to_string(pairStartLine) + " of pair list " + path + " has " +
         std::to_string(left) + (left == 1 ? " name" : " names") +
         " where a pair needs three (image, reference, initial map)";
}
