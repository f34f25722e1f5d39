// polyfit_eigen_test.cpp -- Polyfit's fitted values against Eigen's SVD least-squares solve on random and rank-deficient problems.
#include <gtest/gtest.h>

#include <pairreg/polyfit.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "fit_data.h"

namespace {

using polyfit_test::Coeffs;
using polyfit_test::Correspondences;
using polyfit_test::Evaluate;

// The terms 1, x, y, xy, x^2, y^2 of every point, in the caller's units.
Eigen::MatrixXd DesignMatrix(const Correspondences &p, int nTerms) {
  Eigen::MatrixXd A(p.size(), nTerms);
  for (int i = 0; i < p.size(); ++i) {
    const double x = p.srcX[i], y = p.srcY[i];
    // Same order as in Evaluate, so column k belongs to coefficient k, and a fit of nTerms terms
    // uses the first nTerms columns.
    const double terms[6] = {1, x, y, x * y, x * x, y * y};
    for (int k = 0; k < nTerms; ++k) A(i, k) = terms[k];
  }
  return A;
}

// Largest |Polyfit's fitted value - Eigen's| over the points, relative to
// the largest fitted value, for one target.
double FittedValueError(const Correspondences &p, int nTerms, const Coeffs &coeffs,
                        const std::vector<double> &target) {
  const Eigen::MatrixXd A = DesignMatrix(p, nTerms);
  // Thin factors are all that solve needs. On a rank-deficient A many coefficient vectors fit
  // equally well, but their fitted values A * c agree, so the comparison is made on those and not
  // on the coefficients.
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(A, Eigen::ComputeThinU | Eigen::ComputeThinV);
  // Must come before solve, which treats singular values below this fraction of the largest as
  // zero.
  svd.setThreshold(1e-11);  // the fit's own relative cut-off
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(target.data(), p.size());
  const Eigen::VectorXd reference = A * svd.solve(b);
  // The floor keeps the division below defined when every reference value is zero.
  const double size = std::max(reference.cwiseAbs().maxCoeff(), 1e-300);
  double worst = 0.0;
  for (int i = 0; i < p.size(); ++i) {
    // Evaluate sums all six terms whatever nTerms is, so a nonzero coefficient left past nTerms
    // counts as error too.
    worst = std::max(worst, std::fabs(Evaluate(coeffs, p.srcX[i], p.srcY[i]) - reference(i)));
  }
  return worst / size;
}

void ExpectAgreesWithEigen(const Correspondences &p, int nTerms) {
  // Left uninitialised: the comparison relies on Polyfit writing all six elements of both arrays.
  Coeffs x, y;
  Polyfit(x.data(), y.data(), p.srcX.data(), p.srcY.data(), p.dstX.data(), p.dstY.data(),
          p.size(), nTerms);
  EXPECT_LE(FittedValueError(p, nTerms, x, p.dstX), 1e-9) << "X";
  EXPECT_LE(FittedValueError(p, nTerms, y, p.dstY), 1e-9) << "Y";
}

// Targets: a random quadratic in the source plus noise, so that the fit has
// a residual to minimise.
void AddRandomTargets(Correspondences &p, std::mt19937_64 &random) {
  std::uniform_real_distribution<double> coefficient(-2.0, 2.0), noise(-1.0, 1.0);
  Coeffs mapX, mapY;
  for (int k = 0; k < 6; ++k) {
    // Second-order terms are scaled down so that they don't swamp the linear ones: at x = 100, a
    // coefficient of 2 gives 200 for x and, divided by 100, also 200 for x^2.
    mapX[k] = coefficient(random) / (k >= 3 ? 100 : 1);
    mapY[k] = coefficient(random) / (k >= 3 ? 100 : 1);
  }
  // size() counts srcX, so the sources must be complete and the targets still empty on entry.
  for (int i = 0; i < p.size(); ++i) {
    p.dstX.push_back(Evaluate(mapX, p.srcX[i], p.srcY[i]) + noise(random));
    p.dstY.push_back(Evaluate(mapY, p.srcX[i], p.srcY[i]) + noise(random));
  }
}

TEST(PolyfitVersusEigen, RandomWellConditionedProblems) {
  struct Range { const char *name; double low, high; };
  const Range ranges[] = {{"pixels 0 .. 512", 0, 512}, {"within 0 .. 1", 0, 1},
                          {"negative", -300, -1}, {"around 0", -50, 50}};
  // One fixed-seed generator runs through all cases, so adding or reordering a case changes the
  // data of those after it.
  std::mt19937_64 random(99);
  for (const Range &range : ranges) {
    std::uniform_real_distribution<double> coordinate(range.low, range.high);
    for (int nTerms = 1; nTerms <= 6; ++nTerms) {
      // nTerms + 1 is the smallest count that leaves a residual, such as 7 points for 6 terms.
      for (int nPoints : {nTerms + 1, 10, 100, 1000}) {
        SCOPED_TRACE(std::string(range.name) + ", nTerms " + std::to_string(nTerms) +
                     ", nPoints " + std::to_string(nPoints));
        Correspondences p;
        for (int i = 0; i < nPoints; ++i) {
          p.srcX.push_back(coordinate(random));
          p.srcY.push_back(coordinate(random));
        }
        AddRandomTargets(p, random);
        ExpectAgreesWithEigen(p, nTerms);
      }
    }
  }
}

TEST(PolyfitVersusEigen, RankDeficientProblems) {
  std::mt19937_64 random(4);
  std::uniform_int_distribution<int> integer(0, 200);
  struct Case { const char *name; std::function<void(Correspondences &)> points; };
  const Case cases[] = {
      {"on the line y = 2x + 3",
       [&](Correspondences &p) {
         for (int i = 0; i < 40; ++i) {
           const double x = integer(random);
           p.srcX.push_back(x);
           // Makes the y column 3 * 1 + 2 * x, so the rank falls short from three terms on.
           p.srcY.push_back(2 * x + 3);
         }
       }},
      {"on the line x = 5",
       [&](Correspondences &p) {
         for (int i = 0; i < 40; ++i) {
           // A constant x repeats the column of ones five times over, so two terms already have
           // rank 1.
           p.srcX.push_back(5);
           p.srcY.push_back(integer(random));
         }
       }},
      {"three points repeated",
       [&](Correspondences &p) {
         const double xs[3] = {10, 150, 90}, ys[3] = {20, 60, 180};
         for (int i = 0; i < 30; ++i) {
           // Ten copies of each point carry different noise, so the fit must average them; the
           // rank is at most 3.
           p.srcX.push_back(xs[i % 3]);
           p.srcY.push_back(ys[i % 3]);
         }
       }},
      {"two points",
       [&](Correspondences &p) {
         // Fewer points than terms from three terms on.
         p.srcX = {12, 140};
         p.srcY = {33, 7};
       }},
      {"four points",
       [&](Correspondences &p) {
         p.srcX = {12, 140, 60, 99};
         p.srcY = {33, 7, 180, 120};
       }},
  };
  for (const Case &c : cases) {
    // Starts at 2 because the column of ones alone can't be rank-deficient.
    for (int nTerms = 2; nTerms <= 6; ++nTerms) {
      SCOPED_TRACE(std::string(c.name) + ", nTerms " + std::to_string(nTerms));
      Correspondences p;
      // Sources first, then targets computed from them; the line cases draw fresh points for every
      // nTerms.
      c.points(p);
      AddRandomTargets(p, random);
      ExpectAgreesWithEigen(p, nTerms);
    }
  }
}

}  // namespace
