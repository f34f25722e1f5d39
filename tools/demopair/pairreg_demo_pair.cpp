// pairreg_demo_pair.cpp -- command-line tool: writes a synthetic pair with a known deformation into a folder.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include <pairreg/demopair.h>

#include "command_line.h"

namespace {

// Turns a command line into a synthetic image pair on disk. ParseOrThrow passes TakeFlag to
// ReadNames to pick out the flags and reads the remaining names as size, folder and seed, all
// gathered in one Request. main then makes the folder, has MakeDemoPairWithDefects build the pair
// in memory, writes it with WriteDemoPair and frees it. A failure in these steps prints one
// message to stderr and ends with status 1.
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

// One row of kFlags: what a flag adds to the request. A further flag that only sets defect bits or
// picks the sections kind needs a new row and no new code.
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

struct Request {
  DemoPairKind kind = DEMO_PAIR_EASY;
  unsigned defects = DEMO_DEFECTS_NONE;
  unsigned long long size = 0, seed = 1;
  const char *folder = nullptr;
};

// Takes argv[*i] when it is one of the flags.
bool TakeFlag(const char *arg, Request *request) {
  for (const Flag &flag : kFlags) {
    if (std::strcmp(arg, flag.name) != 0) continue;
    // Flags add up and never undo each other: --sections changes only the kind, while the defect
    // bits are ORed, so --fold --crack asks for both and their order does not matter.
    if (flag.sections) request->kind = DEMO_PAIR_SECTIONS;
    request->defects |= flag.defects;
    return true;
  }
  return false;
}

// Reads a whole decimal number from 0 to limit. The first character must be a digit because
// strtoull itself would skip blanks and accept a sign, turning "-1" into the largest value. "64x"
// fails since the end is not reached, and the empty string fails at the first test.
bool ParseNumber(const char *text, unsigned long long limit, unsigned long long *value) {
  if (*text < '0' || *text > '9') return false;
  char *end;
  // strtoull reports overflow through errno but never clears it, so an earlier error would
  // otherwise make a good number fail.
  errno = 0;
  *value = std::strtoull(text, &end, 10);
  return *end == '\0' && errno == 0 && *value <= limit;
}

Request ParseOrThrow(int argc, char **argv) {
  Request request;
  const std::vector<const char *> names =
      ReadNames(argc, argv, [&](int *i) { return TakeFlag(argv[*i], &request); });
  if (names.size() < 2 || names.size() > 3)
    ThrowBadArguments("expected SIZE FOLDER [SEED], got " + std::to_string(names.size()) +
                      " arguments");
  // The limit of 1048576 only makes sure that main's cast to int keeps the value; the range of 64
  // to 32768 in the usage text is not tested here.
  if (!ParseNumber(names[0], 1u << 20, &request.size))
    ThrowBadArguments(std::string("SIZE must be a number, not \"") + names[0] + "\"");
  // With two names the test stops at the count and the seed stays 1.
  if (names.size() == 3 && !ParseNumber(names[2], ~0ull, &request.seed))
    ThrowBadArguments(std::string("SEED must be a number, not \"") + names[2] + "\"");
  // Points into argv, so it stays valid after the vector of names is gone.
  request.folder = names[1];
  return request;
}

}  // namespace

int main(int argc, char **argv) {
  const Request request =
      ParseCommandLineOrExit("pairreg_demo_pair", kUsage, [&] { return ParseOrThrow(argc, argv); });
  const char *folder = request.folder;
  // A folder that already exists is accepted, so a pair can be written into it again. mkdir makes
  // only the last part of the path; its parents must exist.
  if (mkdir(folder, 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "pairreg_demo_pair: cannot create folder %s: %s\n", folder, std::strerror(errno));
    return 1;
  }
  static char error[4096];
  DemoPair pair;
  if (!MakeDemoPairWithDefects(static_cast<int>(request.size), static_cast<unsigned long>(request.seed),
                               DEMO_PAIR_MAX_DISPLACEMENT, request.kind, request.defects, &pair, error)) {
    std::fprintf(stderr, "pairreg_demo_pair: %s", error);
    return 1;
  }
  const int written = WriteDemoPair(&pair, folder, error);
  // Freed before the result is tested, so that the failing path releases the pair too.
  FreeDemoPair(&pair);
  if (!written) {
    std::fprintf(stderr, "pairreg_demo_pair: %s", error);
    return 1;
  }
  return 0;
}
