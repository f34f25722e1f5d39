// pair_loading.cpp -- reading a pair's files with the reason of each refusal, and checking that an output spares them.
#include "pair_loading.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include <pairreg/picfile.h>
#include <pairreg/warp.h>

#include "failure_reason.h"
#include "pair_checks.h"

namespace {

// picfile calls an empty file or a folder "not binary pgm"; a user needs to
// hear what the name actually holds.
std::string WhatIsThere(const pairreg::ImageInput &input) {
  // Samples handed over by the caller have no file to look at.
  if (input.samples) return "";
  const std::string &path = input.path;
  struct stat info {};
  // Not a refusal yet: an image may be named without its extension, so the reader that follows
  // gets to search for it and give its own reason.
  if (stat(path.c_str(), &info) != 0) return "";
  if (S_ISDIR(info.st_mode)) return path + " is a folder";
  if (S_ISREG(info.st_mode) && info.st_size == 0) return path + " is an empty file";
  return "";
}

// Fills the section's image and records the file's size before scaling, which ReadMaskFile and
// AtFullResolution need later. A warning from the reader is added to the list and does not fail
// the read.
std::string ReadSectionFile(const pairreg::ImageInput &path, const EngineOptions &engine,
                            Section *section, std::vector<std::string> *warnings) {
  const std::string prefix = "cannot read image " + path.path + ": ";
  const std::string unusable = WhatIsThere(path);
  if (!unusable.empty()) return prefix + unusable;
  pairreg::ImageReadReport report;
  const std::string problem =
      pairreg::ReadSectionImage(path, ReadOptionsOf(engine), &section->image, &report);
  // The reader's lines begin with the file's name.
  if (!problem.empty()) return "cannot read image " + problem;
  section->fileWidth = report.fileWidth;
  section->fileHeight = report.fileHeight;
  if (!report.warning.empty()) warnings->push_back(report.warning);
  return "";
}

// Must run after ReadSectionFile on the same section, because the mask is read against the file
// size recorded there. With no mask named, section->mask stays empty, which counts every pixel as
// usable.
std::string ReadMaskFile(const pairreg::ImageInput &path, const pairreg::ImageInput &image,
                         int scale, Section *section) {
  if (path.empty()) return "";
  const std::string prefix = "cannot read mask " + path.path + ": ";
  const std::string unusable = WhatIsThere(path);
  if (!unusable.empty()) return prefix + unusable;
  const std::string problem = pairreg::ReadSectionMask(
      path, image.path, section->fileWidth, section->fileHeight, scale, &section->mask);
  return problem.empty() ? "" : "cannot read mask " + problem;
}

// The nodes pointer is stored in the InitialMap, whose destructor frees it. Pass a map that holds
// no nodes yet, since the pointer is overwritten.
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

// The initial map at the registration's resolution: the same nodes and
// values, a level `scale` lower.
std::string ToWorkingResolution(int scale, InitialMap *map) {
  // A node step of 2^level file pixels is 2^(level - scale) pixels of the scaled image, so only
  // the level changes. At scale 2, level 5 becomes 3, while level 1 would become -1 and is
  // refused.
  if (map->level < scale)
    return "the initial map's nodes (level " + std::to_string(map->level) +
           ") are finer than --scale " + std::to_string(scale) + " can use";
  map->level -= scale;
  return "";
}

// Sections of any size go to the refined search; the exact search is the
// fixed aligner's and takes only what it takes.
std::string CheckSizes(const LoadedPair &pair, const EngineOptions &engine) {
  if (engine.refined) return "";
  return CheckPairSize(pair.image.image.width, pair.image.image.height,
                       pair.reference.image.width, pair.reference.image.height);
}

}  // namespace

pairreg::ImageReadOptions ReadOptionsOf(const EngineOptions &engine) {
  pairreg::ImageReadOptions options;
  options.range = engine.range;
  options.scale = engine.scale;
  return options;
}

// Each step runs only if those before it gave no problem, so the first reason is the one returned
// and the pair may then be partly filled. The names come first, before any file is opened, and
// both images come before the masks, which need their sizes.
std::string LoadPair(const PairFiles &files, const EngineOptions &engine, LoadedPair *pair) {
  pair->scale = engine.scale;
  std::string problem = CheckStorableName(files.image.c_str());
  if (problem.empty()) problem = CheckStorableName(files.reference.c_str());
  if (problem.empty())
    problem = ReadSectionFile(files.imagePath, engine, &pair->image, &pair->warnings);
  if (problem.empty())
    problem = ReadSectionFile(files.referencePath, engine, &pair->reference, &pair->warnings);
  if (problem.empty())
    problem = ReadMaskFile(files.imageMaskPath, files.imagePath, engine.scale, &pair->image);
  if (problem.empty())
    problem = ReadMaskFile(files.referenceMaskPath, files.referencePath, engine.scale,
                           &pair->reference);
  if (problem.empty()) problem = ReadMapFile(files.initialMapPath, &pair->initial);
  if (problem.empty()) problem = CheckLoadedPair(engine, pair);
  return problem;
}

// Lowers the initial map's level in place, so it must run once per loaded pair, and LoadPair
// already calls it. A second call at scale 2 would take level 5 to 3 and then to 1.
std::string CheckLoadedPair(const EngineOptions &engine, LoadedPair *pair) {
  pair->scale = engine.scale;
  std::string problem = CheckSizes(*pair, engine);
  if (problem.empty()) problem = ToWorkingResolution(engine.scale, &pair->initial);
  const InitialMap &map = pair->initial;
  // The level has been lowered by now, so it matches the image sides passed here, which are those
  // after scaling. The longer side sets the distance limit when the image is not square.
  if (problem.empty())
    problem = CheckUsableInitialMap(map.nodes, map.level, map.width, map.height, map.offsetX,
                                    map.offsetY,
                                    std::max(pair->image.image.width, pair->image.image.height));
  return problem;
}

FinestMap AtFullResolution(const FinestMap &working, const LoadedPair &pair) {
  // Without scaling, the working map already is the full-size one, and a plain copy is returned.
  if (pair.scale == 0) return working;
  int across = 0, down = 0;
  // The array comes from C code and is released with std::free on every way out, including an
  // exception from Keep.
  const std::unique_ptr<MapElement, void (*)(void *)> full(
      FullResolutionMap(working.nodes.data(), working.level, working.width, working.height,
                        pair.scale, pair.image.fileWidth, pair.image.fileHeight, &across, &down),
      std::free);
  if (full == nullptr) throw std::bad_alloc();
  FinestMap restated;
  // The level number stays the same but now counts in the file's pixels, so the grid takes its new
  // size from across and down, and its offsets are 0.
  restated.Keep(full.get(), working.level, across, down, 0, 0);
  return restated;
}

// Undoes ToWorkingResolution: the nodes stay as they are and the level rises again, so level 3 at
// scale 2 is reported as 5. This differs from AtFullResolution, which makes a new grid and keeps
// the level.
MapGrid InitialAtFullResolution(const LoadedPair &pair) {
  const InitialMap &initial = pair.initial;
  return {initial.nodes, initial.level + pair.scale, initial.width, initial.height,
          initial.offsetX, initial.offsetY};
}

// Refuses an output that cannot be written or that is one of the pair's own input files, which
// writing would destroy. The five inputs are tried in the order of the table, and the first match
// is named in the reason.
std::string CheckPairOutput(const PairFiles &files, const std::string &output, const char *what) {
  const std::string prefix = std::string("cannot write ") + what + " " + output + ": ";
  char error[4096];
  if (!CheckOutputPath(output.c_str(), error)) return prefix + OneLine(error);
  const struct {
    pairreg::ImageInput input;
    const char *role;
    std::string (*find)(const std::string &, std::string *);
  } inputs[] = {{files.imagePath, "the image", pairreg::FindSectionFile},
                {files.referencePath, "the reference", pairreg::FindSectionFile},
                {files.initialMapPath, "the initial map", nullptr},
                {files.imageMaskPath, "the image's mask", pairreg::FindMaskFile},
                {files.referenceMaskPath, "the reference's mask", pairreg::FindMaskFile}};
  for (const auto &[input, role, find] : inputs) {
    // A caller's samples are in no file that the output could replace.
    if (input.empty() || input.samples) continue;
    // An image named without its extension is read from the file the name
    // search finds: that file is the one to spare.
    std::string found = input.path;
    // A search that fails returns a reason, and the name as given is then compared instead. The
    // initial map has no search, so its path is used unchanged.
    if (find != nullptr && !find(input.path, &found).empty()) found = input.path;
    // Compares with the file found, not the name given: if "s12" is read from "s12.pgm", an output
    // of "s12.pgm" is refused.
    if (IsSameFile(output.c_str(), found.c_str())) return prefix + "it is " + role + " " + found;
  }
  return "";
}
