// pair_loading.cpp -- reading a pair's files with the reason of each refusal, and checking that an output spares them.
#include "pair_loading.h"

#include <sys/stat.h>

#include <pairreg/picfile.h>
#include <pairreg/warp.h>

#include "failure_reason.h"
#include "pair_checks.h"

namespace {

// picfile calls an empty file or a folder "not binary pgm"; a user needs to
// hear what the name actually holds.
std::string WhatIsThere(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "";
  if (S_ISDIR(info.st_mode)) return path + " is a folder";
  if (S_ISREG(info.st_mode) && info.st_size == 0) return path + " is an empty file";
  return "";
}

std::string ReadImageFile(const std::string &path, Image *image) {
  const std::string prefix = "cannot read image " + path + ": ";
  const std::string unusable = WhatIsThere(path);
  if (!unusable.empty()) return prefix + unusable;
  char error[4096];
  if (!ReadImage(path.c_str(), &image->pixels, &image->width, &image->height, -1, -1, -1, -1, error))
    return prefix + OneLine(error);
  return "";
}

std::string ReadMapFile(const std::string &path, InitialMap *map) {
  const std::string prefix = "cannot read initial map " + path + ": ";
  const std::string unusable = WhatIsThere(path);
  if (!unusable.empty()) return prefix + unusable;
  char error[4096];
  if (!ReadMap(path.c_str(), &map->nodes, &map->level, &map->width, &map->height, &map->offsetX,
               &map->offsetY, nullptr, nullptr, error))
    return prefix + OneLine(error);
  return "";
}

std::string CheckMap(const InitialMap &map, int imageSide) {
  std::string problem = CheckInitialMap(map.width, map.height);
  if (problem.empty()) problem = CheckInitialMapReach(map.level, map.offsetX, map.offsetY);
  if (problem.empty())
    problem = CheckInitialMapNodes(map.nodes, map.level, map.width, map.height, map.offsetX,
                                   map.offsetY, imageSide);
  return problem;
}

}  // namespace

std::string LoadPair(const PairFiles &files, LoadedPair *pair) {
  std::string problem = CheckStorableName(files.image.c_str());
  if (problem.empty()) problem = CheckStorableName(files.reference.c_str());
  if (problem.empty()) problem = ReadImageFile(files.imagePath, &pair->image);
  if (problem.empty()) problem = ReadImageFile(files.referencePath, &pair->reference);
  if (problem.empty())
    problem = CheckPairSize(pair->image.width, pair->image.height, pair->reference.width,
                            pair->reference.height);
  if (problem.empty()) problem = ReadMapFile(files.initialMapPath, &pair->initial);
  if (problem.empty()) problem = CheckMap(pair->initial, pair->image.width);
  return problem;
}

std::string CheckPairOutput(const PairFiles &files, const std::string &output, const char *what) {
  const std::string prefix = std::string("cannot write ") + what + " " + output + ": ";
  char error[4096];
  if (!CheckOutputPath(output.c_str(), error)) return prefix + OneLine(error);
  const struct {
    const std::string &path;
    const char *role;
  } inputs[] = {{files.imagePath, "the image"},
                {files.referencePath, "the reference"},
                {files.initialMapPath, "the initial map"}};
  for (const auto &input : inputs)
    if (IsSameFile(output.c_str(), input.path.c_str()))
      return prefix + "it is " + input.role + " " + input.path;
  return "";
}
