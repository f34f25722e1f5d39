// similarity_evaluator.h -- the seam between the mesh search and whoever computes the per-tile sums.
//
// The search hands a level's images to an evaluator once, then per sweep
// starts the evaluation of a trial map, does its own work (spring energies,
// proposals) while the evaluation runs, and waits for the sums. The host
// evaluator spreads the tiles over worker threads; the device evaluator
// uploads the map and launches the kernel. Both deliver, bit for bit, the
// same six sums per 32 x 32 tile.
#ifndef PAIRREG_ENGINE_SIMILARITY_EVALUATOR_H
#define PAIRREG_ENGINE_SIMILARITY_EVALUATOR_H

namespace pairreg {

// One mesh node, laid out like the device's float2: x, then y.
struct MeshNode {
  float x;
  float y;
};

// What an evaluator needs to know of one map level.
struct EvalLevel {
  int mapLevel;           // L
  int imageLevel;         // L - 6
  int width, height;      // image level size Wi x Hi (multiples of 64)
  const float *image;     // moving image at the level, width x height
  int refWidth, refHeight;
  const float *reference; // reference at the level, refWidth x refHeight
  int nodesX, nodesY;     // w + 1, h + 1
  int tilesX, tilesY;     // gx = width / 32, gy = height / 32
  float spacing;          // pixels of the level per map unit: 64
  float limitX, limitY;   // a map value is valid below these: w, h
  // How much each pixel may count, 0 to 1, or null when every pixel counts
  // fully. Only the host evaluator takes them.
  const float *imageWeight = nullptr;      // width x height
  const float *referenceWeight = nullptr;  // refWidth x refHeight
};

// Six sums per tile, in this order, tile b = by * tilesX + bx at 6 * b.
enum TileSum { kSumN, kSumA, kSumAA, kSumB, kSumBB, kSumAB, kTileSums };

class SimilarityEvaluator {
 public:
  virtual ~SimilarityEvaluator() = default;

  // Once per aligner call: BeginCall first of all, BeforeLevels once the
  // pyramids and the top map are made, EndCall after the last level.
  virtual void BeginCall() {}
  virtual void BeforeLevels() {}
  virtual void EndCall() {}

  // Binds a level's images; the pointers stay valid until EndLevel.
  virtual void BeginLevel(const EvalLevel &level) = 0;
  virtual void EndLevel() = 0;

  // Starts evaluating `trialMap` (nodesX x nodesY nodes, row-major) and
  // returns at once; the map may be changed as soon as Start returns.
  // `sweep` is the sweep's number within the level.
  virtual void Start(const MeshNode *trialMap, int sweep) = 0;

  // Waits for the evaluation started last and stores tilesX * tilesY * 6
  // sums in `tileSums`.
  virtual void Wait(float *tileSums) = 0;
};

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_SIMILARITY_EVALUATOR_H
