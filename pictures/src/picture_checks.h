// picture_checks.h -- the argument checks that the picture writers share.
#ifndef PAIRREG_PICTURE_CHECKS_H
#define PAIRREG_PICTURE_CHECKS_H

#include <pairreg/warp.h>

namespace pictures {

// A path, and an image of size x size pixels (size at least 1 and small
// enough that an overlay's pixel count fits an int).
int CheckPicture(const char *path, const unsigned char *image, int size, char *error);

// A map grid called `what` in messages, with nodes and at least
// minNodes x minNodes of them.
int CheckMap(const MapGrid *map, const char *what, int minNodes, char *error);

}  // namespace pictures

#endif  // PAIRREG_PICTURE_CHECKS_H
