// graphics_window.h -- the driver's record of the pair being registered.
#ifndef PAIRREG_DRIVER_GRAPHICS_WINDOW_H
#define PAIRREG_DRIVER_GRAPHICS_WINDOW_H

#include <pairreg/map_types.h>

// Fields 2 to 13 describe the current pair while it is registered; between
// pairs the three pointers are null. The output-map slot (mapVersion to
// map) is never written by the driver and stays zero.
class GraphicsWindow {
 public:
  GraphicsWindow()
      : imageVersion(0), imageWidth(0), imageHeight(0), image(nullptr),
        referenceWidth(0), referenceHeight(0), reference(nullptr),
        initialMapLevel(0), initialMapWidth(0), initialMapHeight(0),
        initialMapOffsetX(0), initialMapOffsetY(0), initialMap(nullptr),
        mapVersion(0), mapLevel(0), mapWidth(0), mapHeight(0),
        mapOffsetX(0), mapOffsetY(0), map(nullptr) {}

  int imageVersion;  // pairs loaded so far, repeats included
  int imageWidth;
  int imageHeight;
  unsigned char *image;
  int referenceWidth;
  int referenceHeight;
  unsigned char *reference;
  int initialMapLevel;
  int initialMapWidth;
  int initialMapHeight;
  int initialMapOffsetX;
  int initialMapOffsetY;
  MapElement *initialMap;
  int mapVersion;
  int mapLevel;
  int mapWidth;
  int mapHeight;
  int mapOffsetX;
  int mapOffsetY;
  MapElement *map;
};

#endif  // PAIRREG_DRIVER_GRAPHICS_WINDOW_H
