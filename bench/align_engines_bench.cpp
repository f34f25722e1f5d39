// align_engines_bench.cpp -- whole pairs through GPUAlign on the emulated device beside CPUAlign, to show what the device layer costs.
//
// Both aligners run the same search with the same tile code; GPUAlign adds
// the device operations (uploads, launches, read-backs, the untimed launch
// of each level's first sweep). Demo pairs of 1024^2 and 2048^2 pixels.
// Run: build/bench/align_engines_bench --benchmark_repetitions=3
//        --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <pairreg/demopair.h>
#include <pairreg/hostalign.h>
#include <pairreg/meshalign.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using Aligner = float (*)(int, int, const unsigned char *, const unsigned char *, int, int,
                          const unsigned char *, const unsigned char *, int, int, int, int, int,
                          const MapElement *, MapUpdateCallback, void *);

struct BenchPair {
  DemoPair pair{};
  MapElement *map = nullptr;
  int level = 0, width = 0, height = 0;
  ~BenchPair() {
    FreeDemoPair(&pair);
    std::free(map);
  }
};

const BenchPair &PairOf(int size) {
  static std::map<int, std::unique_ptr<BenchPair>> pairs;
  std::unique_ptr<BenchPair> &p = pairs[size];
  if (!p) {
    p = std::make_unique<BenchPair>();
    char error[4096];
    if (!MakeDemoPair(size, 7, 20.0, &p->pair, error)) throw std::runtime_error(error);
    p->map = DemoIdentityMap(size, &p->level, &p->width, &p->height);
  }
  return *p;
}

void NoMap(void *, MapElement *, int, int, int, int, int) {}

void AlignPairs(benchmark::State &state, Aligner aligner) {
  const int size = static_cast<int>(state.range(0));
  const BenchPair &p = PairOf(size);
  for (auto _ : state) {
    srand48(1);
    benchmark::DoNotOptimize(aligner(size, size, p.pair.image, nullptr, size, size,
                                     p.pair.reference, nullptr, p.level, p.width, p.height, 0, 0,
                                     p.map, NoMap, nullptr));
  }
}

void BM_CPUAlign(benchmark::State &state) { AlignPairs(state, &CPUAlign); }
void BM_GPUAlignEmulated(benchmark::State &state) { AlignPairs(state, &GPUAlign); }

BENCHMARK(BM_CPUAlign)->ArgName("size")->Arg(1024)->Arg(2048)->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_GPUAlignEmulated)->ArgName("size")->Arg(1024)->Arg(2048)->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
