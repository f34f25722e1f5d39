// refine_mesh_bench.cpp -- time of RefineMesh on a generated sections pair from the identity, 512 to 2048 pixels, on one and two threads.
#include <benchmark/benchmark.h>

#include <pairreg/demopair.h>

#include "mesh_refinement.h"
#include "refinement_images.h"

namespace {

// Builds an identity mesh, whose nodes sit at their own pixel positions row by row, and times
// RefineMesh starting from it. The pair is generated and smoothed once, before the timed loop. The
// benchmark's arguments are the image side and the thread count.
pairreg::PixelMesh IdentityMesh(int side) {
  pairreg::PixelMesh mesh;
  mesh.nodesX = mesh.nodesY = side / mesh.spacing + 1;
  for (int j = 0; j < mesh.nodesY; ++j)
    for (int i = 0; i < mesh.nodesX; ++i) {
      mesh.x.push_back(i * mesh.spacing);
      mesh.y.push_back(j * mesh.spacing);
    }
  return mesh;
}

void BM_RefineMesh(benchmark::State &state) {
  const int side = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  DemoPair pair{};
  char error[4096];
  if (!MakeDemoPairOfKind(side, 3, 6.0, DEMO_PAIR_SECTIONS, &pair, error)) {
    state.SkipWithError(error);
    return;
  }
  const pairreg::RefinementImages images =
      pairreg::SmoothedPair(pair.image, nullptr, pair.reference, nullptr, side, 1.0f);
  const pairreg::PixelMesh start = IdentityMesh(side);
  for (auto _ : state) {
    // RefineMesh updates the mesh through the pointer, so each iteration needs a fresh copy;
    // reusing it would time refinement from an already refined result.
    pairreg::PixelMesh mesh = start;
    pairreg::RefineMesh(images, pairreg::RefinementSettings(), threads, start, &mesh);
    benchmark::DoNotOptimize(mesh.x.data());
  }
  FreeDemoPair(&pair);
}

BENCHMARK(BM_RefineMesh)
    ->Args({512, 1})->Args({1024, 1})->Args({1024, 2})->Args({2048, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
