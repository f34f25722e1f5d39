// stack_list.cpp -- reads a stack's section list line by line, with the line of every refusal.
#include "stack_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "list_text.h"

namespace {

std::string FolderOf(const std::string &path) {
  // The slash is kept so that Beside can simply append: "lists/a.txt" gives "lists/", and "a.txt"
  // gives "".
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string Beside(const std::string &folder, const std::string &name) {
  // An empty name stays empty instead of turning into the folder itself.
  if (name.empty() || name[0] == '/') return name;
  return folder + name;
}

// The names of a line, up to its comment.
std::vector<std::string> NamesOf(const std::string &line) {
  // Without a "#", find returns npos and substr takes the whole line. Splitting at white space
  // also drops the carriage return of a CRLF line.
  std::istringstream words(line.substr(0, line.find('#')));
  std::vector<std::string> names;
  for (std::string name; words >> name;) names.push_back(name);
  return names;
}

std::string AtLine(const std::string &path, int line, const std::string &what) {
  return "section list " + path + ", line " + std::to_string(line) + ": " + what;
}

}  // namespace

std::string AtListLine(const std::string &listPath, const StackListEntry &entry,
                       const std::string &problem) {
  // The mention of spaces helps with a name that holds one: "my scan.png" is read as image "my"
  // with mask "scan.png".
  std::string columns = "first column (image): " + entry.image;
  if (!entry.mask.empty())
    columns += "; second column (mask): " + entry.mask + "; names are split at spaces";
  return AtLine(listPath, entry.line, problem + " (" + columns + ")");
}

bool LoadStackList(const std::string &listPath, std::vector<StackListEntry> *sections,
                   std::string *error) {
  std::ifstream file(listPath);
  if (!file) {
    *error = "cannot read section list " + listPath + ": " + std::strerror(errno);
    return false;
  }
  const std::string folder = FolderOf(listPath);
  // Entries are gathered here and moved out at the end, so a refused list leaves *sections
  // untouched.
  std::vector<StackListEntry> read;
  int present = 0, lineNumber = 0;
  for (std::string line; std::getline(file, line);) {
    // Counted before blank and comment lines are skipped, so messages give the line an editor
    // shows.
    ++lineNumber;
    if (lineNumber == 1) SkipByteOrderMark(&line);
    const std::vector<std::string> names = NamesOf(line);
    if (names.empty()) continue;
    if (names.size() > 2) {
      *error = AtLine(listPath, lineNumber, "more than an image and its mask");
      return false;
    }
    StackListEntry entry;
    // The place counts entries, not lines: a comment, an image, "missing" and an image get z 0, 1
    // and 2 for the last three.
    entry.z = static_cast<int>(read.size());
    entry.line = lineNumber;
    // Only the exact word counts; "missing.png" or "./missing" is an image.
    entry.missing = names[0] == "missing";
    if (entry.missing && names.size() == 2) {
      *error = AtLine(listPath, lineNumber, "a missing section has no mask");
      return false;
    }
    if (!entry.missing) {
      entry.image = names[0];
      entry.imagePath = Beside(folder, entry.image);
      if (names.size() == 2) {
        entry.mask = names[1];
        entry.maskPath = Beside(folder, entry.mask);
      }
      ++present;
    }
    read.push_back(entry);
  }
  // getline ends the loop at the end of the file and on a read error alike; bad() tells them
  // apart, so a list cut short by an error is not taken as complete.
  if (file.bad()) {
    *error = "cannot read section list " + listPath + ": " + std::strerror(errno);
    return false;
  }
  // Lost sections do not count: one image and one "missing" are refused.
  if (present < 2) {
    *error = "section list " + listPath +
             (present == 0 ? " names no section" : " names one section; a stack needs two");
    return false;
  }
  *sections = std::move(read);
  return true;
}
