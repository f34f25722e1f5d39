// masked_search_bench.cpp -- what aux masks cost the mesh search, and what padding saves.
//
// The search down to map level 7 (the refined search's last level) on a
// demo pair, through the host evaluator on every core:
//  - BM_FullPair/size:2048/masks:0 and masks:1: a 2048^2 pair without masks
//    and with masks of 255 everywhere (same maps; the masked path's cost);
//  - BM_ImageInCanvas: a 1000 x 700 image and reference at the origin of
//    1024^2 canvases with masks that mark the padding, beside
//    BM_FullPair/size:1024/masks:0, the whole canvas unmasked.
// Run: build/bench/masked_search_bench --benchmark_repetitions=3
//        --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <pairreg/demopair.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host_evaluator.h"
#include "mesh_alignment.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct BenchPair {
  int side = 0;
  Bytes image, reference;
  std::vector<MapElement> map;
  int level = 0, nodes = 0;
};

const BenchPair &PairOf(int side) {
  static std::map<int, std::unique_ptr<BenchPair>> pairs;
  std::unique_ptr<BenchPair> &p = pairs[side];
  if (!p) {
    p = std::make_unique<BenchPair>();
    DemoPair pair{};
    char error[4096];
    if (!MakeDemoPairOfKind(side, 7, 20.0, DEMO_PAIR_SECTIONS, &pair, error)) {
      throw std::runtime_error(error);
    }
    const size_t pixels = static_cast<size_t>(side) * side;
    p->side = side;
    p->image.assign(pair.image, pair.image + pixels);
    p->reference.assign(pair.reference, pair.reference + pixels);
    FreeDemoPair(&pair);
    int width = 0, height = 0;
    MapElement *map = DemoIdentityMap(side, &p->level, &width, &height);
    p->map.assign(map, map + width * height);
    std::free(map);
    p->nodes = width;
  }
  return *p;
}

// A mask of the canvas: [0, w) x [0, h) usable, the rest padding.
Bytes CanvasMask(int side, int w, int h) {
  Bytes mask(static_cast<size_t>(side) * side, 0);
  for (int y = 0; y < h; ++y) std::memset(&mask[static_cast<size_t>(y) * side], 255, w);
  return mask;
}

void NoMap(void *, MapElement *, int, int, int, int, int) {}

void Search(benchmark::State &state, const BenchPair &p, const unsigned char *imageMask,
            const unsigned char *referenceMask) {
  pairreg::SearchOptions options;
  options.finestLevel = 7;
  options.auxMasks = imageMask != nullptr || referenceMask != nullptr;
  pairreg::HostEvaluator evaluator;
  for (auto _ : state) {
    srand48(1);
    benchmark::DoNotOptimize(pairreg::RunMeshAlignment(
        p.side, p.side, p.image.data(), imageMask, p.side, p.side, p.reference.data(),
        referenceMask, p.level, p.nodes, p.nodes, 0, 0, p.map.data(), NoMap, nullptr,
        evaluator, options));
  }
}

void BM_FullPair(benchmark::State &state) {
  const BenchPair &p = PairOf(static_cast<int>(state.range(0)));
  const Bytes full = CanvasMask(p.side, p.side, p.side);
  const unsigned char *mask = state.range(1) != 0 ? full.data() : nullptr;
  Search(state, p, mask, mask);
}

void BM_ImageInCanvas(benchmark::State &state) {
  const int side = 1024, w = 1000, h = 700;
  BenchPair p = PairOf(side);
  const Bytes mask = CanvasMask(side, w, h);
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == 0) p.image[i] = p.reference[i] = 0;
  }
  Search(state, p, mask.data(), mask.data());
}

BENCHMARK(BM_FullPair)->ArgNames({"size", "masks"})->Args({2048, 0})->Args({2048, 1})
    ->Args({1024, 0})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ImageInCanvas)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
