// block_system.cpp -- the lower triangle's fixed pattern, each term's places in it, and Eigen's conjugate gradient.
#include "block_system.h"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include <algorithm>
#include <future>
#include <utility>

namespace pairreg {

namespace {

using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// A tenth of a millipixel on a block's positions, which are hundreds to
// thousands of pixels: tighter than the reweighting's own settling.
constexpr double kTolerance = 1e-6;

}  // namespace

struct BlockSystem::Impl {
  std::vector<int> unknownOf;
  Matrix lower;
  // For each term in order, the value index of each of its pairs (a, b),
  // b <= a, of entries on unknowns.
  std::vector<int> places;
  Eigen::ConjugateGradient<Matrix, Eigen::Lower, SectionPreconditioner> solver;

  template <typename Visit>
  void ForEachPair(const SolveTerm &term, Visit visit) const {
    // BuildPattern and Assemble both depend on this visiting order. A term with five free nodes
    // gives 15 pairs; one with a held node among them gives 10.
    for (int a = 0; a < term.count; ++a) {
      const int ua = unknownOf[term.node[a]];
      if (ua < 0) continue;
      for (int b = 0; b <= a; ++b) {
        const int ub = unknownOf[term.node[b]];
        // The larger unknown becomes the row, so the entry lands in the lower triangle however the
        // term lists its nodes: Difference puts `to` before `from`, which would otherwise fall
        // above the diagonal.
        if (ub >= 0) visit(std::max(ua, ub), std::min(ua, ub), a, b);
      }
    }
  }

  // The entry must already be in the pattern: the binary search over the column's sorted rows
  // would otherwise give the index of some other entry.
  int Position(int row, int col) const {
    const int *inner = lower.innerIndexPtr();
    const int *begin = inner + lower.outerIndexPtr()[col];
    const int *end = inner + lower.outerIndexPtr()[col + 1];
    return static_cast<int>(std::lower_bound(begin, end, row) - inner);
  }

  // The pattern straight from each column's rows, duplicates and all,
  // sorted and made unique in place: triplets and Eigen's transposed copy
  // of them would take several times the finished matrix, and the block's
  // build would be the peak of the whole stack's memory.
  void BuildPattern(const std::vector<SolveTerm> &terms, int unknowns) {
    std::vector<int> start(unknowns + 1, 0);
    for (const SolveTerm &term : terms)
      ForEachPair(term, [&](int, int col, int, int) { ++start[col + 1]; });
    for (int col = 0; col < unknowns; ++col) start[col + 1] += start[col];
    std::vector<int> rows(start[unknowns]);
    std::vector<int> next(start.begin(), start.end() - 1);
    for (const SolveTerm &term : terms)
      ForEachPair(term, [&](int row, int col, int, int) { rows[next[col]++] = row; });
    next.clear();
    next.shrink_to_fit();
    lower.resize(unknowns, unknowns);
    int *outer = lower.outerIndexPtr();
    int kept = 0;
    for (int col = 0; col < unknowns; ++col) {
      outer[col] = kept;
      std::sort(rows.begin() + start[col], rows.begin() + start[col + 1]);
      const auto end = std::unique(rows.begin() + start[col], rows.begin() + start[col + 1]);
      kept = static_cast<int>(std::copy(rows.begin() + start[col], end, rows.begin() + kept) -
                              rows.begin());
    }
    outer[unknowns] = kept;
    lower.resizeNonZeros(kept);
    std::copy_n(rows.begin(), kept, lower.innerIndexPtr());
    std::fill_n(lower.valuePtr(), kept, 0.0);
    places.reserve(start[unknowns]);
    for (const SolveTerm &term : terms)
      ForEachPair(term, [&](int row, int col, int, int) { places.push_back(Position(row, col)); });
  }

  // Fills the matrix and both right-hand sides.
  void Assemble(const std::vector<SolveTerm> &terms, const std::vector<double> &scale,
                const std::vector<double> &x, const std::vector<double> &y, Eigen::VectorXd *bx,
                Eigen::VectorXd *by) {
    std::fill_n(lower.valuePtr(), lower.nonZeros(), 0.0);
    bx->setZero(lower.rows());
    by->setZero(lower.rows());
    double *values = lower.valuePtr();
    std::size_t next = 0;
    for (std::size_t t = 0; t < terms.size(); ++t) {
      const SolveTerm &term = terms[t];
      const double w = term.weight * scale[t];
      // `next` runs on across all terms. A term scaled to 0 still takes its steps, or every later
      // term would write to the wrong entries.
      ForEachPair(term, [&](int, int, int a, int b) {
        values[places[next++]] += w * term.c[a] * term.c[b];
      });
      // A held node's share is known, so it moves to the right-hand side. With target 32, a free
      // `to` and `from` held at 100, heldX is 32 + 100 = 132, where the term pulls `to`.
      double heldX = term.targetX;
      double heldY = term.targetY;
      for (int i = 0; i < term.count; ++i)
        if (unknownOf[term.node[i]] < 0) {
          heldX -= term.c[i] * x[term.node[i]];
          heldY -= term.c[i] * y[term.node[i]];
        }
      for (int i = 0; i < term.count; ++i) {
        const int u = unknownOf[term.node[i]];
        if (u < 0) continue;
        (*bx)[u] += w * term.c[i] * heldX;
        (*by)[u] += w * term.c[i] * heldY;
      }
    }
  }

  // Eigen's own iteration on the factorised solver's preconditioner, with
  // the state a solve leaves (iterations, error) kept here: the x and the
  // y systems share the solver and run at once.
  bool SolveOne(const Eigen::VectorXd &b, std::vector<double> *positions) const {
    Eigen::VectorXd solution(lower.rows());
    for (std::size_t node = 0; node < unknownOf.size(); ++node)
      if (unknownOf[node] >= 0) solution[unknownOf[node]] = (*positions)[node];
    const Eigen::Ref<const Matrix> matrix(lower);
    Eigen::Index iterations = solver.maxIterations();
    double error = solver.tolerance();
    Eigen::internal::conjugate_gradient(matrix.selfadjointView<Eigen::Lower>(), b, solution,
                                        solver.preconditioner(), iterations, error);
    if (!(error <= solver.tolerance()) || !solution.allFinite()) return false;
    for (std::size_t node = 0; node < unknownOf.size(); ++node)
      if (unknownOf[node] >= 0) (*positions)[node] = solution[unknownOf[node]];
    return true;
  }
};

BlockSystem::BlockSystem(const std::vector<SolveTerm> &terms, std::vector<int> unknownOf,
                         const std::vector<MeshSpan> &meshes, int unknowns)
    : impl_(new Impl) {
  impl_->unknownOf = std::move(unknownOf);
  impl_->solver.preconditioner().SetMeshes(meshes, unknowns);
  impl_->BuildPattern(terms, unknowns);
  impl_->solver.setTolerance(kTolerance);
  // The limit grows with the block: 1000 unknowns allow 20100 iterations.
  impl_->solver.setMaxIterations(20 * unknowns + 100);
}

BlockSystem::~BlockSystem() = default;

bool BlockSystem::Solve(const std::vector<SolveTerm> &terms, const std::vector<double> &scale,
                        std::vector<double> *x, std::vector<double> *y) {
  if (impl_->lower.rows() == 0) return true;
  Eigen::VectorXd bx, by;
  impl_->Assemble(terms, scale, *x, *y, &bx, &by);
  impl_->solver.compute(impl_->lower);
  if (impl_->solver.info() != Eigen::Success) return false;
  // Two systems, one matrix: each iterates alone in its fixed order, so
  // solving them side by side changes nothing but the time.
  const Impl &impl = *impl_;
  std::future<bool> solvedY =
      std::async(std::launch::async, [&impl, &by, y] { return impl.SolveOne(by, y); });
  const bool solvedX = impl.SolveOne(bx, x);
  return solvedY.get() && solvedX;
}

}  // namespace pairreg
