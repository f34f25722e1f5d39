// mesh_alignment.cpp -- the level loop: set-up, search, report and hand-off of each map level.
#include "mesh_alignment.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "fatal.h"
#include "host_memory.h"
#include "image_pyramid.h"
#include "level_constants.h"
#include "level_state.h"
#include "level_sweeps.h"
#include "map_handoff.h"
#include "map_report.h"
#include "search_settings.h"
#include "top_map.h"

namespace pairreg {
namespace {

// Everything a call owns beyond one level: both pyramids, their weight
// pyramids when masked (else empty) and the node maps of levels 6 ... P
// (lower entries stay null).
// Freed however the call ends, a throw included.
struct CallState {
  // The coarsest map level of this call, the P that both pyramids are built up to; the sizes of
  // all node maps follow from it.
  int topLevel = 0;
  ImagePyramid image;
  ImagePyramid reference;
  ImagePyramid imageWeight;
  ImagePyramid referenceWeight;
  // Indexed by map level. The entries start null, so the destructor can pass all of them to free
  // even when the call ends before AllocateNodeMaps.
  MeshNode *nodeMap[kMaxLevels] = {};

  CallState() = default;
  // A copy would own the same arrays and free them a second time.
  CallState(const CallState &) = delete;
  CallState &operator=(const CallState &) = delete;
  ~CallState() {
    FreeImagePyramid(&image);
    FreeImagePyramid(&reference);
    FreeImagePyramid(&imageWeight);
    FreeImagePyramid(&referenceWeight);
    for (MeshNode *map : nodeMap) std::free(map);
  }
};

void AllocateNodeMaps(CallState *call) {
  // A level k mesh has as many cells per side as image level k has pixels, and one node more. A
  // 1024 pixel side gives 16 cells and 17 nodes at level 6, and one cell with 2 nodes at level 10.
  for (int k = kFinestMapLevel; k <= call->topLevel; ++k) {
    const std::size_t nodes =
        (static_cast<std::size_t>(call->image.width[k]) + 1) * (call->image.height[k] + 1);
    call->nodeMap[k] = AllocateArrayOrDie<MeshNode>(nodes, "nodeMap");
  }
}

// Only borrows the pyramids' arrays, so `call` has to outlive the result. For a 1024 x 1024 image,
// map level 7 uses image level 1: 512 x 512 pixels, 9 x 9 nodes, 16 x 16 tiles, spacing 64 and
// limits of 8 when the reference has the same size.
EvalLevel DescribeLevel(const CallState &call, int mapLevel) {
  const int imageLevel = mapLevel - kCellLevelShift;
  EvalLevel level;
  level.mapLevel = mapLevel;
  level.imageLevel = imageLevel;
  level.width = call.image.width[imageLevel];
  level.height = call.image.height[imageLevel];
  level.image = call.image.level[imageLevel];
  level.refWidth = call.reference.width[imageLevel];
  level.refHeight = call.reference.height[imageLevel];
  level.reference = call.reference.level[imageLevel];
  level.nodesX = call.image.width[mapLevel] + 1;
  level.nodesY = call.image.height[mapLevel] + 1;
  level.tilesX = level.width / 32;
  level.tilesY = level.height / 32;
  level.spacing = static_cast<float>(1 << (mapLevel - imageLevel));
  // A pixel counts when its mapped point lies inside the reference.
  level.limitX = static_cast<float>(level.refWidth) / level.spacing;
  level.limitY = static_cast<float>(level.refHeight) / level.spacing;
  // Null for an image without a mask; SearchLevel tests this pointer to choose the coverage rule.
  level.imageWeight = call.imageWeight.level[imageLevel];
  level.referenceWeight = call.referenceWeight.level[imageLevel];
  return level;
}

// The sides a call's images must have and the levels they reach: the
// image's power-of-two square, or with `rectangles` the power of two of
// each of its sides, up to the shorter one's level.
struct PairShape {
  int width, height, topLevel;
};

PairShape ShapeOf(int imageWidth, int imageHeight, bool rectangles) {
  if (!rectangles) {
    const int top = TopLevelFor(imageWidth);
    return {1 << top, 1 << top, top};
  }
  const int across = TopLevelFor(imageWidth), down = TopLevelFor(imageHeight);
  return {1 << across, 1 << down, std::min(across, down)};
}

void CheckShape(int width, int height, const PairShape &shape) {
  if (width != shape.width || height != shape.height)
    Error("Image size must be a power of 2 and must match other image size.\n");
}

// The pyramid of one image, weighted when a mask is given and read.
void BuildPyramid(int width, int height, const unsigned char *pixels,
                  const unsigned char *mask, bool readMask, int topLevel,
                  const char *name, ImagePyramid *pyramid, ImagePyramid *weights) {
  // Without a mask in use `weights` is left untouched, that is empty, and a mask passed while
  // readMask is false is not looked at.
  if (readMask && mask != nullptr) {
    BuildMaskedImagePyramid(width, height, pixels, mask, topLevel, name, pyramid, weights);
  } else {
    BuildImagePyramid(width, height, pixels, topLevel, name, pyramid);
  }
}

// The total weight of the level's usable moving pixels.
float UsablePixels(const EvalLevel &level) {
  // Needs a level with weights. The sum runs in double because a float sum of ones stops growing
  // at 2^24, the pixel count of a 4096 x 4096 level.
  const std::size_t count = static_cast<std::size_t>(level.width) * level.height;
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum += level.imageWeight[i];
  return static_cast<float>(sum);
}

// Searches one map level; returns its last global correlation.
double SearchLevel(CallState *call, int mapLevel, SimilarityEvaluator &evaluator,
                   float sweepFactor) {
  const EvalLevel level = DescribeLevel(*call, mapLevel);
  LevelState state;
  // Released however the level ends, a throw included.
  struct Release {
    // Declared after `state` and before PrepareLevel, so it runs while `state` still exists and
    // also covers a throw during preparation.
    LevelState *state;
    ~Release() { ReleaseLevel(state); }
  } release{&state};
  // PrepareLevel takes cells per side, hence the node counts less one. RunMeshAlignment reads the
  // refined nodes from this same node map after the search.
  PrepareLevel(&state, call->nodeMap[mapLevel], mapLevel, level.nodesX - 1,
               level.nodesY - 1, level.width, level.height, sweepFactor);
  // Padding and masked pixels can never be valid: coverage is a share of
  // what can.
  if (level.imageWeight != nullptr) {
    // Has to stand between PrepareLevel, which fills the state, and the sweeps, which score every
    // trial against minCount. Only the moving image's weights enter the threshold.
    state.constants.minCount = CoverageThreshold(UsablePixels(level));
  }
  evaluator.BeginLevel(level);
  RunLevelSweeps(&state, evaluator);
  evaluator.EndLevel();
  return state.correlation;
}

}  // namespace

float RunMeshAlignment(int imageWidth, int imageHeight,
                       const unsigned char *image,
                       const unsigned char *imageAux, int referenceWidth,
                       int referenceHeight, const unsigned char *reference,
                       const unsigned char *referenceAux, int initialMapLevel,
                       int initialMapWidth, int initialMapHeight,
                       int initialMapOffsetX, int initialMapOffsetY,
                       const MapElement *initialMap,
                       MapUpdateCallback mapCallback, void *userData,
                       SimilarityEvaluator &evaluator, const SearchOptions &options) {
  evaluator.BeginCall();
  CallState call;
  const PairShape shape = ShapeOf(imageWidth, imageHeight, options.rectangles);
  call.topLevel = shape.topLevel;
  CheckShape(imageWidth, imageHeight, shape);
  BuildPyramid(imageWidth, imageHeight, image, imageAux, options.auxMasks, call.topLevel,
               "image", &call.image, &call.imageWeight);
  CheckShape(referenceWidth, referenceHeight, shape);
  BuildPyramid(referenceWidth, referenceHeight, reference, referenceAux, options.auxMasks,
               call.topLevel, "reference", &call.reference, &call.referenceWeight);
  if (mapCallback == nullptr) Error("The map callback is missing (null pointer).\n");
  AllocateNodeMaps(&call);
  const int finestLevel =
      std::min(call.topLevel, std::max(options.finestLevel, kFinestMapLevel));
  const int startLevel = std::max(finestLevel, std::min(call.topLevel, options.coarsestLevel));
  InitialMapToLevel(startLevel, call.image.width[startLevel] + 1,
                    call.image.height[startLevel] + 1, initialMapLevel, initialMapWidth,
                    initialMapHeight, initialMapOffsetX, initialMapOffsetY, initialMap,
                    call.nodeMap[startLevel]);
  evaluator.BeforeLevels();

  double correlation = 0.0;
  for (int mapLevel = startLevel; mapLevel >= finestLevel; --mapLevel) {
    const int w = call.image.width[mapLevel];
    const int h = call.image.height[mapLevel];
    correlation = SearchLevel(&call, mapLevel, evaluator, options.SweepFactorFor(std::max(w, h)));
    ReportLevelMap(mapCallback, userData, call.nodeMap[mapLevel], mapLevel, w, h);
    if (mapLevel > finestLevel) {
      RefineNodeMap(call.nodeMap[mapLevel], w, h, call.nodeMap[mapLevel - 1]);
    }
  }
  evaluator.EndCall();
  return static_cast<float>(correlation);
}

}  // namespace pairreg
