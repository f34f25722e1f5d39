// section_preconditioner.h -- a two-level preconditioner for a block's normal equations: the diagonal, plus an exact solve on each section's coarse shape.
//
// Sections are tied to each other along z far more stiffly than a mesh's
// nodes to their neighbours, so the slow modes of the system move whole
// sections, or a section's large-scale shape, together along z. The
// diagonal cannot see those; a solve on a coarse grid of a few nodes per
// section, bilinear over each mesh, takes them out, and the conjugate
// gradient needs a small fraction of the iterations.
#ifndef PAIRREG_STACKSOLVE_SECTION_PRECONDITIONER_H
#define PAIRREG_STACKSOLVE_SECTION_PRECONDITIONER_H

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <vector>

namespace pairreg {

// A mesh among a block's unknowns: node (i, j) is unknown first + j * nodesX + i.
struct MeshSpan {
  int first;
  int nodesX;
  int nodesY;
};

class SectionPreconditioner {
 public:
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
  using StorageIndex = int;
  enum { ColsAtCompileTime = Eigen::Dynamic, MaxColsAtCompileTime = Eigen::Dynamic };

  SectionPreconditioner() = default;
  // The coarse grids of the meshes, `unknowns` in all.
  void SetMeshes(const std::vector<MeshSpan> &meshes, int unknowns);

  Eigen::Index rows() const { return inverseDiagonal_.size(); }
  Eigen::Index cols() const { return inverseDiagonal_.size(); }
  template <typename MatType>
  SectionPreconditioner &analyzePattern(const MatType &) { return *this; }
  // `lower` holds the matrix's lower triangle.
  template <typename MatType>
  SectionPreconditioner &factorize(const MatType &lower) {
    Factorize(lower);
    return *this;
  }
  template <typename MatType>
  SectionPreconditioner &compute(const MatType &lower) { return factorize(lower); }
  Eigen::VectorXd solve(const Eigen::VectorXd &residual) const;
  Eigen::ComputationInfo info() const { return info_; }

 private:
  // A compressed matrix, as the conjugate gradient holds it, is read in place.
  void Factorize(const Eigen::Ref<const Matrix> &lower);

  Matrix prolongation_;  // unknowns x coarse nodes
  Eigen::VectorXd inverseDiagonal_;
  Eigen::SimplicialLDLT<Matrix> coarse_;
  Eigen::ComputationInfo info_ = Eigen::Success;
};

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_SECTION_PRECONDITIONER_H
