// picture_checks.cpp -- refuses the arguments a picture cannot be made of, with a line that says why.
#include "picture_checks.h"

#include "picture_message.h"

namespace pictures {
namespace {

// Turns unusable arguments into one line in `error` and a 0, or returns 1, so that callers can
// chain the checks and stop at the first refusal. CheckImage quotes the path, so CheckPath has to
// pass before it. The side range includes both ends: 65536 fits, 0 and 65537 do not.
bool SideFits(int side) { return side >= 1 && side <= kLargestSide; }

}  // namespace

int CheckPath(const char *path, char *error) {
  if (path == nullptr) return Fail(error, "No path given for the picture\n");
  return 1;
}

int CheckImage(const char *path, const unsigned char *pixels, int width, int height,
               const char *what, char *error) {
  if (pixels == nullptr) {
    return Fail(error, "No %s given for the picture %.*s\n", what, kShownPath, path);
  }
  if (!SideFits(width) || !SideFits(height)) {
    return Fail(error, "Cannot draw a %d x %d %s (sides of 1 to %d pixels)\n", width, height,
                what, kLargestSide);
  }
  return 1;
}

int CheckMap(const MapGrid *map, const char *what, int minNodes, char *error) {
  if (map == nullptr || map->nodes == nullptr) return Fail(error, "No %s map given\n", what);
  if (map->width < minNodes || map->height < minNodes) {
    return Fail(error, "The %s map has %d x %d nodes: it needs at least %d x %d\n", what,
                map->width, map->height, minNodes, minNodes);
  }
  // The level is an exponent: ShrunkLevel shifts 1 by it, which a negative level would make
  // undefined. Level 20 already means a spacing of 1048576.
  if (map->level < 0 || map->level > 20) {
    return Fail(error, "The %s map has level %d: levels run from 0 to 20\n", what, map->level);
  }
  return 1;
}

}  // namespace pictures
