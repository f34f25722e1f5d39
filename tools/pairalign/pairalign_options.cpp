// pairalign_options.cpp -- parses pairalign's command line.
#include "pairalign_options.h"

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

// Turns pairalign's argument vector into one PairalignOptions. ParseArguments runs ParseOrThrow
// under the shared command-line wrapper, which also receives this usage text. ParseOrThrow
// collects the four names and fills the options as they are met, then settles the engine choice
// once everything has been read. Only after that are masks weighed against the chosen search. The
// results are plain pointers, so the text they point to must outlive the options.
const char kUsage[] =
    "Usage: pairalign IMAGE REFERENCE INITIAL_MAP OUTPUT_MAP\n"
    "Registers IMAGE onto REFERENCE elastically, starting from INITIAL_MAP, and writes\n"
    "the finest map to OUTPUT_MAP.\n"
    "Options:\n"
    "  --search refined|exact  refined (the default): the mesh search down to 128-pixel\n"
    "                          cells (256 from 1024 pixels on), then a deterministic\n"
    "                          Gauss-Newton refinement of the 64-pixel mesh at a quarter,\n"
    "                          a half and the full resolution; the map is written every\n"
    "                          32 pixels (level 5).\n"
    "                          exact: the fixed randomised search, CPUAlign's map bit for\n"
    "                          bit, a node every 64 pixels (level 6).\n"
    "  --engine host|device    where the search's similarity sums are computed: the host's\n"
    "                          cores (the default) or the device (a GPU, or its host\n"
    "                          emulation in a build without CUDA), the same map either\n"
    "                          way. The refined search runs on the host, so --engine\n"
    "                          device alone means the exact search on the device.\n"
    "  --threads N             host threads (default: one per core); the map does not\n"
    "                          depend on it.\n"
    "  --overlay FILE.png      also writes a picture: the reference in green and the\n"
    "                          moving image in magenta, through the initial map (left)\n"
    "                          and the found map (right), each with its mesh.\n"
    "  --mask-image FILE       which pixels of IMAGE may count: a PBM or gzip PBM\n"
    "  --mask-reference FILE   (black: unusable) or an 8-bit image (0: unusable), of\n"
    "                          its image's size. Masked pixels (folds, cracks, resin)\n"
    "                          never count; the mesh over them follows its neighbours.\n"
    "                          The exact search ignores masks.\n"
    "  --scale S               registers at 1/2^S of the resolution (each pixel the\n"
    "                          mean of 2^S x 2^S) and writes the map for full\n"
    "                          resolution: for large sections.\n"
    "  --range LO HI           the values of 16-bit images that become 0 and 255.\n"
    "                          By default they are stretched from their 0.1st to\n"
    "                          their 99.9th percentile; 8-bit images are always\n"
    "                          read as they are.\n"
    "Images may have any width and height from 64 to 65536 pixels, each its own:\n"
    "TIFF (8 or 16 bits, striped or tiled, BigTIFF), PNG (8 or 16 bits, gray or\n"
    "colour, read as gray), binary PGM (maxval up to 65535) or JPEG. The map has\n"
    "a node every 32 pixels over IMAGE, in its own pixel frame. The exact search\n"
    "takes only two square images of one power-of-two size. The random search is\n"
    "seeded from the two names (without their folders), so a pair always gets the\n"
    "same map. Progress goes to standard error, one line per level: level, mesh\n"
    "size, sweeps (or \"refined\", and which map was kept where the refined one\n"
    "matched worse: the search's or the initial map), the correlation of the\n"
    "full-resolution images through that level's map, and the level's seconds.\n";

// The options and the four names; throws what ReadCommandLine catches.
PairalignOptions ParseOrThrow(int argc, char **argv) {
  PairalignOptions options;
  // The callback gets the index by pointer so that an option can step over its own value. It
  // returns true when it has taken the argument and false when the argument is none of its
  // options.
  const std::vector<const char *> names = ReadNames(argc, argv, [&](int *i) {
    const char *value;
    // The engine options shared with the other tools are tried first and go straight into
    // options.engine; what they decline falls through to pairalign's own.
    if (ParseEngineOption(argc, argv, i, &options.engine)) return true;
    // Each test assigns and checks in one go: a null value means the argument is not that option,
    // so the chain moves on to the next name.
    if ((value = OptionValue("--overlay", argc, argv, i)) != nullptr)
      options.overlay = value;
    else if ((value = OptionValue("--mask-image", argc, argv, i)) != nullptr)
      options.imageMask = value;
    else if ((value = OptionValue("--mask-reference", argc, argv, i)) != nullptr)
      options.referenceMask = value;
    else
      return false;
    return true;
  });
  // The count must be settled before the loop below, which reads names[0] to names[3] without
  // looking at the size.
  if (names.size() != 4) ThrowBadArguments("expected 4 arguments, got " + std::to_string(names.size()));
  // Position alone gives a name its role: 0 is IMAGE, 1 REFERENCE, 2 INITIAL_MAP and 3 OUTPUT_MAP.
  for (int k = 0; k < 4; ++k) options.names[k] = names[k];
  // Has to follow the whole scan, since --search and --engine may come in either order and are
  // judged together.
  SettleEngineOptions(&options.engine);
  return options;
}

}  // namespace

PairalignOptions ParseArguments(int argc, char **argv) {
  PairalignOptions options =
      ParseCommandLineOrExit("pairalign", kUsage, [&] { return ParseOrThrow(argc, argv); });
  // Relies on engine.refined being settled already. With "--search exact --mask-image m.pbm" the
  // run is not refused: one line goes to standard error, both mask pointers become null and the
  // callers see a run without masks.
  if (!options.engine.refined && (options.imageMask != nullptr || options.referenceMask != nullptr)) {
    std::fputs("pairalign: the exact search ignores masks\n", stderr);
    options.imageMask = options.referenceMask = nullptr;
  }
  return options;
}
