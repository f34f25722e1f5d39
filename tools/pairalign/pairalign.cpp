// pairalign.cpp -- command-line tool: registers one image pair once, on the host or the device, and writes the finest map.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pairreg/meshalign.h>
#include <pairreg/picfile.h>
#include <pairreg/pictures.h>
#include <pairreg/refine.h>
#include <pairreg/warp.h>

#include "engine_call.h"
#include "fail.h"
#include "level_report.h"
#include "pair_checks.h"
#include "pair_inputs.h"
#include "pairalign_options.h"

namespace {

char error[4096];

// The library's message ends in a line feed; drop it to quote it.
std::string Reason() {
  std::string reason = error;
  while (!reason.empty() && reason.back() == '\n') reason.pop_back();
  return reason;
}

void Load(const char *name, Image &image) {
  if (!ReadImage(name, &image.pixels, &image.width, &image.height, -1, -1, -1, -1, error))
    Fail(std::string("cannot read image ") + name + ": " + Reason());
}

void Load(const char *name, InitialMap &map) {
  if (!ReadMap(name, &map.nodes, &map.level, &map.width, &map.height, &map.offsetX, &map.offsetY,
               nullptr, nullptr, error))
    Fail(std::string("cannot read initial map ") + name + ": " + Reason());
}

// A killed earlier run for the same output left its temporary behind.
void RemoveTemporariesOf(const std::string &output) {
  const std::size_t slash = output.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash + 1);
  RemoveStaleTemporaries(folder.c_str(), output.substr(slash + 1).c_str());
}

void Require(const std::string &problem) {
  if (!problem.empty()) Fail(problem);
}

}  // namespace

int main(int argc, char **argv) {
  const PairalignOptions options = ParseArguments(argc, argv);
  const char *imageName = options.names[0], *referenceName = options.names[1],
             *initialName = options.names[2], *outputName = options.names[3];
  Require(CheckStorableName(imageName));
  Require(CheckStorableName(referenceName));

  Image image, reference;
  InitialMap initial;
  Load(imageName, image);
  Load(referenceName, reference);
  Require(CheckPairSize(image.width, image.height, reference.width, reference.height));
  Load(initialName, initial);
  Require(CheckInitialMap(initial.width, initial.height));
  // A registration takes long: find out now that its results could not be kept.
  if (!CheckOutputPath(outputName, error))
    Fail(std::string("cannot write map ") + outputName + ": " + Reason());
  if (options.overlay != nullptr && !CheckOutputPath(options.overlay, error))
    Fail(std::string("cannot write picture ") + options.overlay + ": " + Reason());
  RemoveTemporariesOf(outputName);
  if (options.overlay != nullptr) RemoveTemporariesOf(options.overlay);

  LevelReport report;
  report.image = image.pixels;
  report.reference = reference.pixels;
  report.size = image.width;
  report.refined = options.engine.refined;
  const auto start = std::chrono::steady_clock::now();
  report.Start();
  // The device is chosen once, before any device work.
  if (options.engine.device) GPUInit();
  SeedPairRandom(imageName, referenceName);
  const float correlation = AlignWithEngine(
      options.engine, image.width, image.pixels, reference.pixels, initial.level, initial.width,
      initial.height, initial.offsetX, initial.offsetY, initial.nodes, ReportLevel, &report);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (report.level < 0) Fail("the aligner handed back no map");
  const MapGrid finest{report.map.data(), report.level, report.width, report.height,
                      report.offsetX, report.offsetY};
  if (!WriteMapWhole(outputName, &finest, imageName, referenceName, error))
    Fail(std::string("cannot write map ") + outputName + ": " + Reason());
  std::fprintf(stderr, "pairalign: wrote %s (level %d, %d x %d nodes); aligner correlation %.4f, %.2f s\n",
               outputName, report.level, report.width, report.height, correlation, seconds);
  if (options.overlay != nullptr) {
    const MapGrid before{initial.nodes, initial.level, initial.width, initial.height,
                         initial.offsetX, initial.offsetY};
    if (!WriteOverlayPng(options.overlay, image.pixels, reference.pixels, image.width, &before,
                         &finest, error))
      Fail(std::string("cannot write picture ") + options.overlay + ": " + Reason());
    std::fprintf(stderr, "pairalign: wrote %s\n", options.overlay);
  }
  return 0;
}
