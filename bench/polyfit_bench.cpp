// polyfit_bench.cpp -- time of a six-term Polyfit on 10^3 .. 10^6 points beside Eigen's least-squares solves of the same problem.
#include <benchmark/benchmark.h>

#include <pairreg/polyfit.h>

#include <Eigen/Dense>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Fits the same noisy mapping with Polyfit and with two Eigen decompositions, which share one
// templated benchmark. The points are generated before the timed loop. Polyfit receives raw
// coordinates, so the Eigen side rebuilds its design matrix inside the loop, while its targets are
// laid out beforehand. All cases use the same point counts and report points per second.
constexpr int kTerms = 6;

// Pixel-like source positions and targets on a gently curved mapping plus noise.
struct Problem {
  std::vector<double> srcX, srcY, dstX, dstY;
  explicit Problem(int nPoints) {
    // The fixed seed gives every solver identical points at a given count.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> coordinate(0.0, 4096.0), noise(-0.5, 0.5);
    for (int i = 0; i < nPoints; ++i) {
      const double x = coordinate(random), y = coordinate(random);
      srcX.push_back(x);
      srcY.push_back(y);
      // At x = y = 4096 the 1e-6 cross term adds about 16.8, well above the noise of at most 0.5.
      dstX.push_back(3 + 1.01 * x - 0.02 * y + 1e-6 * x * y + noise(random));
      dstY.push_back(-7 + 0.01 * x + 0.99 * y - 2e-6 * y * y + noise(random));
    }
  }
  int size() const { return static_cast<int>(srcX.size()); }
};

void BM_Polyfit(benchmark::State &state) {
  const Problem p(static_cast<int>(state.range(0)));
  double xCoeffs[6], yCoeffs[6];
  for (auto _ : state) {
    Polyfit(xCoeffs, yCoeffs, p.srcX.data(), p.srcY.data(), p.dstX.data(), p.dstY.data(),
            p.size(), kTerms);
    benchmark::DoNotOptimize(xCoeffs);
    benchmark::DoNotOptimize(yCoeffs);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same fit with Eigen: the design matrix in the same scaled terms, both
// targets solved from one factorisation.
Eigen::MatrixXd ScaledDesign(const Problem &p) {
  // Dividing by the largest coordinate keeps each column within 0 .. 1, where a raw square would
  // reach about 1.7e7 beside the constant 1. Starting at 1.0 rules out division by zero. The
  // solved coefficients belong to the scaled terms: the one for x is s times the pixel-unit value.
  double s = 1.0;
  for (int i = 0; i < p.size(); ++i) s = std::max({s, p.srcX[i], p.srcY[i]});
  Eigen::MatrixXd A(p.size(), kTerms);
  for (int i = 0; i < p.size(); ++i) {
    const double x = p.srcX[i], y = p.srcY[i];
    A.row(i) << 1.0, x / s, y / s, x * y / (s * s), x * x / (s * s), y * y / (s * s);
  }
  return A;
}

Eigen::MatrixXd Targets(const Problem &p) {
  Eigen::MatrixXd B(p.size(), 2);
  for (int i = 0; i < p.size(); ++i) B.row(i) << p.dstX[i], p.dstY[i];
  return B;
}

template <typename Solver>
void BM_Eigen(benchmark::State &state) {
  const Problem p(static_cast<int>(state.range(0)));
  const Eigen::MatrixXd B = Targets(p);
  for (auto _ : state) {
    const Eigen::MatrixXd A = ScaledDesign(p);
    Solver solver;
    solver.compute(A);
    Eigen::MatrixXd coeffs = solver.solve(B);
    benchmark::DoNotOptimize(coeffs.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

using EigenBdcSvd = Eigen::BDCSVD<Eigen::MatrixXd>;
// Lets BM_Eigen call compute(A) with one argument, as for the QR. solve needs U and V, and the
// thin U is n x 6 rather than n x n, which would be unaffordable at a million points.
struct EigenBdcSvdThin : EigenBdcSvd {
  EigenBdcSvdThin() : EigenBdcSvd() {}
  void compute(const Eigen::MatrixXd &A) { EigenBdcSvd::compute(A, Eigen::ComputeThinU | Eigen::ComputeThinV); }
};
using EigenColPivQr = Eigen::ColPivHouseholderQR<Eigen::MatrixXd>;

void PointCounts(benchmark::internal::Benchmark *b) {
  b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Polyfit)->Apply(PointCounts);
BENCHMARK_TEMPLATE(BM_Eigen, EigenBdcSvdThin)->Apply(PointCounts);
BENCHMARK_TEMPLATE(BM_Eigen, EigenColPivQr)->Apply(PointCounts);

BENCHMARK_MAIN();
