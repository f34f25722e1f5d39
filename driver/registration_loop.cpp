// registration_loop.cpp -- registers the listed pairs one after another forever, with timestamps and the processing rate.
#include "registration_loop.h"

#include <cstdio>
#include <cstdlib>

#include <pairreg/picfile.h>

#include "aligner.h"
#include "graphics_window.h"
#include "pair_list.h"
#include "wall_clock.h"

namespace {

// Every failure of an iteration ends the process the same way.
[[noreturn]] void Fail(const char *format, const char *name) {
  std::fprintf(stderr, format, name);
  std::exit(1);
}

// Loads the pair's images and initial map into the record (steps that
// exit on failure), bumping imageVersion once all three are read.
void LoadPair(const Pair &pair, double startingTime, GraphicsWindow *window) {
  static char err[4096];
  static char path[4096];
  std::printf("%s: Going to register images %s and %s\n",
              GetTimestamp(startingTime), pair.imgName, pair.refName);
  unsigned char *image = nullptr, *reference = nullptr;
  int imageWidth, imageHeight, referenceWidth, referenceHeight;
  if (!ReadImage(pair.imgName, &image, &imageWidth, &imageHeight, -1, -1, -1, -1, err))
    Fail("Could not read image %s\n", pair.imgName);
  if (!ReadImage(pair.refName, &reference, &referenceWidth, &referenceHeight, -1, -1,
                 -1, -1, err))
    Fail("Could not read image %s\n", pair.refName);
  // The pair list admits no map name too long for this buffer.
  std::snprintf(path, sizeof path, "cmaps/%s.map", pair.mapName);
  MapElement *map = nullptr;
  int level, width, height, offsetX, offsetY;
  if (!ReadMap(path, &map, &level, &width, &height, &offsetX, &offsetY, nullptr,
               nullptr, err))
    Fail("Could not read map %s\n", path);
  std::printf("%s: Read images and initial map\n", GetTimestamp(WallClockOrExit()));

  window->imageVersion++;
  window->imageWidth = imageWidth;
  window->imageHeight = imageHeight;
  window->image = image;
  window->referenceWidth = referenceWidth;
  window->referenceHeight = referenceHeight;
  window->reference = reference;
  window->initialMapLevel = level;
  window->initialMapWidth = width;
  window->initialMapHeight = height;
  window->initialMapOffsetX = offsetX;
  window->initialMapOffsetY = offsetY;
  window->initialMap = map;
}

void AlignPair(GraphicsWindow *w) {
  Aligner(w->imageWidth, w->imageHeight, w->image, nullptr, w->referenceWidth,
          w->referenceHeight, w->reference, nullptr, w->initialMapLevel,
          w->initialMapWidth, w->initialMapHeight, w->initialMapOffsetX,
          w->initialMapOffsetY, w->initialMap, UpdateOutputMap, w);
}

void FreePair(GraphicsWindow *window) {
  if (window->image != nullptr) std::free(window->image);
  if (window->reference != nullptr) std::free(window->reference);
  if (window->initialMap != nullptr) std::free(window->initialMap);
  window->image = nullptr;
  window->reference = nullptr;
  window->initialMap = nullptr;
}

}  // namespace

void UpdateOutputMap(void *, MapElement *, int, int, int, int, int) {}

void *RegistrationThread(void *ptr) {
  GraphicsWindow *window = static_cast<GraphicsWindow *>(ptr);
  int pairIndex = 0;
  for (;;) {
    const double startingTime = WallClockOrExit();
    LoadPair(pairs[pairIndex], startingTime, window);
    AlignPair(window);
    const double endingTime = WallClockOrExit();
    std::printf("%s: Image registration completed.\n", GetTimestamp(endingTime));
    const double elapsedTime = endingTime - startingTime;
    // The rate covers the whole iteration: reading the pair and aligning it.
    std::printf("Processing rate = %0.1f pairs/min\n", 60.0 / elapsedTime);
    FreePair(window);
    pairIndex = (pairIndex + 1) % nPairs;
  }
}
