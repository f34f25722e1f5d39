// zarr_metadata.cpp -- the group's OME-NGFF 0.4 multiscales attributes and each level's zarr format 2 array description.
#include "zarr_metadata.h"

#include <algorithm>
#include <cstdio>

namespace omezarr {
namespace {

// Works out the pyramid's level shapes and builds the JSON texts that describe the volume.
// PyramidShapes decides the levels; AttributesJson joins Axes and Datasets for the group, and
// ArrayJson describes one level. These texts must agree with how HalveSection scales and how the
// chunk writer lays out its files, and they feed the key of a write, so changing their wording
// makes existing partial folders unresumable.
std::string Number(double value) {
  char text[64];
  // 17 significant digits let a double be read back exactly.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string Axes(const std::string &unit) {
  std::string axes;
  for (const char *name : {"z", "y", "x"}) {
    axes += axes.empty() ? "" : ", ";
    axes += std::string("{\"name\": \"") + name + "\", \"type\": \"space\"";
    if (!unit.empty()) axes += ", \"unit\": \"" + unit + "\"";
    axes += "}";
  }
  return "[" + axes + "]";
}

std::string Datasets(const pairreg::VoxelSize &voxel, int levels) {
  const bool known = voxel.Known();
  // An unknown voxel size falls back to 1 on each axis, so the scales still give the ratio between
  // levels.
  const double z = known ? voxel.z : 1, y = known ? voxel.y : 1, x = known ? voxel.x : 1;
  std::string datasets;
  for (int level = 0; level < levels; ++level) {
    // Pixels double in y and x per level while z stays, since sections are halved only in their
    // plane: a y size of 0.5 becomes 2 at level 2.
    const double factor = static_cast<double>(1LL << level);
    datasets += level == 0 ? "\n" : ",\n";
    datasets += "        {\"path\": \"" + std::to_string(level) +
                "\", \"coordinateTransformations\": [{\"type\": \"scale\", \"scale\": [" +
                Number(z) + ", " + Number(y * factor) + ", " + Number(x * factor) + "]}]}";
  }
  return "[" + datasets + "\n      ]";
}

}  // namespace

std::vector<LevelShape> PyramidShapes(int width, int height) {
  std::vector<LevelShape> shapes{{width, height}};
  // 1000 x 600 gives 500 x 300 and 250 x 150, three levels in all; a section already within the
  // limit keeps just level 0.
  while (std::max(shapes.back().width, shapes.back().height) > kSmallestLevel)
    shapes.push_back({(shapes.back().width + 1) / 2, (shapes.back().height + 1) / 2});
  return shapes;
}

std::string GroupJson() { return "{\n  \"zarr_format\": 2\n}\n"; }

// IsPairregVolume looks for the closing "pairreg" entry with white space removed; if the two drift
// apart, finished volumes can no longer be replaced.
std::string AttributesJson(const pairreg::OmeZarrVolume &volume, int levels) {
  return "{\n  \"multiscales\": [\n    {\n      \"version\": \"0.4\",\n      \"name\": \"pairreg\",\n"
         "      \"axes\": " + Axes(volume.voxel.unit) + ",\n      \"datasets\": " +
         Datasets(volume.voxel, levels) +
         ",\n      \"type\": \"mean\"\n    }\n  ],\n  \"pairreg\": {\"volume\": 1}\n}\n";
}

std::string ArrayJson(const LevelShape &level, int sections, pairreg::ZarrSample sample) {
  const char *dtype = sample == pairreg::ZarrSample::kUint8 ? "|u1" : "<u2";
  // The leading chunk size of 1 puts each section in files of its own, and the "." separator
  // matches the z.cy.cx names WriteChunks builds.
  return "{\n  \"zarr_format\": 2,\n  \"shape\": [" + std::to_string(sections) + ", " +
         std::to_string(level.height) + ", " + std::to_string(level.width) +
         "],\n  \"chunks\": [1, " + std::to_string(level.ChunkHeight()) + ", " +
         std::to_string(level.ChunkWidth()) + "],\n  \"dtype\": \"" + dtype +
         "\",\n  \"compressor\": {\"id\": \"zlib\", \"level\": 1},\n  \"fill_value\": 0,\n"
         "  \"order\": \"C\",\n  \"filters\": null,\n  \"dimension_separator\": \".\"\n}\n";
}

}  // namespace omezarr
