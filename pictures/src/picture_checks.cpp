// picture_checks.cpp -- refuses the arguments a picture cannot be made of, with a line that says why.
#include "picture_checks.h"

#include "picture_message.h"

namespace pictures {

int CheckPicture(const char *path, const unsigned char *image, int size, char *error) {
  if (path == nullptr) return Fail(error, "No path given for the picture\n");
  if (image == nullptr) {
    return Fail(error, "No image given for the picture %.*s\n", kShownPath, path);
  }
  constexpr int kLargestSize = 32768;
  if (size < 1 || size > kLargestSize) {
    return Fail(error, "Cannot draw a %d x %d image (sides of 1 to %d pixels)\n", size, size,
                kLargestSize);
  }
  return 1;
}

int CheckMap(const MapGrid *map, const char *what, int minNodes, char *error) {
  if (map == nullptr || map->nodes == nullptr) return Fail(error, "No %s map given\n", what);
  if (map->width < minNodes || map->height < minNodes) {
    return Fail(error, "The %s map has %d x %d nodes: it needs at least %d x %d\n", what,
                map->width, map->height, minNodes, minNodes);
  }
  if (map->level < 0 || map->level > 20) {
    return Fail(error, "The %s map has level %d: levels run from 0 to 20\n", what, map->level);
  }
  return 1;
}

}  // namespace pictures
