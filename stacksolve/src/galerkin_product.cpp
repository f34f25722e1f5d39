// galerkin_product.cpp -- A P by rows through A's symmetry, then each row of P^T (A P), both summed in Eigen's order.
#include "galerkin_product.h"

#include <algorithm>
#include <vector>

namespace pairreg {

namespace {

using SparseRows = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;

// Sums of products into one row, each entry first set and then added to
// in the order the products come, as Eigen's conservative product does.
class RowSums {
 public:
  explicit RowSums(Eigen::Index columns) : values_(columns), touched_(columns, false) {}

  void Add(int column, double product) {
    if (!touched_[column]) {
      touched_[column] = true;
      values_[column] = product;
      columns_.push_back(column);
    } else {
      values_[column] += product;
    }
  }

  // Appends the row to `out` in increasing columns and starts afresh.
  void AppendTo(int row, SparseRows *out) {
    std::sort(columns_.begin(), columns_.end());
    out->startVec(row);
    for (int column : columns_) {
      out->insertBack(row, column) = values_[column];
      touched_[column] = false;
    }
    columns_.clear();
  }

 private:
  std::vector<double> values_;
  std::vector<bool> touched_;
  std::vector<int> columns_;
};

}  // namespace

SparseColumns GalerkinProduct(const SparseColumns &full, const SparseColumns &prolongation) {
  const SparseRows pRows = prolongation;
  // (A P)(i, J) sums A(i, k) P(k, J) over increasing k; A's column i holds
  // its row i, in increasing k.
  SparseRows ap(full.rows(), prolongation.cols());
  {
    RowSums sums(prolongation.cols());
    for (int i = 0; i < full.outerSize(); ++i) {
      for (SparseColumns::InnerIterator a(full, i); a; ++a)
        for (SparseRows::InnerIterator p(pRows, a.index()); p; ++p)
          sums.Add(p.index(), a.value() * p.value());
      sums.AppendTo(i, &ap);
    }
    ap.finalize();
  }
  // (P^T A P)(I, J) sums (A P)(i, J) P(i, I) over increasing i.
  SparseRows coarse(prolongation.cols(), prolongation.cols());
  RowSums sums(prolongation.cols());
  for (int column = 0; column < prolongation.outerSize(); ++column) {
    for (SparseColumns::InnerIterator p(prolongation, column); p; ++p)
      for (SparseRows::InnerIterator q(ap, p.index()); q; ++q) sums.Add(q.index(), q.value() * p.value());
    sums.AppendTo(column, &coarse);
  }
  coarse.finalize();
  return coarse;
}

}  // namespace pairreg
