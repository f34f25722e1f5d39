// pairreg_demo_pair.cpp -- command-line tool: writes a synthetic pair with a known deformation into a folder.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pairreg/demopair.h>

namespace {

const char kUsage[] =
    "Usage: pairreg_demo_pair [--sections] SIZE FOLDER [SEED]\n"
    "Writes a synthetic pair of SIZE x SIZE pixels (a power of two from 64 to 8192) into\n"
    "FOLDER (created if missing): image.pgm and reference.pgm, the true deformation\n"
    "truth.map (a node every 64 pixels), the identity initial map cmaps/identity.map\n"
    "and pairs.lst. The moving image is the reference scene seen through a smooth\n"
    "deformation of up to 20 pixels, with a contrast change and noise. SEED (default 1)\n"
    "chooses the scene and the deformation.\n"
    "  --sections  a hard pair that imitates consecutive sections: the cells, membranes\n"
    "              and vesicles are the same in both images but the fine grain is drawn\n"
    "              anew for the moving image, noise of sigma 15 gray levels on both (6\n"
    "              without it), and another contrast and brightness change.\n";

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
  if (argc > 1 && std::strcmp(argv[1], "--sections") == 0) {
    kind = DEMO_PAIR_SECTIONS;
    --argc;
    ++argv;
  }
  unsigned long long size = 0, seed = 1;
  if (argc < 3 || argc > 4) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (!ParseNumber(argv[1], 1u << 20, &size)) {
    std::fprintf(stderr, "pairreg_demo_pair: SIZE must be a number, not \"%s\"\n", argv[1]);
    return 1;
  }
  if (argc == 4 && !ParseNumber(argv[3], ~0ull, &seed)) {
    std::fprintf(stderr, "pairreg_demo_pair: SEED must be a number, not \"%s\"\n", argv[3]);
    return 1;
  }
  if (mkdir(argv[2], 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "pairreg_demo_pair: cannot create folder %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  static char error[4096];
  DemoPair pair;
  if (!MakeDemoPairOfKind(static_cast<int>(size), static_cast<unsigned long>(seed),
                          DEMO_PAIR_MAX_DISPLACEMENT, kind, &pair, error)) {
    std::fprintf(stderr, "pairreg_demo_pair: %s", error);
    return 1;
  }
  const int written = WriteDemoPair(&pair, argv[2], error);
  FreeDemoPair(&pair);
  if (!written) {
    std::fprintf(stderr, "pairreg_demo_pair: %s", error);
    return 1;
  }
  return 0;
}
