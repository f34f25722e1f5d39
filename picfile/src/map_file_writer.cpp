// map_file_writer.cpp -- WriteMap: a map grid, its header values and image names to a map file.
#include <cstdio>

#include <pairreg/picfile.h>

#include "block_write.h"
#include "map_header_scan.h"
#include "map_layout.h"
#include "message.h"

namespace {

using picfile::Fail;
using picfile::Shown;
using picfile::ShownName;

// Refuses, before any file is touched, what would make a file that ReadMap
// cannot read back; writes the message and returns 0, else returns 1.
int CheckWritable(const char *filename, const MapElement *map, int width,
                  int height, const char *imgName, const char *refName,
                  int &bytes, char *error) {
  ShownName room;
  if (filename == nullptr) {
    return Fail(error, "Cannot open file %s for writing\n", Shown(filename, room));
  }
  if (!picfile::IsStorableMapName(imgName) || !picfile::IsStorableMapName(refName)) {
    return Fail(error,
                "WriteMap: image names for map file %s must be 1 to 4095 "
                "characters without white space\n",
                Shown(filename, room));
  }
  if (!picfile::MapPayloadBytes(width, height, bytes)) {
    return Fail(error, "WriteMap: invalid map size %d x %d for map file %s\n",
                width, height, Shown(filename, room));
  }
  if (map == nullptr && bytes > 0) {
    return Fail(error, "WriteMap: no map grid given for map file %s\n",
                Shown(filename, room));
  }
  return 1;
}

}  // namespace

extern "C" int WriteMap(const char *filename, const MapElement *map, int level,
                        int width, int height, int offsetX, int offsetY,
                        const char *imgName, const char *refName,
                        int compression, char *error) {
  if (compression != 0) {
    return Fail(error, "WriteMap: unsupported compression method\n");
  }
  int bytes = 0;
  if (!CheckWritable(filename, map, width, height, imgName, refName, bytes, error)) {
    return 0;
  }
  return picfile::WriteHeaderAndBlock(
      filename, "Cannot open file %s for writing\n", map,
      static_cast<std::size_t>(bytes), error, "M1\n%d\n%d %d\n%d %d\n%s %s\n",
      level, width, height, offsetX, offsetY, imgName, refName);
}
