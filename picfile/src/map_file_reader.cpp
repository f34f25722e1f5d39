// map_file_reader.cpp -- ReadMap: a map grid, its header values and image names from a map file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pairreg/picfile.h>

#include "map_header_scan.h"
#include "map_layout.h"
#include "message.h"

namespace {

using picfile::Fail;
using picfile::Shown;
using picfile::ShownName;

struct MapHeader {
  int level, width, height, offsetX, offsetY;
  char imgName[picfile::kMaxMapName + 1];
  char refName[picfile::kMaxMapName + 1];
};

bool ReadMagic(std::FILE *fp) {
  return std::getc(fp) == 'M' && std::getc(fp) == '1' && std::getc(fp) == '\n';
}

// The five numbers and two names in any white-space layout, then exactly
// one line feed, after which the payload begins.
bool ReadHeaderItems(std::FILE *fp, MapHeader &header) {
  return picfile::ScanMapNumber(fp, header.level) &&
         picfile::ScanMapNumber(fp, header.width) &&
         picfile::ScanMapNumber(fp, header.height) &&
         picfile::ScanMapNumber(fp, header.offsetX) &&
         picfile::ScanMapNumber(fp, header.offsetY) &&
         picfile::ScanMapName(fp, header.imgName) &&
         picfile::ScanMapName(fp, header.refName) && std::getc(fp) == '\n';
}

// Reads the header and payload of an open map file; writes the message on failure.
int ReadOpenMap(std::FILE *fp, const char *filename, MapHeader &header,
                MapElement **map, char *imgName, char *refName, char *error) {
  ShownName room;
  if (!ReadMagic(fp) || !ReadHeaderItems(fp, header)) {
    return Fail(error, "Cannot read header of map file %s\n", Shown(filename, room));
  }
  if (imgName != nullptr) std::strcpy(imgName, header.imgName);
  if (refName != nullptr) std::strcpy(refName, header.refName);
  int bytes = 0;
  if (!picfile::MapPayloadBytes(header.width, header.height, bytes)) {
    return Fail(error, "Invalid map size %d x %d in map file %s\n", header.width,
                header.height, Shown(filename, room));
  }
  // A map of zero nodes still gets a block of its own, so that the caller's
  // free pairs with a successful read whatever malloc(0) would return.
  MapElement *grid = static_cast<MapElement *>(std::malloc(bytes > 0 ? bytes : 1));
  if (grid == nullptr) {
    return Fail(error, "Could not allocate space for map %s\n", Shown(filename, room));
  }
  const std::size_t nodes = static_cast<std::size_t>(bytes) / sizeof(MapElement);
  if (std::fread(grid, sizeof(MapElement), nodes, fp) != nodes) {
    std::free(grid);
    return Fail(error, "Could not read map from file %s\n", Shown(filename, room));
  }
  *map = grid;
  return 1;
}

}  // namespace

extern "C" int ReadMap(const char *filename, MapElement **map, int *level,
                       int *width, int *height, int *offsetX, int *offsetY,
                       char *imgName, char *refName, char *error) {
  std::FILE *fp = filename != nullptr ? std::fopen(filename, "rb") : nullptr;
  if (fp == nullptr) {
    ShownName room;
    return Fail(error, "Cannot open file %s\n", Shown(filename, room));
  }
  MapHeader header;
  const int ok = ReadOpenMap(fp, filename, header, map, imgName, refName, error);
  std::fclose(fp);
  if (ok) {
    *level = header.level;
    *width = header.width;
    *height = header.height;
    *offsetX = header.offsetX;
    *offsetY = header.offsetY;
  }
  return ok;
}
