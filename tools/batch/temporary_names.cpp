// temporary_names.cpp -- recognises the whole-file writers' temporaries in the output folder.
#include "temporary_names.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr char kMarker[] = ".tmp-";
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;
constexpr std::size_t kRandomLength = 6;  // mkstemp's XXXXXX

bool EndsWithTemporary(const std::string &name) {
  const std::size_t tail = kMarkerLength + kRandomLength;
  return name.size() > tail && name.compare(name.size() - tail, kMarkerLength, kMarker) == 0;
}

// The writers keep the output's extension after the marker: maps and the
// summary are what a batch writes.
bool IsStaleTemporary(const std::string &name) {
  if (EndsWithTemporary(name)) return true;
  for (const std::string extension : {".map", ".tsv"}) {
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
        EndsWithTemporary(name.substr(0, name.size() - extension.size())))
      return true;
  }
  return false;
}

}  // namespace

int RemoveStaleTemporaries(const std::string &outdir) {
  DIR *folder = opendir(outdir.c_str());
  if (folder == nullptr) return 0;
  int removed = 0;
  while (const dirent *entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (IsStaleTemporary(name) && unlink((outdir + "/" + name).c_str()) == 0) ++removed;
  }
  closedir(folder);
  return removed;
}
