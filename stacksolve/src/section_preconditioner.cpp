// section_preconditioner.cpp -- bilinear coarse grids per mesh, the Galerkin coarse matrix and its sparse Cholesky factor.
#include "section_preconditioner.h"

#include <algorithm>

#include "galerkin_product.h"

namespace pairreg {

namespace {

// Coarse nodes along a mesh side: a few, so that the coarse matrix of a
// block of 64 sections stays small beside the block itself.
constexpr int kCoarseSide = 5;

int CoarseSide(int nodes) { return std::min(nodes, kCoarseSide); }

// Node `i` of `nodes` between coarse nodes: the lower one and its share.
void Between(int i, int nodes, int coarse, int *lower, double *upperShare) {
  const double u = static_cast<double>(i) * (coarse - 1) / (nodes - 1);
  *lower = std::min(static_cast<int>(u), coarse - 2);
  *upperShare = u - *lower;
}

}  // namespace

void SectionPreconditioner::SetMeshes(const std::vector<MeshSpan> &meshes, int unknowns) {
  std::vector<Eigen::Triplet<double>> entries;
  int coarseNodes = 0;
  for (const MeshSpan &mesh : meshes) {
    const int cx = CoarseSide(mesh.nodesX), cy = CoarseSide(mesh.nodesY);
    for (int j = 0; j < mesh.nodesY; ++j)
      for (int i = 0; i < mesh.nodesX; ++i) {
        int ci, cj;
        double fu, fv;
        Between(i, mesh.nodesX, cx, &ci, &fu);
        Between(j, mesh.nodesY, cy, &cj, &fv);
        const int row = mesh.first + j * mesh.nodesX + i;
        const int corner = coarseNodes + cj * cx + ci;
        entries.emplace_back(row, corner, (1 - fu) * (1 - fv));
        entries.emplace_back(row, corner + 1, fu * (1 - fv));
        entries.emplace_back(row, corner + cx, (1 - fu) * fv);
        entries.emplace_back(row, corner + cx + 1, fu * fv);
      }
    coarseNodes += cx * cy;
  }
  prolongation_.resize(unknowns, coarseNodes);
  prolongation_.setFromTriplets(entries.begin(), entries.end());
}

// A's whole symmetric copy and the product A P are gone before P^T A P is
// factorised: beside a block's own system they are the largest things the
// solve holds.
void SectionPreconditioner::Factorize(const Eigen::Ref<const Matrix> &lower) {
  Matrix coarse;
  {
    const Matrix full = lower.selfadjointView<Eigen::Lower>();
    inverseDiagonal_ = full.diagonal().cwiseInverse();
    coarse = GalerkinProduct(full, prolongation_);
  }
  coarse_.compute(coarse);
  info_ = coarse_.info();
}

Eigen::VectorXd SectionPreconditioner::solve(const Eigen::VectorXd &residual) const {
  Eigen::VectorXd out = inverseDiagonal_.cwiseProduct(residual);
  if (prolongation_.cols() > 0)
    out += prolongation_ * coarse_.solve(prolongation_.transpose() * residual);
  return out;
}

}  // namespace pairreg
