// list_text.cpp -- reads the pair list's bytes and finds a pair cut short at its end.
#include "list_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

// Loads the pair list into memory, strips a leading byte-order mark and checks that its names come
// in threes. ReadListText appends, so `text` should arrive empty, and a failed read can leave part
// of the file in it. The mark has to go before names are parsed, or it sticks to the first one.
bool ReadListText(const std::string &path, std::string *text, std::string *error) {
  const std::string failed = "Could not read pair list " + path + ": ";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = failed + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // A folder can be opened read-only, so it is caught here rather than by open.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    *error = failed + "it is a folder";
    return false;
  }
  char block[65536];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) > 0) text->append(block, static_cast<std::size_t>(got));
  // Saved first because close may overwrite errno.
  const int readError = errno;
  close(fd);
  if (got < 0) *error = failed + std::strerror(readError);
  return got == 0;
}

bool SkipByteOrderMark(std::string *text) {
  static const char kMark[] = "\xEF\xBB\xBF";
  if (text->compare(0, 3, kMark) != 0) return false;
  text->erase(0, 3);
  return true;
}

namespace {

// How many names each line holds, from line 1.
std::vector<int> NamesByLine(const std::string &text) {
  std::vector<int> names(1, 0);
  bool inName = false;
  for (const char c : text) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    // A name counts at its first character, on the line where it starts.
    if (!space && !inName) ++names.back();
    inName = !space;
    if (c == '\n') names.push_back(0);
  }
  return names;
}

}  // namespace

std::string CheckNoPartialPair(const std::string &path, const std::string &text) {
  const std::vector<int> names = NamesByLine(text);
  int total = 0;
  for (const int count : names) total += count;
  if (total % 3 == 0) return "";
  // Some line holds other than three names, or every pair would be whole.
  std::size_t line = 0;
  while (names[line] == 0 || names[line] == 3) ++line;
  const int count = names[line];
  return "line " + std::to_string(line + 1) + " of pair list " + path + " has " +
         std::to_string(count) + (count == 1 ? " name" : " names") +
         " where a pair needs three (image, reference, initial map)" +
         (count > 3 ? "; a name cannot hold a space" : "");
}
