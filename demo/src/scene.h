// scene.h -- the demo pair's synthetic scene: cells with thin dark membranes, vesicles and band-limited texture.
#ifndef PAIRREG_DEMOPAIR_SCENE_H
#define PAIRREG_DEMOPAIR_SCENE_H

#include <vector>

#include "random_source.h"

namespace demopair {

// The scene sampled at the pixel centres of the image plane and of a margin
// around it, so that a deformed look-up near the edges still finds scene.
// Gray values around 140, not clamped.
struct SceneRaster {
  int size = 0;    // S, the image side
  int margin = 0;  // pixels of scene beyond each image edge
  int stride = 0;  // S + 2 * margin
  std::vector<float> values;

  // The raster pixel that holds image pixel (x, y); x, y may reach into the margin.
  float Pixel(int x, int y) const {
    return values[static_cast<std::size_t>(y + margin) * stride + (x + margin)];
  }
  // The scene at the continuous image position (x, y) (pixel (i, j) covers
  // [i, i + 1) x [j, j + 1)), bilinear between pixel centres, held at the
  // raster's edge beyond it.
  float At(double x, double y) const;
};

// Renders the scene for an image of `size` pixels with `margin` pixels of
// scene around it. The finest texture, the grain, is drawn from `grain`
// and everything else from `random`: passing `random` twice gives the
// easy pair's scene, and two scenes rendered from equal `random` states
// with different `grain` sources are the same specimen in two sections.
// Throws std::bad_alloc when memory runs out.
SceneRaster RenderScene(int size, int margin, RandomSource &random, RandomSource &grain);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SCENE_H
