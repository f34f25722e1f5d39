// evaluator_bench.cpp -- throughput of the host evaluator in pixel evaluations per second, beside a plain scalar loop of the same arithmetic.
//
// Levels of 256^2, 1024^2 and 4096^2 pixels (spacing 64; the evaluator
// also at 64^2 and 128^2, where the cost of a sweep's hand-offs shows) with a structured
// moving image, a reference that is the same scene smoothly warped plus
// noise and a contrast change, and a smooth non-identity map.
// Run: build/bench/evaluator_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "host_evaluator.h"
#include "similarity_math.h"
#include "level_tiles.h"
#include "tile_sums.h"

namespace pairreg {
namespace {

namespace sm = simmath;

struct BenchLevel {
  std::vector<float> image, reference;
  std::vector<MeshNode> map;
  EvalLevel level{};
};

// Membranes (soft curved lines), vesicles (rings) and fine texture over a
// smooth background, values 0 .. 255.
float Scene(float x, float y, float size) {
  const float s = size / 256.0f;  // features scale with the level
  float v = 120.0f + 40.0f * std::sin(x / (37.0f * s)) * std::cos(y / (53.0f * s));
  const float membrane = std::sin((x + 20.0f * s * std::sin(y / (29.0f * s))) / (9.0f * s));
  v += 60.0f * std::exp(-8.0f * membrane * membrane);
  const float cx = std::fmod(x, 24.0f * s) - 12.0f * s;
  const float cy = std::fmod(y, 24.0f * s) - 12.0f * s;
  const float ring = std::sqrt(cx * cx + cy * cy) / (6.0f * s) - 1.0f;
  v -= 50.0f * std::exp(-12.0f * ring * ring);
  v += 10.0f * std::sin(1.7f * x + 0.3f * y) * std::sin(0.9f * y - 1.3f * x);
  return std::fmin(255.0f, std::fmax(0.0f, v));
}

std::unique_ptr<BenchLevel> MakeLevel(int size) {
  auto b = std::make_unique<BenchLevel>();
  const int cells = size / 64;
  const float fsize = static_cast<float>(size);
  b->image.resize(static_cast<size_t>(size) * size);
  b->reference.resize(b->image.size());
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 4.0f);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const size_t i = static_cast<size_t>(y) * size + x;
      b->image[i] = Scene(fx, fy, fsize) + noise(random);
      // The same scene seen through a smooth warp of up to ~20 px at 1024.
      const float wx = fx + 0.02f * fsize * std::sin(fy / fsize * 3.0f);
      const float wy = fy + 0.015f * fsize * std::cos(fx / fsize * 2.5f);
      b->reference[i] = 0.8f * Scene(wx, wy, fsize) + 20.0f + noise(random);
    }
  }
  b->map.resize(static_cast<size_t>(cells + 1) * (cells + 1));
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      const float t = static_cast<float>(i) / cells, u = static_cast<float>(j) / cells;
      b->map[static_cast<size_t>(j) * (cells + 1) + i] =
          MeshNode{i + 0.3f * std::sin(u * 3.0f), j + 0.25f * std::cos(t * 2.5f)};
    }
  }
  EvalLevel &l = b->level;
  l.mapLevel = 6;  // the finest map level of a size x size pair
  l.imageLevel = 0;
  l.width = l.height = l.refWidth = l.refHeight = size;
  l.image = b->image.data();
  l.reference = b->reference.data();
  l.nodesX = l.nodesY = cells + 1;
  l.tilesX = l.tilesY = size / 32;
  l.spacing = 64.0f;
  l.limitX = l.limitY = static_cast<float>(cells);
  return b;
}

const BenchLevel &Level(int size) {
  static std::map<int, std::unique_ptr<BenchLevel>> levels;
  std::unique_ptr<BenchLevel> &slot = levels[size];
  if (!slot) slot = MakeLevel(size);
  return *slot;
}

void SetRate(benchmark::State &state, int size) {
  state.counters["pixels/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * size * size,
      benchmark::Counter::kIsRate);
}

// Start and Wait of a whole level, as the search runs a sweep.
void BM_HostEvaluator(benchmark::State &state) {
  const int size = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const BenchLevel &b = Level(size);
  HostEvaluator evaluator(threads);
  SimilarityEvaluator &e = evaluator;
  std::vector<float> sums(6 * b.level.tilesX * b.level.tilesY);
  e.BeginLevel(b.level);
  for (auto _ : state) {
    e.Start(b.map.data(), 0);
    e.Wait(sums.data());
    benchmark::DoNotOptimize(sums.data());
  }
  e.EndLevel();
  SetRate(state, size);
}

// One thread through one tile function, no pool.
void TileLoop(benchmark::State &state, TileSumsFunction tileSums) {
  const int size = static_cast<int>(state.range(0));
  const BenchLevel &b = Level(size);
  LevelTiles tiles;
  tiles.Bind(b.level, 1);
  tiles.SetMap(b.map.data());
  std::vector<float> sums(6 * b.level.tilesX * b.level.tilesY);
  for (auto _ : state) {
    tiles.ComputeAll(tileSums, sums.data());
    benchmark::DoNotOptimize(sums.data());
  }
  SetRate(state, size);
}

void BM_TileSumsAvx2(benchmark::State &state) {
  if (!HasAvx2Fma()) {
    state.SkipWithError("no AVX2 and FMA on this CPU");
    return;
  }
  TileLoop(state, TileSumsAvx2);
}

void BM_TileSumsPortable(benchmark::State &state) { TileLoop(state, TileSumsPortable); }

// The plain scalar loop: every pixel sampled from scratch (division, taps,
// three fetches), the threads' sums and the block reduction, one thread.
void BM_ScalarLoop(benchmark::State &state) {
  const int size = static_cast<int>(state.range(0));
  const BenchLevel &b = Level(size);
  const EvalLevel &l = b.level;
  sm::LevelTexels tex;
  tex.mapX = {&b.map[0].x, 2, l.nodesX, l.nodesY};
  tex.mapY = {&b.map[0].y, 2, l.nodesX, l.nodesY};
  tex.image = {l.image, 1, l.width, l.height};
  tex.reference = {l.reference, 1, l.refWidth, l.refHeight};
  auto sample = [&](unsigned px, unsigned py) {
    return sm::SamplePixel(tex, px, py, l.spacing, l.limitX, l.limitY);
  };
  std::vector<float> sdata(sm::kSharedFloats);
  std::vector<float> sums(6 * l.tilesX * l.tilesY);
  for (auto _ : state) {
    for (int by = 0; by < l.tilesY; ++by) {
      for (int bx = 0; bx < l.tilesX; ++bx) {
        for (int t = 0; t < sm::kBlockThreads; ++t) {
          float thread[sm::kSums];
          sm::ThreadSums(sample, sm::ThreadBaseX(bx, t % 16),
                         sm::ThreadBaseY(by, t / 16), thread);
          sm::StoreThreadSums(sdata.data(), t, thread);
        }
        sm::ReduceBlockSequential(sdata.data());
        for (int k = 0; k < sm::kSums; ++k)
          sums[6 * (by * l.tilesX + bx) + k] = sdata[sm::kBlockThreads * k];
      }
    }
    benchmark::DoNotOptimize(sums.data());
  }
  SetRate(state, size);
}

BENCHMARK(BM_HostEvaluator)
    ->ArgNames({"size", "threads"})
    ->ArgsProduct({{64, 128, 256, 1024, 4096}, {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileSumsAvx2)->ArgName("size")->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileSumsPortable)->ArgName("size")->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarLoop)->ArgName("size")->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pairreg

BENCHMARK_MAIN();
