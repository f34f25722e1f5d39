// map_header_scan.h -- reads the numbers and names of a map file header without overflow or overrun.
#ifndef PICFILE_MAP_HEADER_SCAN_H
#define PICFILE_MAP_HEADER_SCAN_H

#include <cstddef>
#include <cstdio>

namespace picfile {

// A map name is a run of non-white-space characters; 4095 of them and the
// terminator fill the 4096-character buffers that callers of ReadMap pass.
constexpr std::size_t kMaxMapName = 4095;

// Skips white space (space, tab, line feed, carriage return, vertical tab,
// form feed), then reads an optionally signed decimal into `value`. Returns
// false when no digit follows or the number does not fit an int. The
// character after the digits is left unread.
bool ScanMapNumber(std::FILE *fp, int &value);

// Skips white space, then reads a run of non-white-space characters into
// `name` (room for kMaxMapName + 1). Returns false at end of file or when
// the run is longer than kMaxMapName. The character after it is left unread.
bool ScanMapName(std::FILE *fp, char *name);

// True when `name` could be read back by ScanMapName whole: not null, not
// empty, no white space, at most kMaxMapName characters.
bool IsStorableMapName(const char *name);

}  // namespace picfile

#endif  // PICFILE_MAP_HEADER_SCAN_H
