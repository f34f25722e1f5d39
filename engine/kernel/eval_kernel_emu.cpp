// eval_kernel_emu.cpp -- evalKernel on the emulated device: the kernel's arithmetic run over the host's worker pool.
//
// When the textures carry the settings the engine binds (map and reference
// linear, image point, all clamped and unnormalised, the image covering the
// grid), a block is exactly one tile of the host evaluator's tile code,
// vector path included: same bits, same speed. Any other binding runs the
// kernel thread by thread through the emulated texture fetches, which
// honour whatever settings the textures hold.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "devrt_emulation.h"
#include "eval_kernel.h"
#include "level_tiles.h"
#include "similarity_math.h"
#include "tile_sums.h"

namespace pairreg {

namespace {

namespace emu = devrt::emu;
namespace sm = simmath;

struct BoundTexture {
  const devrt::Texture *texture;
  emu::ArrayView view;
};

struct Launch {
  float *result = nullptr;
  float spacing = 0.0f, limitX = 0.0f, limitY = 0.0f;
  unsigned gridX = 0, gridY = 0;
  int blocks = 0, blocksPerTask = 1;
  BoundTexture map{}, image{}, reference{};
};

bool HasSettings(const devrt::Texture &t, int filter) {
  return t.normalized == 0 && t.filterMode == filter &&
         t.addressMode[0] == devrt::kAddressClamp && t.addressMode[1] == devrt::kAddressClamp;
}

// --- The tile path: the engine's own binding --------------------------------

class TilePath {
 public:
  bool Fits(const Launch &l) const {
    return HasSettings(*l.map.texture, devrt::kFilterLinear) &&
           HasSettings(*l.image.texture, devrt::kFilterPoint) &&
           HasSettings(*l.reference.texture, devrt::kFilterLinear) &&
           emu::FloatTexelComponents(l.map.view.desc) == 2 &&
           emu::FloatTexelComponents(l.image.view.desc) == 1 &&
           emu::FloatTexelComponents(l.reference.view.desc) == 1 &&
           l.image.view.width == l.gridX * sm::kTileSide &&
           l.image.view.height == l.gridY * sm::kTileSide;
  }

  // Binds the level (only when it differs from the last one) and copies
  // the map, which the device reads at the launch.
  void Prepare(const Launch &l) {
    EvalLevel level{};
    level.width = static_cast<int>(l.image.view.width);
    level.height = static_cast<int>(l.image.view.height);
    level.image = l.image.view.texels;
    level.refWidth = static_cast<int>(l.reference.view.width);
    level.refHeight = static_cast<int>(l.reference.view.height);
    level.reference = l.reference.view.texels;
    level.nodesX = static_cast<int>(l.map.view.width);
    level.nodesY = static_cast<int>(l.map.view.height);
    level.tilesX = static_cast<int>(l.gridX);
    level.tilesY = static_cast<int>(l.gridY);
    level.spacing = l.spacing;
    level.limitX = l.limitX;
    level.limitY = l.limitY;
    if (!bound_ || !SameLevel(level, level_)) {
      tiles_.Bind(level, emu::Slots());
      level_ = level;
      bound_ = true;
    }
    tiles_.SetMap(reinterpret_cast<const MeshNode *>(l.map.view.texels));
  }

  void Run(const Launch &l, int block, int slot) {
    tiles_.Compute(tileSums_, block, slot, l.result + sm::kSums * static_cast<size_t>(block));
  }

 private:
  static bool SameLevel(const EvalLevel &a, const EvalLevel &b) {
    return a.width == b.width && a.height == b.height && a.image == b.image &&
           a.refWidth == b.refWidth && a.refHeight == b.refHeight &&
           a.reference == b.reference && a.nodesX == b.nodesX && a.nodesY == b.nodesY &&
           a.tilesX == b.tilesX && a.tilesY == b.tilesY && a.spacing == b.spacing &&
           a.limitX == b.limitX && a.limitY == b.limitY;
  }

  const TileSumsFunction tileSums_ = FastestTileSums();
  LevelTiles tiles_;
  EvalLevel level_{};
  bool bound_ = false;
};

// --- The thread path: any binding -------------------------------------------

struct TextureSampler {
  const Launch *launch;
  sm::PixelTerms operator()(unsigned px, unsigned py) const {
    const Launch &l = *launch;
    const emu::Texel m = emu::Fetch(*l.map.texture, l.map.view,
                                    sm::NodeCoordinate(px, l.spacing),
                                    sm::NodeCoordinate(py, l.spacing));
    sm::PixelTerms p;
    p.a = emu::Fetch(*l.image.texture, l.image.view, sm::Add(static_cast<float>(px), 0.5f),
                     sm::Add(static_cast<float>(py), 0.5f)).x;
    p.b = emu::Fetch(*l.reference.texture, l.reference.view,
                     sm::ReferenceCoordinate(m.x, l.spacing),
                     sm::ReferenceCoordinate(m.y, l.spacing)).x;
    p.w = sm::PixelWeight(m.x, m.y, l.limitX, l.limitY);
    return p;
  }
};

void RunBlockByThreads(const Launch &l, int block, float *sdata) {
  const unsigned bx = static_cast<unsigned>(block) % l.gridX;
  const unsigned by = static_cast<unsigned>(block) / l.gridX;
  const TextureSampler sample{&l};
  for (unsigned ty = 0; ty < sm::kBlockSide; ++ty) {
    for (unsigned tx = 0; tx < sm::kBlockSide; ++tx) {
      float sums[sm::kSums];
      sm::ThreadSums(sample, sm::ThreadBaseX(bx, tx), sm::ThreadBaseY(by, ty), sums);
      sm::StoreThreadSums(sdata, static_cast<int>(sm::kBlockSide * ty + tx), sums);
    }
  }
  sm::ReduceBlockSequential(sdata);
  float *out = l.result + sm::kSums * static_cast<size_t>(block);
  for (int k = 0; k < sm::kSums; ++k) out[k] = sdata[sm::kBlockThreads * k];
}

// --- The launch ---------------------------------------------------------------

// The stream runs one job at a time, so one launch record serves them all.
struct EmulatedEvalKernel {
  Launch launch;
  bool tilePath = false;
  TilePath tiles;
  std::vector<float> sdata;  // one block's shared array per slot

  static void RunTask(void *context, int task, int slot) {
    EmulatedEvalKernel &k = *static_cast<EmulatedEvalKernel *>(context);
    const Launch &l = k.launch;
    const int first = task * l.blocksPerTask;
    const int end = std::min(first + l.blocksPerTask, l.blocks);
    for (int block = first; block < end; ++block) {
      if (k.tilePath) {
        k.tiles.Run(l, block, slot);
      } else {
        k.RunThreads(block, slot);
      }
    }
  }

  void RunThreads(int block, int slot) {
    RunBlockByThreads(launch, block,
                      sdata.data() + static_cast<size_t>(slot) * sm::kSharedFloats);
  }
};

EmulatedEvalKernel &Kernel() {
  static EmulatedEvalKernel *kernel = new EmulatedEvalKernel;  // lives with the process
  return *kernel;
}

bool View(const devrt::Texture &texture, BoundTexture *bound) {
  bound->texture = &texture;
  return texture.array != nullptr && emu::ViewArray(texture.array, &bound->view);
}

}  // namespace

devrt::Status LaunchEvalKernel(devrt::Dim3 grid, devrt::Dim3 block, float *result,
                               float spacing, float limitX, float limitY, int resultBytes,
                               const devrt::Texture &mapTex, const devrt::Texture &imgTex,
                               const devrt::Texture &refTex) {
  (void)resultBytes;
  const devrt::Status status = emu::BeginLaunch("evalKernel", grid, block);
  if (status != devrt::kSuccess) return status;
  // The thread numbering, the pixel offsets and the strides are those of a
  // 16 x 16 block; another shape would sum the wrong pixels.
  if (block.x != sm::kBlockSide || block.y != sm::kBlockSide || block.z != 1) {
    return emu::FailLaunch(devrt::kErrorInvalidConfiguration);
  }
  EmulatedEvalKernel &k = Kernel();
  Launch &l = k.launch;
  l.result = result;
  l.spacing = spacing;
  l.limitX = limitX;
  l.limitY = limitY;
  // Layers of a deeper grid would write the same slots with the same sums.
  l.gridX = grid.x;
  l.gridY = grid.y;
  const size_t blocks = static_cast<size_t>(l.gridX) * l.gridY;
  if (!View(mapTex, &l.map) || !View(imgTex, &l.image) || !View(refTex, &l.reference) ||
      emu::FloatTexelComponents(l.map.view.desc) < 2) {
    return emu::FailLaunch(devrt::kErrorInvalidResourceHandle);
  }
  // Every block writes its six sums: the whole range must be device memory.
  if (blocks > static_cast<size_t>(INT32_MAX) / sm::kSums ||
      !emu::IsDeviceRange(result, blocks * sm::kSums * sizeof(float))) {
    return emu::FailLaunch(devrt::kErrorIllegalAddress);
  }
  l.blocks = static_cast<int>(blocks);
  const int slots = emu::Slots();
  // A block is a tile: the host evaluator's split of tiles over threads.
  const TileTasks split = SplitTiles(l.blocks, slots);
  l.blocksPerTask = split.tilesPerTask;
  k.tilePath = k.tiles.Fits(l);
  if (k.tilePath) {
    k.tiles.Prepare(l);
  } else {
    k.sdata.resize(static_cast<size_t>(slots) * sm::kSharedFloats);
  }
  emu::KernelJob job;
  job.run = &EmulatedEvalKernel::RunTask;
  job.context = &k;
  job.tasks = split.tasks;
  job.wakeWorkers = split.worthWorkers;
  emu::Enqueue(job);
  return devrt::kSuccess;
}

}  // namespace pairreg
