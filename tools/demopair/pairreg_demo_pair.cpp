// pairreg_demo_pair.cpp -- command-line tool: writes a synthetic pair with a known deformation into a folder.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pairreg/demopair.h>

namespace {

// Makes one synthetic image pair with a known deformation and writes it to a folder. The leading
// flags are taken off the arguments first and settle the kind of pair and its defects; what
// remains is read by position as SIZE, FOLDER and an optional SEED. The folder is created before
// the pair is computed, so a bad path fails early. The library calls do the real work and report
// through one shared error buffer.
const char kUsage[] =
    "Usage: pairreg_demo_pair [--sections] [--fold] [--crack] SIZE FOLDER [SEED]\n"
    "Writes a synthetic pair of SIZE x SIZE pixels (64 to 32768) into FOLDER (created\n"
    "if missing): image.pgm and reference.pgm, the true deformation truth.map (a node\n"
    "every 64 pixels, covering the image), the identity initial map\n"
    "cmaps/identity.map and pairs.lst. The moving image is the reference scene seen\n"
    "through a smooth deformation of up to 20 pixels, with a contrast change and\n"
    "noise. SEED (default 1) chooses the scene, the deformation and the defects.\n"
    "  --sections  a hard pair that imitates consecutive sections: the cells, membranes\n"
    "              and vesicles are the same in both images but the fine grain is drawn\n"
    "              anew for the moving image, noise of sigma 15 gray levels on both (6\n"
    "              without it), and another contrast and brightness change.\n"
    "  --fold      a fold across the moving image: a dark streaky band about 3 % of the\n"
    "              side wide (12 pixels at least), the tissue on its two sides drawn\n"
    "              toward each other by the band's width in all.\n"
    "  --crack     a crack across the moving image: a gap of 6 to 15 pixels showing\n"
    "              bright flat resin, its two sides pushed apart by its width.\n"
    "With a defect the folder also gets mask.pbm, the moving image's mask: black\n"
    "(unusable) over each band and 2 pixels around it, white elsewhere. truth.map\n"
    "holds the true mapping including the defects' displacement; a node inside a band\n"
    "takes the side of the band's middle line it lies on. The defects change the\n"
    "scene: a pair with one is not the pair without it plus a band.\n";

// One row per option: the defect bits it adds, and whether it switches to the sections kind.
// TakeFlags reads nothing else about an option, so a new one that fits these two effects needs
// only a row in kFlags.
struct Flag {
  const char *name;
  unsigned defects;
  bool sections;
};

const Flag kFlags[] = {
    {"--sections", DEMO_DEFECTS_NONE, true},
    {"--fold", DEMO_DEFECT_FOLD, false},
    {"--crack", DEMO_DEFECT_CRACK, false},
};

// Takes the leading flags off the arguments; false at an unknown one.
bool TakeFlags(int &argc, char **&argv, DemoPairKind *kind, unsigned *defects) {
  // Stops at the first word without "--", so flags after SIZE are not recognised. From "--fold 512
  // out" argc goes from 4 to 3 and argv[1] becomes "512". argv[0] is then the last flag taken and
  // no longer the program's name, which is why the messages spell the name out.
  while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
    const Flag *found = nullptr;
    for (const Flag &flag : kFlags)
      if (std::strcmp(argv[1], flag.name) == 0) found = &flag;
    if (found == nullptr) {
      std::fprintf(stderr, "pairreg_demo_pair: unknown option %s\n", argv[1]);
      return false;
    }
    // Flags add up: --sections --fold gives the sections kind with a fold, and repeating a flag
    // changes nothing.
    if (found->sections) *kind = DEMO_PAIR_SECTIONS;
    *defects |= found->defects;
    --argc;
    ++argv;
  }
  return true;
}

// Accepts plain decimal digits up to limit. The first character is tested because strtoull would
// skip blanks and accept a sign, turning "-1" into a huge number. A value that overflows is caught
// through errno, which strtoull sets but does not clear, hence the reset. The value counts only
// when the result is true.
bool ParseNumber(const char *text, unsigned long long limit, unsigned long long *value) {
  if (*text < '0' || *text > '9') return false;
  char *end;
  errno = 0;
  *value = std::strtoull(text, &end, 10);
  return *end == '\0' && errno == 0 && *value <= limit;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  DemoPairKind kind = DEMO_PAIR_EASY;
  unsigned defects = DEMO_DEFECTS_NONE;
  if (!TakeFlags(argc, argv, &kind, &defects)) return 1;
  unsigned long long size = 0, seed = 1;
  // Counted after the flags are gone: the name slot, SIZE, FOLDER and perhaps SEED. Without the
  // fourth, seed keeps its 1.
  if (argc < 3 || argc > 4) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // The limit of 1048576 makes the later conversion to int lossless; it is wider than the range in
  // the usage text.
  if (!ParseNumber(argv[1], 1u << 20, &size)) {
    std::fprintf(stderr, "pairreg_demo_pair: SIZE must be a number, not \"%s\"\n", argv[1]);
    return 1;
  }
  if (argc == 4 && !ParseNumber(argv[3], ~0ull, &seed)) {
    std::fprintf(stderr, "pairreg_demo_pair: SEED must be a number, not \"%s\"\n", argv[3]);
    return 1;
  }
  // An existing folder is fine, so a pair can be written again in place. Parent folders are not
  // created.
  if (mkdir(argv[2], 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "pairreg_demo_pair: cannot create folder %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  static char error[4096];
  DemoPair pair;
  if (!MakeDemoPairWithDefects(static_cast<int>(size), static_cast<unsigned long>(seed),
                               DEMO_PAIR_MAX_DISPLACEMENT, kind, defects, &pair, error)) {
    std::fprintf(stderr, "pairreg_demo_pair: %s", error);
    return 1;
  }
  const int written = WriteDemoPair(&pair, argv[2], error);
  // Freed before the result is looked at, so success and failure both release the pair; the
  // message lives in its own buffer and is still there to print.
  FreeDemoPair(&pair);
  if (!written) {
    std::fprintf(stderr, "pairreg_demo_pair: %s", error);
    return 1;
  }
  return 0;
}
