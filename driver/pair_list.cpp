// pair_list.cpp -- reads "pairs.lst" into the pair list, three tokens per pair, rejecting names too long for the driver's buffers.
#include "pair_list.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Pair *pairs = nullptr;
int nPairs = 0;

namespace {

enum TokenResult { kTokenRead, kNoToken, kTokenTooLong };

// Reads the next run of non-white-space characters, as the "%s" conversion
// does, but stops before it would overrun `token`.
TokenResult ScanToken(FILE *fp, char (&token)[kNameBufferSize]) {
  // An int, so that EOF stays distinct from every byte value and std::isspace gets an argument it
  // accepts.
  int c;
  do {
    c = std::getc(fp);
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return kNoToken;
  std::size_t length = 0;
  while (c != EOF && !std::isspace(c)) {
    // Tested before the store: 4095 characters fill indices 0 to 4094 and leave the last one for
    // the terminator. A 4096th character fails.
    if (length == kMaxNameLength) return kTokenTooLong;
    token[length++] = static_cast<char>(c);
    c = std::getc(fp);
  }
  token[length] = '\0';
  return kTokenRead;
}

char *CopyName(const char *name) {
  const std::size_t size = std::strlen(name) + 1;
  char *copy = static_cast<char *>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, name, size);
  return copy;
}

// Counts the new entry only once all three names are copied, so a failure leaves `*count` covering
// complete pairs alone.
bool AppendPair(Pair **list, int *count, const char *img, const char *ref,
                const char *map) {
  // A null list makes this a plain allocation. On failure the old block is untouched and `*list`
  // still points to it.
  Pair *grown = static_cast<Pair *>(
      std::realloc(*list, (static_cast<std::size_t>(*count) + 1) * sizeof(Pair)));
  if (grown == nullptr) return false;
  *list = grown;
  Pair &pair = grown[*count];
  pair.imgName = CopyName(img);
  pair.refName = CopyName(ref);
  pair.mapName = CopyName(map);
  if (pair.imgName == nullptr || pair.refName == nullptr || pair.mapName == nullptr) {
    // Freeing a null pointer does nothing, so whichever copies succeeded are released without
    // further tests.
    std::free(pair.imgName);
    std::free(pair.refName);
    std::free(pair.mapName);
    return false;
  }
  ++*count;
  return true;
}

// Scans triples until the input ends; returns the failure text, or null.
const char *ScanTriples(FILE *fp, Pair **list, int *count) {
  char names[3][kNameBufferSize];
  for (;;) {
    for (auto &name : names) {
      switch (ScanToken(fp, name)) {
        case kTokenRead: break;
        // Ends the scan at any of the three positions, dropping names already read for an
        // unfinished triple: seven tokens yield two pairs. A read error also arrives here as EOF,
        // and ReadPairList tells the two apart.
        case kNoToken: return nullptr;
        case kTokenTooLong: return "Name longer than 4095 characters in";
      }
    }
    // A map name of 4086 to 4095 characters passes ScanToken but is refused here.
    if (std::strlen(names[2]) > kMaxMapNameLength)
      return "Map name longer than 4085 characters in";
    if (!AppendPair(list, count, names[0], names[1], names[2]))
      return "Out of memory while reading";
  }
}

}  // namespace

int ReadPairList(const char *fileName, Pair **list, int *count, char *message,
                 std::size_t messageSize) {
  FILE *fp = std::fopen(fileName, "r");
  if (fp == nullptr) {
    std::snprintf(message, messageSize, "Could not read pair list %s\n", fileName);
    return 0;
  }
  // The list may already hold entries, so success is judged by growth, not by a count above zero.
  const int countBefore = *count;
  const char *failure = ScanTriples(fp, list, count);
  // Must be asked before fclose, after which the stream can't be used.
  const bool unreadable = std::ferror(fp) != 0;
  std::fclose(fp);
  // A failure from the scan keeps its own text; a read error in turn takes precedence over finding
  // no pair.
  if (failure == nullptr && unreadable) failure = "Could not read pair list";
  if (failure == nullptr && *count == countBefore) failure = "No complete image pair in";
  if (failure != nullptr) {
    std::snprintf(message, messageSize, "%s %s\n", failure, fileName);
    return 0;
  }
  return 1;
}
