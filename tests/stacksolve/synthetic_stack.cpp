// synthetic_stack.cpp -- truth maps as a rotation, a shift and two sine waves; the matched points found by inverting the truth.
#include "synthetic_stack.h"

#include <cmath>
#include <complex>
#include <numeric>
#include <random>

#include <Eigen/Dense>

namespace pairreg {

namespace {

struct TruthMap {
  double turn, shiftX, shiftY;
  double amplitudeX, amplitudeY, phaseX, phaseY, wave;

  void Place(double px, double py, double *x, double *y) const {
    const double c = std::cos(turn), s = std::sin(turn);
    *x = shiftX + c * px - s * py + amplitudeX * std::sin(wave * py + phaseX);
    *y = shiftY + s * px + c * py + amplitudeY * std::sin(wave * px + phaseY);
  }

  // The pixel that lands on (x, y): the warp is gentle, so undoing the
  // rigid part and iterating converges fast.
  void Invert(double x, double y, double *px, double *py) const {
    const double c = std::cos(turn), s = std::sin(turn);
    double qx = 0, qy = 0;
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
};

}  // namespace

SyntheticStack MakeSyntheticStack(const SyntheticOptions &o) {
  std::mt19937 random(o.seed);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::normal_distribution<double> normal(0, 1);
  SyntheticStack stack;
  std::vector<TruthMap> truth;
  const double width = (o.nodesX - 1) * o.spacing;
  // The specimen's frame is the one in which the sections' warps average
  // out: a warp that all sections shared would be the specimen's own shape,
  // which no stack of sections can tell from the frame.
  std::vector<std::complex<double>> warpX, warpY;
  for (int z = 0; z < o.sections; ++z) {
    warpX.push_back(std::polar(o.deformation * unit(random), 3.1 * unit(random)));
    warpY.push_back(std::polar(o.deformation * unit(random), 3.1 * unit(random)));
  }
  const std::complex<double> meanX =
      std::accumulate(warpX.begin(), warpX.end(), std::complex<double>()) / double(o.sections);
  const std::complex<double> meanY =
      std::accumulate(warpY.begin(), warpY.end(), std::complex<double>()) / double(o.sections);
  for (int z = 0; z < o.sections; ++z) {
    const std::complex<double> wx = warpX[z] - meanX, wy = warpY[z] - meanY;
    TruthMap t{0.02 * unit(random), 8 * unit(random), 8 * unit(random), std::abs(wx),
               std::abs(wy), std::arg(wx), std::arg(wy), 2.0 / width};
    truth.push_back(t);
    StackSection section;
    section.nodesX = o.nodesX;
    section.nodesY = o.nodesY;
    const double turn = t.turn + o.coarseTurn * unit(random);
    section.coarse.a[0] = t.shiftX + o.coarseShift * unit(random);
    section.coarse.a[3] = t.shiftY + o.coarseShift * unit(random);
    section.coarse.a[1] = section.coarse.a[5] = std::cos(turn);
    section.coarse.a[2] = -std::sin(turn);
    section.coarse.a[4] = std::sin(turn);
    stack.sections.push_back(section);
    std::vector<double> nx, ny;
    for (int j = 0; j < o.nodesY; ++j)
      for (int i = 0; i < o.nodesX; ++i) {
        double x, y;
        t.Place(i * o.spacing, j * o.spacing, &x, &y);
        nx.push_back(x);
        ny.push_back(y);
      }
    stack.truthX.push_back(nx);
    stack.truthY.push_back(ny);
  }
  for (int a = 0; a < o.sections; ++a)
    for (int b = a + 1; b <= a + o.reach && b < o.sections; ++b) {
      const double pairX = o.pairNoise * normal(random), pairY = o.pairNoise * normal(random);
      for (int j = 0; j < o.nodesY; ++j)
        for (int i = 0; i < o.nodesX; ++i) {
          StackCorrespondence m{a, b, i, j, 0, 0, 1};
          truth[b].Invert(stack.truthX[a][j * o.nodesX + i], stack.truthY[a][j * o.nodesX + i],
                          &m.qx, &m.qy);
          m.qx += pairX + o.pointNoise * normal(random);
          m.qy += pairY + o.pointNoise * normal(random);
          stack.matches.push_back(m);
        }
    }
  return stack;
}

std::vector<double> ErrorsAfterSharedAffine(const std::vector<SolvedSection> &solved,
                                            const SyntheticStack &stack, double linear[4],
                                            int skip) {
  Eigen::Matrix3d normal = Eigen::Matrix3d::Zero();
  Eigen::Vector3d towardX = Eigen::Vector3d::Zero(), towardY = Eigen::Vector3d::Zero();
  for (const SolvedSection &s : solved) {
    if (s.status != SectionStatus::kSolved || s.z == skip) continue;
    for (std::size_t n = 0; n < s.x.size(); ++n) {
      const Eigen::Vector3d row(1, s.x[n], s.y[n]);
      normal += row * row.transpose();
      towardX += row * stack.truthX[s.z][n];
      towardY += row * stack.truthY[s.z][n];
    }
  }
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
    errors.push_back(s.status == SectionStatus::kSolved ? std::sqrt(squares / s.x.size()) : 0);
  }
  return errors;
}

}  // namespace pairreg
