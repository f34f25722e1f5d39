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
#include "failure_reason.h"
#include "level_report.h"
#include "pair_checks.h"
#include "pair_loading.h"
#include "pairalign_options.h"
#include "stop_signals.h"

namespace {

// Registers one image pair from start to finish. Run loads the pair, checks that the outputs can
// be written, has Register align it while a LevelReport prints progress and keeps the latest map,
// then writes the map and, if asked, a picture. Helpers that return a problem as text go through
// Require, which ends the process on a non-empty one; exceptions end up in main, which turns them
// into the same kind of failure.
void Require(const std::string &problem) {
  if (!problem.empty()) Fail(problem);
}

// A registration takes long: find out now that its results could not be
// kept, or would replace what it was made from.
void CheckOutputs(const PairFiles &files, const PairalignOptions &options) {
  const char *outputName = options.names[3];
  Require(CheckPairOutput(files, outputName, "map"));
  // With a picture asked for, the two outputs are also compared: the picture is written last and
  // would replace the map if both were one file.
  if (options.overlay == nullptr) return;
  Require(CheckPairOutput(files, options.overlay, "picture"));
  if (IsSameFile(outputName, options.overlay))
    Fail(std::string("cannot write picture ") + options.overlay + ": it is the map " + outputName);
}

// Registers the pair, reporting each level; fails unless it gave a map
// worth writing. Returns the aligner's correlation.
float Register(const PairalignOptions &options, const LoadedPair &loaded, LevelReport *report) {
  const InitialMap &initial = loaded.initial;
  report->image = loaded.image.View();
  report->reference = loaded.reference.View();
  report->refined = options.engine.refined;
  // Starts the clock for the first level, whose time therefore includes the device setup and
  // seeding below; ReportLevel restarts it after each level.
  report->Start();
  // The device is chosen once, before any device work.
  if (options.engine.device) GPUInit();
  SeedPairRandom(options.names[0], options.names[1]);
  // The report goes in twice: as the user pointer that ReportLevel gets back, and through its kept
  // field, which ReportLevel reads to word the line of a level without sweeps.
  const float correlation = AlignWithEngine(options.engine, report->image, report->reference,
                                            initial.level, initial.width, initial.height,
                                            initial.offsetX, initial.offsetY, initial.nodes,
                                            ReportLevel, report, &report->kept);
  // Must come before the checks below: they may call Fail, and std::exit does not destroy local
  // objects, so progress lines still queued would be lost. It also rethrows what a progress line
  // threw.
  report->Finish();
  const FinestMap &finest = report->finest;
  if (finest.Empty()) Fail("the aligner handed back no map");
  Require(CheckRegistration(correlation, finest.nodes.data(), static_cast<int>(finest.nodes.size())));
  return correlation;
}

void WriteOverlay(const char *overlay, const LoadedPair &loaded, const MapGrid &finest) {
  const InitialMap &initial = loaded.initial;
  // The picture is given both maps, the one the registration started from and the finest one it
  // ended with.
  const MapGrid before{initial.nodes, initial.level, initial.width, initial.height,
                       initial.offsetX, initial.offsetY};
  char error[4096];
  const pairreg::GrayImage &image = loaded.image.image, &reference = loaded.reference.image;
  if (!WriteOverlayPngOf(overlay, image.pixels.data(), image.width, image.height,
                         reference.pixels.data(), reference.width, reference.height, &before,
                         &finest, error))
    Fail(std::string("cannot write picture ") + overlay + ": " + OneLine(error));
  std::fprintf(stderr, "pairalign: wrote %s\n", overlay);
}

int Run(const PairalignOptions &options) {
  const char *imageName = options.names[0], *referenceName = options.names[1],
             *outputName = options.names[3];
  // A mask that was not given is passed on as an empty text, not as null.
  const PairFiles files{imageName,        referenceName,
                        imageName,        referenceName,
                        options.names[2], options.imageMask ? options.imageMask : "",
                        options.referenceMask ? options.referenceMask : ""};
  LoadedPair loaded;
  Require(LoadPair(files, options.engine, &loaded));
  for (const std::string &warning : loaded.warnings)
    std::fprintf(stderr, "pairalign: warning: %s\n", warning.c_str());
  // Has to come before the removals and the registration below, so that an unusable output stops
  // the run before either.
  CheckOutputs(files, options);
  // A killed earlier run for the same outputs left its temporaries behind.
  RemoveStaleTemporariesOf(outputName);
  if (options.overlay != nullptr) RemoveStaleTemporariesOf(options.overlay);

  // Declared after loaded so that it is destroyed first: its destructor runs the queued lines,
  // which still read the images through views.
  LevelReport report;
  const auto start = std::chrono::steady_clock::now();
  const float correlation = Register(options, loaded, &report);
  // Covers all of Register, the wait for the last progress lines included, so it can exceed the
  // sum of the level times.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const MapGrid finest = report.finest.Grid();
  // The file gets this map, while the picture is drawn from the aligner's own finest one; the
  // closing line gives the level and size of the map written.
  const FinestMap full = AtFullResolution(report.finest, loaded);
  const MapGrid written = full.Grid();
  char error[4096];
  if (!WriteMapWhole(outputName, &written, imageName, referenceName, error))
    Fail(std::string("cannot write map ") + outputName + ": " + OneLine(error));
  std::fprintf(stderr, "pairalign: wrote %s (level %d, %d x %d nodes); aligner correlation %.4f, %.2f s\n",
               outputName, written.level, written.width, written.height, correlation, seconds);
  // The map is already in place here, so a picture that cannot be written still ends with status 1
  // but leaves the map.
  if (options.overlay != nullptr) WriteOverlay(options.overlay, loaded, finest);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  IgnoreFileSizeSignal();
  const PairalignOptions options = ParseArguments(argc, argv);
  try {
    return Run(options);
  } catch (...) {
    // By now the exception has unwound Run, so the report's destructor has printed the lines still
    // queued and the failure comes after them.
    Fail(CurrentFailureReason());
  }
}
