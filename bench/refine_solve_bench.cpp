// refine_solve_bench.cpp -- time of one Gauss-Newton step's solve in the mesh refinement against the node count, 17^2 to 257^2 nodes, on one thread and on a pool of one worker beside the caller.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bending_terms.h"
#include "mesh_system.h"
#include "worker_pool.h"

namespace {

// A system shaped as the refinement's: each cell couples its four corners
// as its pixels' gradients would, the bending terms weakly everything within reach.
void Fill(int nodes, pairreg::MeshSystem *system) {
  for (int j = 0; j + 1 < nodes; ++j)
    for (int i = 0; i + 1 < nodes; ++i) {
      const int corners[4] = {j * nodes + i, j * nodes + i + 1, (j + 1) * nodes + i,
                              (j + 1) * nodes + i + 1};
      for (int a = 0; a < 4; ++a)
        for (int b = a; b < 4; ++b) {
          const double v = a == b ? 1.0 : 0.25;
          system->Add(2 * corners[a], 2 * corners[b], v);
          system->Add(2 * corners[a] + 1, 2 * corners[b] + 1, v);
          system->Add(2 * corners[a], 2 * corners[b] + 1, 0.1 * v);
        }
    }
  for (const pairreg::Term &term : pairreg::BendingTerms(nodes, nodes))
    for (int a = 0; a < term.count; ++a)
      for (int b = 0; b <= a; ++b)
        for (int c = 0; c < 2; ++c)
          system->Add(2 * term.node[a] + c, 2 * term.node[b] + c, 0.03 * term.c[a] * term.c[b]);
}

void BM_RefineStepSolve(benchmark::State &state) {
  const int nodes = static_cast<int>(state.range(0));
  const int workers = static_cast<int>(state.range(1));
  pairreg::WorkerPool pool(std::max(1, workers));
  pairreg::MeshSystem system(nodes, nodes);
  Fill(nodes, &system);
  const std::vector<double> rhs(system.Unknowns(), 1.0);
  for (auto _ : state) {
    std::vector<double> x = rhs;
    if (!system.Solve(&x, workers > 0 ? &pool : nullptr)) state.SkipWithError("not positive definite");
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["nodes"] = static_cast<double>(nodes) * nodes;
}

BENCHMARK(BM_RefineStepSolve)
    ->ArgsProduct({{17, 33, 65, 129, 257}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
