// pair_placements.cpp -- robust rigid fits of the pairs, and the placements that agree with them best, angles first.
#include "pair_placements.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>

#include "robust_scale.h"

namespace {

constexpr int kRounds = 20;
// Ties every section, very weakly, to its coarse placement: it fixes what
// the pairs leave open (each connected piece's mean turn and shift) and
// nothing else.
constexpr double kPrior = 1e-6;
// The robust losses' scales never fall below these: pairs agreeing better
// than this agree.
constexpr double kLeastAngleScale = 0.002;  // radians, about a tenth of a degree
constexpr double kLeastShiftScale = 0.5;    // pixels

double Wrapped(double angle) { return std::remainder(angle, 2 * M_PI); }

// A sparse least-squares problem over the present sections: each pair
// asks x_a - x_b = target, each section x_z = prior.
class PairSystem {
 public:
  PairSystem(const std::vector<bool> &present) : index_(present.size(), -1) {
    for (std::size_t z = 0; z < present.size(); ++z)
      if (present[z]) index_[z] = unknowns_++;
  }

  int unknowns() const { return unknowns_; }
  int IndexOf(int z) const { return index_[z]; }

  // Solves with the pairs' current weights; columns of `targets` and
  // `priors` are independent right-hand sides sharing the matrix.
  bool Solve(const std::vector<PairRigid> &pairs, const std::vector<double> &weights,
             const Eigen::MatrixXd &targets, const Eigen::MatrixXd &priors,
             Eigen::MatrixXd *solution) const {
    std::vector<Eigen::Triplet<double>> entries;
    Eigen::MatrixXd rhs = kPrior * priors;
    for (int u = 0; u < unknowns_; ++u) entries.emplace_back(u, u, kPrior);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      const int a = index_[pairs[p].a], b = index_[pairs[p].b];
      const double w = weights[p];
      if (a < 0 || b < 0 || w <= 0) continue;
      entries.emplace_back(a, a, w);
      entries.emplace_back(b, b, w);
      entries.emplace_back(a, b, -w);
      entries.emplace_back(b, a, -w);
      rhs.row(a) += w * targets.row(p);
      rhs.row(b) -= w * targets.row(p);
    }
    Eigen::SparseMatrix<double> matrix(unknowns_, unknowns_);
    matrix.setFromTriplets(entries.begin(), entries.end());
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(matrix);
    if (solver.info() != Eigen::Success) return false;
    *solution = solver.solve(rhs);
    return solver.info() == Eigen::Success;
  }

 private:
  std::vector<int> index_;
  int unknowns_ = 0;
};

// The solution that agrees best with the pairs' targets under a robust
// loss: Cauchy weights with the scale the residuals themselves show (at
// least `least`), so that a pair registered wrongly pulls less the
// further it is off, rather than with a bounded but steady force that
// would still bend a short stack. `dimensions` is the targets' columns.
Eigen::MatrixXd SolveRobustly(const PairSystem &system, const std::vector<PairRigid> &pairs,
                              const Eigen::MatrixXd &targets, const Eigen::MatrixXd &priors,
                              int dimensions, double least) {
  std::vector<double> weights(pairs.size()), residuals(pairs.size(), 0.0);
  for (std::size_t p = 0; p < pairs.size(); ++p) weights[p] = pairs[p].weight;
  Eigen::MatrixXd solution = priors;
  for (int round = 0; round < kRounds; ++round) {
    if (!system.Solve(pairs, weights, targets, priors, &solution)) break;
    for (std::size_t p = 0; p < pairs.size(); ++p)
      residuals[p] = (solution.row(system.IndexOf(pairs[p].a)) -
                      solution.row(system.IndexOf(pairs[p].b)) - targets.row(p))
                         .norm();
    const double scale = std::max(least, 2 * RobustScale(residuals, dimensions));
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      const double r = residuals[p] / scale;
      weights[p] = pairs[p].weight / (1 + r * r);
    }
  }
  return solution;
}

std::vector<double> SolveAngles(const PairSystem &system, const std::vector<StackAffine> &coarse,
                                const std::vector<PairRigid> &pairs) {
  Eigen::MatrixXd priors = Eigen::MatrixXd::Zero(system.unknowns(), 1), targets(pairs.size(), 1);
  for (std::size_t z = 0; z < coarse.size(); ++z)
    if (const int u = system.IndexOf(static_cast<int>(z)); u >= 0) priors(u, 0) = AngleOf(coarse[z]);
  // Each pair's turn, unwrapped next to the coarse angles' difference.
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const double coarseTurn = AngleOf(coarse[pairs[p].a]) - AngleOf(coarse[pairs[p].b]);
    targets(p, 0) = coarseTurn + Wrapped(AngleOf(pairs[p].aToB) - coarseTurn);
  }
  const Eigen::MatrixXd solution = SolveRobustly(system, pairs, targets, priors, 1, kLeastAngleScale);
  std::vector<double> angles(coarse.size(), 0.0);
  for (std::size_t z = 0; z < coarse.size(); ++z) {
    const int u = system.IndexOf(static_cast<int>(z));
    angles[z] = u >= 0 ? solution(u, 0) : AngleOf(coarse[z]);
  }
  return angles;
}

// With the angles fixed the shifts are linear: R_a c + t_a = R_b (aToB c) + t_b.
std::vector<StackAffine> SolveShifts(const PairSystem &system, const std::vector<StackAffine> &coarse,
                                     const std::vector<int> &widths, const std::vector<int> &heights,
                                     const std::vector<double> &angles,
                                     const std::vector<PairRigid> &pairs) {
  Eigen::MatrixXd priors = Eigen::MatrixXd::Zero(system.unknowns(), 2), targets(pairs.size(), 2);
  for (std::size_t z = 0; z < coarse.size(); ++z) {
    const int u = system.IndexOf(static_cast<int>(z));
    if (u < 0) continue;
    // The shift that puts the image's centre where the coarse placement does.
    const double cx = (widths[z] - 1) / 2.0, cy = (heights[z] - 1) / 2.0;
    double fx, fy, rx, ry;
    Apply(coarse[z], cx, cy, &fx, &fy);
    Apply(RigidTransform(angles[z], 0, 0), cx, cy, &rx, &ry);
    priors(u, 0) = fx - rx, priors(u, 1) = fy - ry;
  }
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const PairRigid &pair = pairs[p];
    double bx, by, ax, ay, ox, oy;
    Apply(pair.aToB, pair.centreX, pair.centreY, &bx, &by);
    Apply(RigidTransform(angles[pair.b], 0, 0), bx, by, &ox, &oy);
    Apply(RigidTransform(angles[pair.a], 0, 0), pair.centreX, pair.centreY, &ax, &ay);
    targets(p, 0) = ox - ax, targets(p, 1) = oy - ay;
  }
  const Eigen::MatrixXd solution = SolveRobustly(system, pairs, targets, priors, 2, kLeastShiftScale);
  std::vector<StackAffine> placements = coarse;
  for (std::size_t z = 0; z < coarse.size(); ++z) {
    const int u = system.IndexOf(static_cast<int>(z));
    if (u >= 0) placements[z] = RigidTransform(angles[z], solution(u, 0), solution(u, 1));
  }
  return placements;
}

}  // namespace

bool FitPairRigid(const std::vector<pairreg::StackCorrespondence> &matches, double spacing,
                  PairRigid *fit) {
  if (matches.size() < 3) return false;
  std::vector<PointMatch> points;
  for (const pairreg::StackCorrespondence &m : matches)
    points.push_back({m.nodeI * spacing, m.nodeJ * spacing, m.qx, m.qy, 1.0});
  std::vector<double> residuals(points.size());
  for (int round = 0; round < kRounds; ++round) {
    if (!FitRigidToPoints(points, &fit->aToB, &fit->centreX, &fit->centreY)) return false;
    for (std::size_t k = 0; k < points.size(); ++k) {
      double x, y;
      Apply(fit->aToB, points[k].px, points[k].py, &x, &y);
      residuals[k] = std::hypot(x - points[k].qx, y - points[k].qy);
    }
    const double scale = std::max(kLeastShiftScale, 2 * RobustScale(residuals, 2));
    for (std::size_t k = 0; k < points.size(); ++k)
      points[k].weight = residuals[k] <= scale ? 1.0 : scale / residuals[k];
  }
  fit->a = matches.front().sectionA;
  fit->b = matches.front().sectionB;
  return true;
}

std::vector<StackAffine> PlaceByPairs(const std::vector<StackAffine> &coarse,
                                      const std::vector<bool> &present,
                                      const std::vector<int> &widths,
                                      const std::vector<int> &heights,
                                      const std::vector<PairRigid> &pairs) {
  if (pairs.empty()) return coarse;
  const PairSystem system(present);
  const std::vector<double> angles = SolveAngles(system, coarse, pairs);
  return SolveShifts(system, coarse, widths, heights, angles, pairs);
}
