// name_search.cpp -- completes a basename with the first existing extension of a table, probing from the last success.
#include "name_search.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "message.h"

namespace picfile {
namespace {

std::size_t LongestExtension(const ExtensionTable &table) {
  std::size_t longest = 0;
  for (int k = 0; k < table.count; ++k) {
    const std::size_t length = std::strlen(table.extensions[k]);
    if (length > longest) longest = length;
  }
  return longest;
}

bool Exists(const char *path) {
  struct stat info;
  return stat(path, &info) == 0;
}

}  // namespace

int FindCandidate(const char *basename, const ExtensionTable &table, int start,
                  const char *notFoundFormat, CandidatePath &candidate,
                  char *error) {
  ShownName room;
  // Refused up front rather than per candidate, so that the answer does not
  // depend on which extension the search happens to start with.
  if (std::strlen(basename) + LongestExtension(table) >= kCandidateCapacity) {
    Fail(error, "File name too long to complete with an extension: %s\n",
         Shown(basename, room));
    return -1;
  }
  const int first = ((start % table.count) + table.count) % table.count;
  for (int i = 0; i < table.count; ++i) {
    const int k = (first + i) % table.count;
    std::snprintf(candidate.text, sizeof candidate.text, "%s%s", basename,
                  table.extensions[k]);
    if (Exists(candidate.text)) return k;
  }
  Fail(error, notFoundFormat, Shown(basename, room));
  return -1;
}

}  // namespace picfile
