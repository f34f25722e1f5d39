// pairalign.cpp -- command-line tool: registers one image pair once, on the host or the device, and writes the finest map.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pairreg/hostalign.h>
#include <pairreg/meshalign.h>
#include <pairreg/picfile.h>

#include "level_report.h"
#include "pair_checks.h"

namespace {

const char kUsage[] =
    "Usage: pairalign IMAGE REFERENCE INITIAL_MAP OUTPUT_MAP\n"
    "Registers IMAGE onto REFERENCE elastically, starting from INITIAL_MAP, and writes\n"
    "the refined map of the finest level (a node every 64 pixels) to OUTPUT_MAP.\n"
    "Option: --engine host|device: where the similarity sums are computed, on the\n"
    "host's cores (the default) or on the device (a GPU, or its host emulation in a\n"
    "build without CUDA); both give the same map.\n"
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

using Aligner = float (*)(int, int, const unsigned char *, const unsigned char *, int, int,
                         const unsigned char *, const unsigned char *, int, int, int, int, int,
                         const MapElement *, MapUpdateCallback, void *);

struct Options {
  Aligner aligner = &CPUAlign;
  std::vector<const char *> names;
};

Aligner EngineNamed(const char *name) {
  if (std::strcmp(name, "host") == 0) return &CPUAlign;
  if (std::strcmp(name, "device") == 0) return &GPUAlign;
  Fail(std::string("unknown engine ") + name + " (host or device)");
}

Options ParseArguments(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (std::strcmp(arg, "--engine") == 0) {
      if (i + 1 == argc) Fail("--engine needs a value (host or device)");
      options.aligner = EngineNamed(argv[++i]);
    } else if (std::strncmp(arg, "--engine=", 9) == 0) {
      options.aligner = EngineNamed(arg + 9);
    } else if (arg[0] == '-' && arg[1] != '\0') {
      Fail(std::string("unknown option ") + arg + " (see --help)");
    } else {
      options.names.push_back(arg);
    }
  }
  if (options.names.size() != 4) {
    std::fputs(kUsage, stderr);
    Fail("expected 4 arguments, got " + std::to_string(options.names.size()));
  }
  return options;
}

}  // namespace

int main(int argc, char **argv) {
  const Options options = ParseArguments(argc, argv);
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

  LevelReport report;
  report.image = image.pixels;
  report.reference = reference.pixels;
  report.size = image.width;
  const auto start = std::chrono::steady_clock::now();
  report.Start();
  // The device is chosen once, before any device work.
  if (options.aligner == &GPUAlign) GPUInit();
  const float correlation =
      options.aligner(image.width, image.height, image.pixels, nullptr, reference.width, reference.height,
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
