// mesh_system.cpp -- the fixed sparsity pattern of a mesh's normal equations and Eigen's conjugate gradient on it.
#include "mesh_system.h"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include <algorithm>
#include <utility>

namespace pairreg {

namespace {

// Nodes further apart than this, in rows or in columns, share no term.
constexpr int kReach = 3;

using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The lower triangle's pattern, every coupled pair present, columns sorted.
Matrix LowerPattern(int nodesX, int nodesY) {
  const int n = 2 * nodesX * nodesY;
  std::vector<std::vector<int>> rows(n);
  for (int j = 0; j < nodesY; ++j)
    for (int i = 0; i < nodesX; ++i) {
      const int node = j * nodesX + i;
      for (int dj = -kReach; dj <= kReach; ++dj)
        for (int di = -kReach; di <= kReach; ++di) {
          if (i + di < 0 || i + di >= nodesX || j + dj < 0 || j + dj >= nodesY) continue;
          const int other = node + dj * nodesX + di;
          for (int c = 0; c < 2; ++c)
            for (int c2 = 0; c2 < 2; ++c2)
              if (2 * other + c2 >= 2 * node + c) rows[2 * node + c].push_back(2 * other + c2);
        }
    }
  Eigen::VectorXi sizes(n);
  for (int col = 0; col < n; ++col) {
    std::sort(rows[col].begin(), rows[col].end());
    sizes[col] = static_cast<int>(rows[col].size());
  }
  Matrix lower(n, n);
  lower.reserve(sizes);
  for (int col = 0; col < n; ++col)
    for (int row : rows[col]) lower.insert(row, col) = 0.0;
  lower.makeCompressed();
  return lower;
}

}  // namespace

struct MeshSystem::Impl {
  Matrix lower;
  Eigen::ConjugateGradient<Matrix, Eigen::Lower, Eigen::DiagonalPreconditioner<double>> solver;

  // Where entry (row, col), row >= col, lives among the values.
  int Position(int row, int col) const {
    const int *inner = lower.innerIndexPtr();
    const int *begin = inner + lower.outerIndexPtr()[col];
    const int *end = inner + lower.outerIndexPtr()[col + 1];
    return static_cast<int>(std::lower_bound(begin, end, row) - inner);
  }
};

MeshSystem::MeshSystem(int nodesX, int nodesY, double tolerance) : impl_(new Impl) {
  impl_->lower = LowerPattern(nodesX, nodesY);
  impl_->solver.setTolerance(tolerance);
  impl_->solver.analyzePattern(impl_->lower);
}

MeshSystem::~MeshSystem() = default;

int MeshSystem::Unknowns() const { return static_cast<int>(impl_->lower.rows()); }

void MeshSystem::Clear() {
  std::fill_n(impl_->lower.valuePtr(), impl_->lower.nonZeros(), 0.0);
}

void MeshSystem::Add(int i, int j, double v) {
  if (i < j) std::swap(i, j);
  impl_->lower.valuePtr()[impl_->Position(i, j)] += v;
}

double MeshSystem::Diagonal(int i) const { return impl_->lower.valuePtr()[impl_->Position(i, i)]; }

bool MeshSystem::Solve(std::vector<double> *rhs) {
  // A positive definite matrix has a positive diagonal; the iteration
  // itself would not notice one that is not.
  for (int i = 0; i < Unknowns(); ++i)
    if (!(Diagonal(i) > 0.0)) return false;
  impl_->solver.factorize(impl_->lower);
  if (impl_->solver.info() != Eigen::Success) return false;
  Eigen::Map<Eigen::VectorXd> b(rhs->data(), static_cast<Eigen::Index>(rhs->size()));
  b = impl_->solver.solve(b).eval();
  return impl_->solver.info() == Eigen::Success && b.allFinite();
}

}  // namespace pairreg
