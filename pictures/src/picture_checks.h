// picture_checks.h -- the argument checks that the picture writers share.
#ifndef PAIRREG_PICTURE_CHECKS_H
#define PAIRREG_PICTURE_CHECKS_H

#include <pairreg/warp.h>

namespace pictures {

// The largest side of an image the writers draw.
constexpr int kLargestSide = 65536;

int CheckPath(const char *path, char *error);

// An image called `what` in messages, for the picture at `path` (checked
// already), of width x height pixels, each side 1 to kLargestSide.
int CheckImage(const char *path, const unsigned char *pixels, int width, int height,
               const char *what, char *error);

// A map grid called `what` in messages, with nodes and at least
// minNodes x minNodes of them.
int CheckMap(const MapGrid *map, const char *what, int minNodes, char *error);

}  // namespace pictures

#endif  // PAIRREG_PICTURE_CHECKS_H
