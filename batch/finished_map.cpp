// finished_map.cpp -- checks a map left by an earlier run against what this run would write.
#include "finished_map.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <pairreg/anyimage.h>
#include <pairreg/picfile.h>
#include <pairreg/refine.h>

namespace {

// Where the nodes start: after "M1\n", seven header items and one line feed
// (as ReadMap reads it), or 0 when the text does not have that shape.
std::size_t NodesStart(const std::string &bytes) {
  std::size_t at = 3;
  for (int item = 0; item < 7; ++item) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  }
  return at < bytes.size() && bytes[at] == '\n' ? at + 1 : 0;
}

std::string FileBytes(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct FreeNodes {
  void operator()(MapElement *nodes) const { std::free(nodes); }
};

bool AllFinite(const MapElement *nodes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(nodes[i].x) || !std::isfinite(nodes[i].y) || !std::isfinite(nodes[i].c))
      return false;
  return true;
}


}  // namespace

std::string WhyNotFinished(const BatchPair &pair, const EngineOptions &engine) {
  const bool refined = engine.refined;
  char error[4096], imageName[4096], referenceName[4096];
  MapElement *read = nullptr;
  int level, width, height, offsetX, offsetY;
  if (!ReadMap(pair.output.c_str(), &read, &level, &width, &height, &offsetX, &offsetY, imageName,
               referenceName, error))
    return "the map does not read back";
  const std::unique_ptr<MapElement, FreeNodes> nodes(read);
  if (pair.image != imageName || pair.reference != referenceName)
    return "the map is of " + std::string(imageName) + " and " + referenceName;
  int imageWidth = 0, imageHeight = 0;
  if (!pairreg::ReadImageFileSize(pair.imagePath, &imageWidth, &imageHeight).empty())
    return "the image's size cannot be read";
  // The refined search ends with level 5's nodes, every 32 pixels; the
  // exact one with level 6's. A map made at reduced scale is restated with
  // that layout, but a run at another scale makes another map.
  const int finestLevel = refined ? 5 : 6;
  const int across = SectionMapNodes(imageWidth, finestLevel);
  const int down = SectionMapNodes(imageHeight, finestLevel);
  if (level != finestLevel || width != across || height != down)
    return "the map is not the " + std::string(refined ? "refined" : "exact") + " search's finished map";
  const std::size_t count = static_cast<std::size_t>(width) * height;
  if (!AllFinite(nodes.get(), count)) return "the map holds values that are not numbers";
  const std::string bytes = FileBytes(pair.output);
  if (bytes.size() != NodesStart(bytes) + count * sizeof(MapElement))
    return "the map has bytes after its nodes";
  return "";
}
