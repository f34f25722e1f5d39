// stack_solve_bench.cpp -- the stack solve's time on long synthetic stacks: stack_solve_bench [SECTIONS [NODES]], 1000 sections of 33 x 33 nodes by default, k = 2.
//
// A plain program, so that /usr/bin/time -v reports the peak memory of one
// solve: the correspondences (every node of a matched into b) are made
// block by block as the solve asks for them, and the sink keeps only
// figures, so memory is the solve's own.
#include <pairreg/stacksolve.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "synthetic_stack.h"

int main(int argc, char **argv) {
  pairreg::SyntheticOptions options;
  options.sections = argc > 1 ? std::atoi(argv[1]) : 1000;
  options.nodesX = options.nodesY = argc > 2 ? std::atoi(argv[2]) : 33;
  options.pairNoise = 0.1;
  const pairreg::SyntheticTruth truth(options);
  long correspondences = 0;
  const auto source = [&](int z0, int z1, std::vector<pairreg::StackCorrespondence> *out) {
    truth.AppendMatches(z0, z1, out);
    correspondences += static_cast<long>(out->size());
  };
  double worstRms = 0, largest = 0, squares = 0;
  int solved = 0;
  const auto sink = [&](pairreg::SolvedSection &&section) {
    if (section.status != pairreg::SectionStatus::kSolved) return;
    ++solved;
    worstRms = std::max(worstRms, section.rms);
    largest = std::max(largest, section.largest);
    squares += section.rms * section.rms;
  };
  const auto start = std::chrono::steady_clock::now();
  const std::string error =
      pairreg::SolveStack(truth.Sections(), pairreg::StackSolveSettings(), source, sink);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!error.empty()) {
    std::fprintf(stderr, "stack_solve_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d sections of %d x %d nodes, k = 2: %.2f s (correspondences made and solved, "
              "%ld handed over with the blocks' overlap)\n",
              options.sections, options.nodesX, options.nodesY, seconds, correspondences);
  std::printf("solved %d; residual RMS %.3f px over all, worst section %.3f px, largest %.3f px\n",
              solved, std::sqrt(squares / std::max(solved, 1)), worstRms, largest);
  return 0;
}
