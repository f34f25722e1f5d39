// host_evaluator.cpp -- the host evaluator: level buffers, the trial map's planes and the tiles spread over the worker pool.
#include "host_evaluator.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "fatal.h"
#include "similarity_math.h"
#include "level_tiles.h"
#include "tile_sums.h"
#include "worker_pool.h"

namespace pairreg {

// Evaluates the tiles of one level at a time on a worker pool. BeginLevel binds the images and
// sizes the sums, Start sets the trial map and launches the tasks, and Wait joins them and copies
// the sums out. The running flag ties these together: whatever replaces data the tasks use calls
// Finish first.
struct HostEvaluator::State {
  explicit State(int threads)
      : threads(threads),
        callerHelps(threads > 1),
        pool(callerHelps ? threads - 1 : 1) {}

  const int threads;
  // With two or more threads the caller is one of them, in Wait; alone it
  // only waits, so that its own work still overlaps the evaluation.
  const bool callerHelps;
  // Declared after callerHelps, which its size depends on, and before tiles and sums, so it is
  // destroyed after them; the evaluator's destructor must therefore finish a running evaluation
  // first.
  WorkerPool pool;
  const TileSumsFunction tileSums = FastestTileSums();

  LevelTiles tiles;
  bool levelBound = false;
  bool running = false;
  std::vector<float> sums;  // six per tile
  int tilesPerTask = 1;
  int tasks = 0;
  bool worthWorkers = false;

  // Tasks cover disjoint tile ranges, so they write to sums without a lock. The last may be short:
  // with 10 tiles and 4 per task, task 2 takes tiles 8 and 9.
  static void RunTask(void *context, int task, int slot) {
    State &s = *static_cast<State *>(context);
    const int first = task * s.tilesPerTask;
    const int end = std::min(first + s.tilesPerTask, s.tiles.Tiles());
    for (int b = first; b < end; ++b) {
      s.tiles.Compute(s.tileSums, b, slot,
                      s.sums.data() + kTileSums * static_cast<size_t>(b));
    }
  }

  // Does nothing when no evaluation is running, so callers need not check.
  void Finish() {
    if (!running) return;
    pool.Wait(callerHelps);
    running = false;
  }
};

HostEvaluator::HostEvaluator(int threads)
    : state_(new State(ComputingThreads(threads))) {}

HostEvaluator::~HostEvaluator() { state_->Finish(); }

void HostEvaluator::BeginLevel(const EvalLevel &level) {
  State &s = *state_;
  // Running tasks use the buffers that Bind and assign replace below.
  s.Finish();
  if (level.tilesX < 1 || level.tilesY < 1 ||
      level.width != level.tilesX * simmath::kTileSide ||
      level.height != level.tilesY * simmath::kTileSide ||
      level.nodesX < 1 || level.nodesY < 1 || level.refWidth < 1 ||
      level.refHeight < 1 ||
      // Texel indices are ints: both images must count at most INT_MAX.
      static_cast<long long>(level.width) * level.height > INT_MAX ||
      static_cast<long long>(level.refWidth) * level.refHeight > INT_MAX ||
      static_cast<long long>(level.tilesX) * level.tilesY >
          INT_MAX / kTileSums) {
    Error("HostEvaluator: a level of %d x %d pixels, %d x %d tiles and a "
          "%d x %d reference cannot be evaluated\n",
          level.width, level.height, level.tilesX, level.tilesY,
          level.refWidth, level.refHeight);
  }
  s.tiles.Bind(level, s.pool.Slots());
  s.sums.assign(static_cast<size_t>(s.tiles.Tiles()) * kTileSums, 0.0f);
  const TileTasks split = SplitTiles(s.tiles.Tiles(), s.threads);
  s.tilesPerTask = split.tilesPerTask;
  s.tasks = split.tasks;
  s.worthWorkers = split.worthWorkers;
  s.levelBound = true;
}

// Once the tasks have ended, Start is refused until the next BeginLevel.
void HostEvaluator::EndLevel() {
  State &s = *state_;
  s.Finish();
  s.levelBound = false;
}

void HostEvaluator::Start(const MeshNode *trialMap, int /*sweep*/) {
  State &s = *state_;
  s.Finish();
  if (!s.levelBound) Error("HostEvaluator: Start before BeginLevel\n");
  s.tiles.SetMap(trialMap);
  // With one thread the last argument is true whatever the split says, because the caller takes no
  // tasks in Wait.
  s.pool.Launch(&State::RunTask, &s, s.tasks,
                !s.callerHelps || s.worthWorkers);
  s.running = true;
}

void HostEvaluator::Wait(float *tileSums) {
  State &s = *state_;
  // Tested before Finish clears the flag, so a second Wait for the same Start ends here too.
  if (!s.running) Error("HostEvaluator: Wait without Start\n");
  s.Finish();
  std::memcpy(tileSums, s.sums.data(), s.sums.size() * sizeof(float));
}

}  // namespace pairreg
