// name_search.h -- completes a basename with the first existing extension of a table, probing from the last success.
#ifndef PICFILE_NAME_SEARCH_H
#define PICFILE_NAME_SEARCH_H

#include <cstddef>

namespace picfile {

// Candidate paths are formatted into a buffer of this many characters.
constexpr std::size_t kCandidateCapacity = 4096;

struct CandidatePath {
  char text[kCandidateCapacity];
};

// An ordered extension table; the index of an entry decides the reader.
struct ExtensionTable {
  const char *const *extensions;
  int count;
};

// Probes "<basename><extension>" with stat for k = (start + i) mod count,
// i = 0 .. count - 1, where `start` is the remembered index of the last
// success (brought into 0 .. count - 1 first, so a stray value set by a
// caller cannot index past the table). Returns the first k whose candidate
// exists (a directory counts) with that candidate in `candidate`.
//
// Returns -1 after writing a message when no candidate exists (the
// caller's `notFoundFormat`, one %s for the basename, e.g. "Cannot find
// image file with basename %s\n"), or when `basename` with the longest
// extension of the table would not fit the candidate buffer ("File name
// too long to complete with an extension: %s\n").
//
// The caller then calls the reader of index k with candidate.text and
// updates its remembered index to k only when that reader succeeds.
int FindCandidate(const char *basename, const ExtensionTable &table, int start,
                  const char *notFoundFormat, CandidatePath &candidate,
                  char *error);

}  // namespace picfile

#endif  // PICFILE_NAME_SEARCH_H
