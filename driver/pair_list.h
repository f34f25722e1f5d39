// pair_list.h -- the driver's list of image pairs and the reader of "pairs.lst".
#ifndef PAIRREG_DRIVER_PAIR_LIST_H
#define PAIRREG_DRIVER_PAIR_LIST_H

#include <cstddef>

// One entry of the pair list; each name is a private heap copy of its token.
struct Pair {
  char *imgName;  // moving image, as written in the list
  char *refName;  // reference image
  char *mapName;  // initial map, without directory and extension
};

// The process's pair list, built once before the first registration and
// never freed.
extern Pair *pairs;
extern int nPairs;

// Token buffers hold 4096 characters, so a name has at most 4095.
constexpr std::size_t kNameBufferSize = 4096;
constexpr std::size_t kMaxNameLength = kNameBufferSize - 1;
// The map path "cmaps/<mapName>.map" must fit the same buffer: 4095 less
// the 10 characters of "cmaps/" and ".map" leaves 4085 for the name.
constexpr std::size_t kMaxMapNameLength = kMaxNameLength - 10;

// Reads whitespace-separated tokens from `fileName`, three per pair (image,
// reference, map), and appends one Pair per complete triple to `*list`,
// growing it by one entry each time and counting in `*count`. Line breaks
// only separate tokens; a trailing incomplete triple is ignored.
//
// Returns 1 when at least one pair was read. Returns 0 after writing one
// line into `message` (at most `messageSize` bytes, always terminated) when
// the file cannot be opened or read, when it holds no complete triple, when
// a token is longer than kMaxNameLength, or a map name longer than
// kMaxMapNameLength. Pairs appended before a failure stay in the list.
int ReadPairList(const char *fileName, Pair **list, int *count, char *message,
                 std::size_t messageSize);

#endif  // PAIRREG_DRIVER_PAIR_LIST_H
