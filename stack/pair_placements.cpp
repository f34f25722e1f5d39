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

// Weighted Procrustes in the plane: the turn and shift carrying p onto q.
StackAffine WeightedRigid(const std::vector<pairreg::StackCorrespondence> &m, double spacing,
                          const std::vector<double> &w, double *cx, double *cy) {
  double sum = 0, px = 0, py = 0, qx = 0, qy = 0;
  for (std::size_t k = 0; k < m.size(); ++k) {
    sum += w[k];
    px += w[k] * m[k].nodeI * spacing, py += w[k] * m[k].nodeJ * spacing;
    qx += w[k] * m[k].qx, qy += w[k] * m[k].qy;
  }
  px /= sum, py /= sum, qx /= sum, qy /= sum;
  double cross = 0, dot = 0;
  for (std::size_t k = 0; k < m.size(); ++k) {
    const double ux = m[k].nodeI * spacing - px, uy = m[k].nodeJ * spacing - py;
    const double vx = m[k].qx - qx, vy = m[k].qy - qy;
    cross += w[k] * (ux * vy - uy * vx);
    dot += w[k] * (ux * vx + uy * vy);
  }
  const double angle = std::atan2(cross, dot);
  StackAffine turn = RigidTransform(angle, 0, 0);
  double tx, ty;
  Apply(turn, px, py, &tx, &ty);
  *cx = px, *cy = py;
  return RigidTransform(angle, qx - tx, qy - ty);
}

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

// Cauchy weights of the pairs from their residuals, with the scale the
// residuals themselves show: a pair registered wrongly pulls less the
// further it is off, rather than with a bounded but steady force that
// would still bend a short stack.
void RobustWeights(const std::vector<PairRigid> &pairs, const std::vector<double> &residuals,
                   int dimensions, double least, std::vector<double> *weights) {
  const double scale = std::max(least, 2 * RobustScale(residuals, dimensions));
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const double r = residuals[p] / scale;
    (*weights)[p] = pairs[p].weight / (1 + r * r);
  }
}

std::vector<double> SolveAngles(const PairSystem &system, const std::vector<StackAffine> &coarse,
                                const std::vector<PairRigid> &pairs) {
  const int n = system.unknowns();
  Eigen::MatrixXd priors(n, 1), targets(pairs.size(), 1), solution;
  for (std::size_t z = 0; z < coarse.size(); ++z)
    if (system.IndexOf(static_cast<int>(z)) >= 0) priors(system.IndexOf(static_cast<int>(z)), 0) = AngleOf(coarse[z]);
  // Each pair's turn, unwrapped next to the coarse angles' difference.
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const double coarseTurn = AngleOf(coarse[pairs[p].a]) - AngleOf(coarse[pairs[p].b]);
    targets(p, 0) = coarseTurn + Wrapped(AngleOf(pairs[p].aToB) - coarseTurn);
  }
  std::vector<double> weights(pairs.size()), residuals(pairs.size(), 0.0);
  for (std::size_t p = 0; p < pairs.size(); ++p) weights[p] = pairs[p].weight;
  solution = priors;
  for (int round = 0; round < kRounds; ++round) {
    if (!system.Solve(pairs, weights, targets, priors, &solution)) break;
    for (std::size_t p = 0; p < pairs.size(); ++p)
      residuals[p] = std::fabs(solution(system.IndexOf(pairs[p].a), 0) -
                               solution(system.IndexOf(pairs[p].b), 0) - targets(p, 0));
    RobustWeights(pairs, residuals, 1, kLeastAngleScale, &weights);
  }
  std::vector<double> angles(coarse.size(), 0.0);
  for (std::size_t z = 0; z < coarse.size(); ++z)
    angles[z] = system.IndexOf(static_cast<int>(z)) >= 0 ? solution(system.IndexOf(static_cast<int>(z)), 0)
                                                         : AngleOf(coarse[z]);
  return angles;
}

// With the angles fixed the shifts are linear: R_a c + t_a = R_b (aToB c) + t_b.
std::vector<StackAffine> SolveShifts(const PairSystem &system, const std::vector<StackAffine> &coarse,
                                     const std::vector<int> &widths, const std::vector<int> &heights,
                                     const std::vector<double> &angles,
                                     const std::vector<PairRigid> &pairs) {
  const int n = system.unknowns();
  Eigen::MatrixXd priors = Eigen::MatrixXd::Zero(n, 2), targets(pairs.size(), 2), solution;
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
  std::vector<double> weights(pairs.size()), residuals(pairs.size(), 0.0);
  for (std::size_t p = 0; p < pairs.size(); ++p) weights[p] = pairs[p].weight;
  solution = priors;
  for (int round = 0; round < kRounds; ++round) {
    if (!system.Solve(pairs, weights, targets, priors, &solution)) break;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      const Eigen::RowVector2d r = solution.row(system.IndexOf(pairs[p].a)) -
                                   solution.row(system.IndexOf(pairs[p].b)) - targets.row(p);
      residuals[p] = r.norm();
    }
    RobustWeights(pairs, residuals, 2, kLeastShiftScale, &weights);
  }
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
  std::vector<double> weights(matches.size(), 1.0), residuals(matches.size());
  for (int round = 0; round < kRounds; ++round) {
    fit->aToB = WeightedRigid(matches, spacing, weights, &fit->centreX, &fit->centreY);
    for (std::size_t k = 0; k < matches.size(); ++k) {
      double x, y;
      Apply(fit->aToB, matches[k].nodeI * spacing, matches[k].nodeJ * spacing, &x, &y);
      residuals[k] = std::hypot(x - matches[k].qx, y - matches[k].qy);
    }
    const double scale = std::max(kLeastShiftScale, 2 * RobustScale(residuals, 2));
    for (std::size_t k = 0; k < matches.size(); ++k)
      weights[k] = residuals[k] <= scale ? 1.0 : scale / residuals[k];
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
