// polyfit_examples_test.cpp -- Polyfit on the documented examples: exact mappings, the mean, scaling, lines and too few points.
#include <gtest/gtest.h>

#include <pairreg/polyfit.h>

#include <cmath>
#include <vector>

#include "design_matrix.h"
#include "fit_data.h"

namespace {

using polyfit_test::Coeffs;
using polyfit_test::Correspondences;
using polyfit_test::Evaluate;
using polyfit_test::Fit;

Fit RunPolyfit(const Correspondences &p, int nTerms) {
  Fit fit;
  fit.x.fill(-99.0);
  fit.y.fill(-99.0);
  Polyfit(fit.x.data(), fit.y.data(), p.srcX.data(), p.srcY.data(), p.dstX.data(),
          p.dstY.data(), p.size(), nTerms);
  return fit;
}

// The points (x, y) mapped exactly by the two mappings.
Correspondences OnMapping(const std::vector<std::pair<double, double>> &points,
                          const Coeffs &mapX, const Coeffs &mapY) {
  Correspondences p;
  for (const auto &[x, y] : points) p.Add(x, y, Evaluate(mapX, x, y), Evaluate(mapY, x, y));
  return p;
}

struct ExactCase {
  const char *name;
  std::vector<std::pair<double, double>> points;
  int nTerms;
  Coeffs mapX, mapY;  // the mapping the targets lie on; zero beyond nTerms
  double tolerance;   // absolute, on each coefficient
};

// Targets that lie exactly on a mapping of nTerms terms give that mapping
// back, in the caller's units, with zeros after it.
TEST(Polyfit, ReproducesExactMappings) {
  const std::vector<std::pair<double, double>> square = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  const std::vector<std::pair<double, double>> spread = {
      {3, 7}, {120, 15}, {64, 200}, {250, 240}, {17, 130}, {190, 90}, {75, 60}, {230, 5}};
  const std::vector<std::pair<double, double>> unit = {
      {0.1, 0.2}, {0.9, 0.05}, {0.4, 0.8}, {0.75, 0.6}, {0.2, 0.95}, {0.55, 0.3}, {1.0, 1.0}};
  const std::vector<std::pair<double, double>> negative = {
      {-3, -7}, {-12, -1.5}, {-6.4, -20}, {-25, -24}, {-1.7, -13}, {-19, -9}, {-7.5, -0.6}};
  const ExactCase cases[] = {
      {"affine 2 + 3x - y on a square", square, 3, {2, 3, -1, 0, 0, 0}, {-1, 0.5, 4, 0, 0, 0}, 1e-12},
      {"constant", spread, 1, {42, 0, 0, 0, 0, 0}, {-5, 0, 0, 0, 0, 0}, 1e-12},
      {"x only", spread, 2, {1, 0.5, 0, 0, 0, 0}, {-2, 1.5, 0, 0, 0, 0}, 1e-12},
      {"bilinear", spread, 4, {1, 2, 3, 0.01, 0, 0}, {-4, 0.2, 1.1, -0.002, 0, 0}, 1e-11},
      {"quadratic, unscaled units", spread, 6,
       {1, 2, -3, 0.5, 0.25, -0.125}, {7, -0.75, 1.25, -0.01, 0.002, 0.03}, 1e-9},
      {"quadratic, coordinates within 0 .. 1", unit, 6,
       {1, 2, -3, 0.5, 0.25, -0.125}, {7, -0.75, 1.25, -0.01, 0.002, 0.03}, 1e-11},
      {"quadratic, negative coordinates", negative, 6,
       {1, 2, -3, 0.5, 0.25, -0.125}, {7, -0.75, 1.25, -0.01, 0.002, 0.03}, 1e-10},
      {"six points, quadratic", {spread.begin(), spread.begin() + 6}, 6,
       {1, 2, -3, 0.5, 0.25, -0.125}, {7, -0.75, 1.25, -0.01, 0.002, 0.03}, 1e-8},
  };
  for (const ExactCase &c : cases) {
    SCOPED_TRACE(c.name);
    const Fit fit = RunPolyfit(OnMapping(c.points, c.mapX, c.mapY), c.nTerms);
    for (int k = 0; k < 6; ++k) {
      if (k < c.nTerms) {
        EXPECT_NEAR(c.mapX[k], fit.x[k], c.tolerance) << "xCoeffs[" << k << "]";
        EXPECT_NEAR(c.mapY[k], fit.y[k], c.tolerance) << "yCoeffs[" << k << "]";
      } else {
        EXPECT_EQ(0.0, fit.x[k]) << "xCoeffs[" << k << "]";
        EXPECT_EQ(0.0, fit.y[k]) << "yCoeffs[" << k << "]";
      }
    }
  }
}

TEST(Polyfit, OneTermGivesTheMean) {
  Correspondences p;
  p.Add(0, 0, 1, -3);
  p.Add(500, 2, 2, 0);
  p.Add(7, 900, 3, 9);
  p.Add(-40, 1, 10, 4.5);
  const Fit fit = RunPolyfit(p, 1);
  EXPECT_NEAR(4.0, fit.x[0], 1e-14);
  EXPECT_NEAR(2.625, fit.y[0], 1e-14);
  for (int k = 1; k < 6; ++k) {
    EXPECT_EQ(0.0, fit.x[k]);
    EXPECT_EQ(0.0, fit.y[k]);
  }
}

TEST(PolyfitScaleFactor, LargestSignedCoordinateOrOne) {
  struct Case { const char *name; std::vector<double> x, y; double expected; };
  const double nan = std::nan("");
  const Case cases[] = {
      {"no points", {}, {}, 1.0},
      {"within 0 .. 1", {0.0, 0.5, 1.0}, {0.25, 0.75, 0.0}, 1.0},
      {"all negative, large magnitude", {-500, -3}, {-1000, -0.5}, 1.0},
      {"largest in x", {3, 250, 7}, {100, 2, 9}, 250.0},
      {"largest in y", {3, 25, 7}, {100, 2, 900}, 900.0},
      {"NaN is passed over", {nan, 4}, {2, nan}, 4.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, polyfit::ScaleFactor(c.x.data(), c.y.data(), static_cast<int>(c.x.size())));
  }
}

// All points on x = 5: the x column repeats the constant one, its direction
// is dropped, and what remains is the least-squares line of the targets
// over y.
TEST(Polyfit, PointsOnAVerticalLineFitAlongIt) {
  Correspondences p;
  const double ys[] = {0, 1, 2, 4, 7, 8};
  const double noiseX[] = {0.3, -0.1, 0.2, -0.4, 0.1, -0.1};
  for (int i = 0; i < 6; ++i) p.Add(5, ys[i], 1 + 2 * ys[i] + noiseX[i], 3 - ys[i] - noiseX[i]);
  const Fit fit = RunPolyfit(p, 3);
  // Simple regression of the targets on y.
  double my = 0, mX = 0, mY = 0;
  for (int i = 0; i < 6; ++i) { my += ys[i] / 6; mX += p.dstX[i] / 6; mY += p.dstY[i] / 6; }
  double syy = 0, syX = 0, syY = 0;
  for (int i = 0; i < 6; ++i) {
    syy += (ys[i] - my) * (ys[i] - my);
    syX += (ys[i] - my) * (p.dstX[i] - mX);
    syY += (ys[i] - my) * (p.dstY[i] - mY);
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(std::isfinite(fit.x[k])) << k;
    EXPECT_TRUE(std::isfinite(fit.y[k])) << k;
  }
  for (double y : {-3.0, 0.0, 2.5, 8.0, 20.0}) {
    SCOPED_TRACE(y);
    EXPECT_NEAR(mX + syX / syy * (y - my), Evaluate(fit.x, 5, y), 1e-11);
    EXPECT_NEAR(mY + syY / syy * (y - my), Evaluate(fit.y, 5, y), 1e-11);
  }
  // Minimum norm in the scaled terms (1, x/s, y/s), s = 8: no component
  // along the dropped direction (5/s, -1, 0), so c0 * 5/s = c1 * s.
  const double s = 8.0;
  EXPECT_NEAR(fit.x[0] * 5 / s, fit.x[1] * s, 1e-11);
  EXPECT_NEAR(fit.y[0] * 5 / s, fit.y[1] * s, 1e-11);
}

// Two points, three terms: of all exact fits the one of least norm in the
// scaled terms, c = A^T (A A^T)^-1 b.
TEST(Polyfit, FewerPointsThanTermsGiveMinimumNorm) {
  Correspondences p;
  p.Add(1, 2, 10, -1);
  p.Add(3, 5, 4, 6);
  const Fit fit = RunPolyfit(p, 3);
  const double s = 5.0;
  const double a[2][3] = {{1, 1 / s, 2 / s}, {1, 3 / s, 5 / s}};
  double g[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) g[i][j] = a[i][0] * a[j][0] + a[i][1] * a[j][1] + a[i][2] * a[j][2];
  const double det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
  for (int target = 0; target < 2; ++target) {
    SCOPED_TRACE(target == 0 ? "X" : "Y");
    const std::vector<double> &b = target == 0 ? p.dstX : p.dstY;
    const Coeffs &got = target == 0 ? fit.x : fit.y;
    const double u0 = (g[1][1] * b[0] - g[0][1] * b[1]) / det;
    const double u1 = (g[0][0] * b[1] - g[1][0] * b[0]) / det;
    const double expected[3] = {a[0][0] * u0 + a[1][0] * u1, (a[0][1] * u0 + a[1][1] * u1) / s,
                                (a[0][2] * u0 + a[1][2] * u1) / s};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected[k], got[k], 1e-12) << k;
    for (int k = 3; k < 6; ++k) EXPECT_EQ(0.0, got[k]) << k;
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(b[i], Evaluate(got, p.srcX[i], p.srcY[i]), 1e-12) << i;
  }
}

}  // namespace
