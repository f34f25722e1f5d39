// synthetic_stack.cpp -- truth maps as a rotation, a shift and two sine waves; the matched points found by inverting the truth.
#include "synthetic_stack.h"

#include <cmath>
#include <complex>
#include <numeric>
#include <random>

#include <Eigen/Dense>

namespace pairreg {

// Builds stacks whose true geometry is known and scores a solver against them. The SyntheticTruth
// constructor draws each section's true map and a deliberately inexact coarse transform.
// AppendMatches carries the grid nodes of one section through its map into the specimen and back
// through a later section's inverse, then adds noise. MakeSyntheticStack bundles sections, matches
// and true node positions, and ErrorsAfterSharedAffine takes out one common affine transform
// before measuring what is left.
void SectionTruth::Place(double px, double py, double *x, double *y) const {
  const double c = std::cos(turn), s = std::sin(turn);
  *x = shiftX + c * px - s * py + amplitudeX * std::sin(wave * py + phaseX);
  *y = shiftY + s * px + c * py + amplitudeY * std::sin(wave * px + phaseY);
}

// The warp is gentle, so undoing the rigid part and iterating converges.
void SectionTruth::Invert(double x, double y, double *px, double *py) const {
  const double c = std::cos(turn), s = std::sin(turn);
  double qx = 0, qy = 0;
  // Each pass rotates the remaining miss back into the section's frame and adds it to the guess.
  // Without the sine terms the first pass would already be exact; with them the miss shrinks by
  // roughly amplitude times wave per pass. The count is fixed, with no convergence test.
  for (int i = 0; i < 40; ++i) {
    double fx, fy;
    Place(qx, qy, &fx, &fy);
    const double dx = x - fx, dy = y - fy;
    qx += c * dx + s * dy;
    qy += -s * dx + c * dy;
  }
  *px = qx;
  *py = qy;
}

SyntheticTruth::SyntheticTruth(const SyntheticOptions &o) : options_(o) {
  std::mt19937 random(o.seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  // The nodes' span, 8 * 32 = 256 pixels by default, which makes wave 2 / 256. It divides below,
  // so nodesX must be at least 2.
  const double width = (o.nodesX - 1) * o.spacing;
  // The specimen's frame is the one in which the sections' warps average
  // out: a warp that all sections shared would be the specimen's own shape,
  // which no stack of sections can tell from the frame.
  std::vector<std::complex<double>> warpX, warpY;
  for (int z = 0; z < o.sections; ++z) {
    warpX.push_back(std::polar(o.deformation * unit(random), 3.1 * unit(random)));
    warpY.push_back(std::polar(o.deformation * unit(random), 3.1 * unit(random)));
  }
  // A sine wave is held as one complex number, amplitude and phase, so waves of equal frequency
  // add like numbers. Taking off the mean thus makes the sections' waves cancel at every point,
  // which holds only while all sections share the same `wave`. A stack of one section is left
  // without warp.
  const std::complex<double> meanX =
      std::accumulate(warpX.begin(), warpX.end(), std::complex<double>()) / double(o.sections);
  const std::complex<double> meanY =
      std::accumulate(warpY.begin(), warpY.end(), std::complex<double>()) / double(o.sections);
  for (int z = 0; z < o.sections; ++z) {
    const std::complex<double> wx = warpX[z] - meanX, wy = warpY[z] - meanY;
    // Braces evaluate left to right, so the draws keep this order; an extra draw would change
    // everything after it for a given seed.
    const SectionTruth t{0.02 * unit(random), 8 * unit(random), 8 * unit(random), std::abs(wx),
                         std::abs(wy), std::arg(wx), std::arg(wy), 2.0 / width};
    truth_.push_back(t);
    StackSection section;
    section.nodesX = o.nodesX;
    section.nodesY = o.nodesY;
    // The coarse transform is the true rotation and shift plus an error; the sine warp is left out
    // of it.
    const double turn = t.turn + o.coarseTurn * unit(random);
    section.coarse.a[0] = t.shiftX + o.coarseShift * unit(random);
    section.coarse.a[3] = t.shiftY + o.coarseShift * unit(random);
    section.coarse.a[1] = section.coarse.a[5] = std::cos(turn);
    section.coarse.a[2] = -std::sin(turn);
    section.coarse.a[4] = std::sin(turn);
    sections_.push_back(section);
  }
}

void SyntheticTruth::AppendMatches(int z0, int z1, std::vector<StackCorrespondence> *out) const {
  const SyntheticOptions &o = options_;
  // Every pair draws 2 + 2 * nodes values, an even number, so a library that makes normal values
  // two at a time carries none over into the next pair.
  std::normal_distribution<double> normal(0, 1);
  // With reach 2, section 5 meets 6 and 7. Pairs across a block's edge are left out: calls for [0,
  // 4) and [4, 8) both omit pair 3-4.
  for (int a = z0; a < z1; ++a)
    for (int b = a + 1; b <= a + o.reach && b < z1; ++b) {
      // For seed 1, pair (3, 5) starts from 7919 + 93 + 5 = 8017. Different pairs get different
      // numbers as long as reach is at most 32.
      std::mt19937 random(o.seed * 7919u + a * 31u + b);
      const double pairX = o.pairNoise * normal(random), pairY = o.pairNoise * normal(random);
      for (int j = 0; j < o.nodesY; ++j)
        for (int i = 0; i < o.nodesX; ++i) {
          StackCorrespondence m{a, b, i, j, 0, 0, 1};
          double x, y;
          // The node in a is exact; both kinds of noise are added to the point in b, in b's
          // pixels.
          truth_[a].Place(i * o.spacing, j * o.spacing, &x, &y);
          truth_[b].Invert(x, y, &m.qx, &m.qy);
          m.qx += pairX + o.pointNoise * normal(random);
          m.qy += pairY + o.pointNoise * normal(random);
          out->push_back(m);
        }
    }
}

SyntheticStack MakeSyntheticStack(const SyntheticOptions &o) {
  const SyntheticTruth truth(o);
  SyntheticStack stack;
  stack.sections = truth.Sections();
  truth.AppendMatches(0, o.sections, &stack.matches);
  // Node (i, j) gets index j * nodesX + i, so (2, 1) of 9 columns is 11. ErrorsAfterSharedAffine
  // compares by this index, so solved nodes must run in the same order.
  for (int z = 0; z < o.sections; ++z) {
    std::vector<double> nx, ny;
    for (int j = 0; j < o.nodesY; ++j)
      for (int i = 0; i < o.nodesX; ++i) {
        double x, y;
        truth.Truth(z).Place(i * o.spacing, j * o.spacing, &x, &y);
        nx.push_back(x);
        ny.push_back(y);
      }
    stack.truthX.push_back(nx);
    stack.truthY.push_back(ny);
  }
  return stack;
}

std::vector<double> ErrorsAfterSharedAffine(const std::vector<SolvedSection> &solved,
                                            const SyntheticStack &stack, double linear[4],
                                            int skip) {
  Eigen::Matrix3d normal = Eigen::Matrix3d::Zero();
  Eigen::Vector3d towardX = Eigen::Vector3d::Zero(), towardY = Eigen::Vector3d::Zero();
  for (const SolvedSection &s : solved) {
    // A skipped section has no say in the fit but still gets its error below, so it is judged by a
    // transform it did not influence.
    if (s.status != SectionStatus::kSolved || s.z == skip) continue;
    for (std::size_t n = 0; n < s.x.size(); ++n) {
      const Eigen::Vector3d row(1, s.x[n], s.y[n]);
      normal += row * row.transpose();
      towardX += row * stack.truthX[s.z][n];
      towardY += row * stack.truthY[s.z][n];
    }
  }
  // Least squares by the normal equations; x and y share the matrix and differ in the right-hand
  // side.
  const Eigen::Vector3d gx = normal.ldlt().solve(towardX), gy = normal.ldlt().solve(towardY);
  if (linear) {
    linear[0] = gx[1], linear[1] = gx[2], linear[2] = gy[1], linear[3] = gy[2];
  }
  std::vector<double> errors;
  for (const SolvedSection &s : solved) {
    double squares = 0;
    for (std::size_t n = 0; n < s.x.size(); ++n) {
      const double ex = gx[0] + gx[1] * s.x[n] + gx[2] * s.y[n] - stack.truthX[s.z][n];
      const double ey = gy[0] + gy[1] * s.x[n] + gy[2] * s.y[n] - stack.truthY[s.z][n];
      squares += ex * ex + ey * ey;
    }
    // The distance is taken in the plane, so a miss of (3, 4) at every node gives 5. Entries
    // follow the order of `solved`, not z.
    errors.push_back(s.status == SectionStatus::kSolved ? std::sqrt(squares / s.x.size()) : 0);
  }
  return errors;
}

}  // namespace pairreg
