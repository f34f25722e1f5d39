// pairalign.cpp -- command-line tool: registers one image pair once on the host and writes the finest map.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pairreg/hostalign.h>
#include <pairreg/picfile.h>

#include "level_report.h"
#include "pair_checks.h"

namespace {

const char kUsage[] =
    "Usage: pairalign IMAGE REFERENCE INITIAL_MAP OUTPUT_MAP\n"
    "Registers IMAGE onto REFERENCE elastically, starting from INITIAL_MAP, and writes\n"
    "the refined map of the finest level (a node every 64 pixels) to OUTPUT_MAP.\n"
    "Both images must be square, of the same size, a power of two and at least 64\n"
    "pixels wide (TIFF, binary PGM or JPEG, or a basename). Progress goes to standard\n"
    "error, one line per level: level, mesh size, sweeps, the correlation of the\n"
    "full-resolution images through that level's map, and the level's seconds.\n";

char error[4096];

[[noreturn]] void Fail(const std::string &what) {
  std::fprintf(stderr, "pairalign: %s\n", what.c_str());
  std::exit(1);
}

// The library's message ends in a line feed; drop it to quote it.
std::string Reason() {
  std::string reason = error;
  while (!reason.empty() && reason.back() == '\n') reason.pop_back();
  return reason;
}

struct Image {
  unsigned char *pixels = nullptr;
  int width = 0, height = 0;
  ~Image() { std::free(pixels); }
};

struct InitialMap {
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  ~InitialMap() { std::free(nodes); }
};

void Load(const char *name, Image &image) {
  if (!ReadImage(name, &image.pixels, &image.width, &image.height, -1, -1, -1, -1, error))
    Fail(std::string("cannot read image ") + name + ": " + Reason());
}

void Load(const char *name, InitialMap &map) {
  if (!ReadMap(name, &map.nodes, &map.level, &map.width, &map.height, &map.offsetX, &map.offsetY,
               nullptr, nullptr, error))
    Fail(std::string("cannot read initial map ") + name + ": " + Reason());
}

void Require(const std::string &problem) {
  if (!problem.empty()) Fail(problem);
}

}  // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') Fail(std::string("unknown option ") + argv[i] + " (see --help)");
  }
  if (argc != 5) {
    std::fputs(kUsage, stderr);
    Fail("expected 4 arguments, got " + std::to_string(argc - 1));
  }
  const char *imageName = argv[1], *referenceName = argv[2], *initialName = argv[3],
             *outputName = argv[4];
  Require(CheckStorableName(imageName));
  Require(CheckStorableName(referenceName));

  Image image, reference;
  InitialMap initial;
  Load(imageName, image);
  Load(referenceName, reference);
  Require(CheckPairSize(image.width, image.height, reference.width, reference.height));
  Load(initialName, initial);
  Require(CheckInitialMap(initial.width, initial.height));

  LevelReport report;
  report.image = image.pixels;
  report.reference = reference.pixels;
  report.size = image.width;
  const auto start = std::chrono::steady_clock::now();
  report.Start();
  const float correlation =
      CPUAlign(image.width, image.height, image.pixels, nullptr, reference.width, reference.height,
               reference.pixels, nullptr, initial.level, initial.width, initial.height,
               initial.offsetX, initial.offsetY, initial.nodes, ReportLevel, &report);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (report.level < 0) Fail("the aligner handed back no map");
  if (!WriteMap(outputName, report.map.data(), report.level, report.width, report.height,
                report.offsetX, report.offsetY, imageName, referenceName, 0, error))
    Fail(std::string("cannot write map ") + outputName + ": " + Reason());
  std::fprintf(stderr, "pairalign: wrote %s (level %d, %d x %d nodes); aligner correlation %.4f, %.2f s\n",
               outputName, report.level, report.width, report.height, correlation, seconds);
  return 0;
}
