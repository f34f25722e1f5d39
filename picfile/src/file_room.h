// file_room.h -- how many bytes a file still holds, so that a header's claim is checked before its block is allocated.
#ifndef PICFILE_FILE_ROOM_H
#define PICFILE_FILE_ROOM_H

#include <cstdio>

namespace picfile {

// The bytes of the regular file `filename`, or -1 when it has no known
// length (a pipe, a device).
long long FileLength(const char *filename);

// The bytes of `file` after its current position, or -1 when unknown.
long long BytesLeft(std::FILE *file);

// False when a stream known to hold at most `available` bytes (-1:
// unknown) cannot yield `wanted`.
inline bool CanHold(long long available, long long wanted) {
  return available < 0 || available >= wanted;
}

}  // namespace picfile

#endif  // PICFILE_FILE_ROOM_H
