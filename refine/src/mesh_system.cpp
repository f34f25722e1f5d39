// mesh_system.cpp -- a mesh's normal equations in per-node blocks and a conjugate gradient over fixed blocks of nodes, on one thread or a pool's.
#include "mesh_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "worker_pool.h"

namespace pairreg {

namespace {

// Nodes further apart than this, in rows or in columns, share no term.
constexpr int kReach = 3;
constexpr int kSpan = 2 * kReach + 1;
constexpr int kNodeEntries = kSpan * kSpan * 4;
// Nodes per block of the products and dot products: the unit of work
// and of summation, whatever the threads.
constexpr int kBlockNodes = 512;
// Below this many blocks a pool's hand-offs cost more than they save.
constexpr int kPoolFromBlocks = 4;

double Dot(const double *a, const double *b, int from, int to) {
  double sum = 0.0;
  for (int i = from; i < to; ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace

MeshSystem::MeshSystem(int nodesX, int nodesY, double tolerance)
    : nodesX_(nodesX),
      nodesY_(nodesY),
      tolerance_(tolerance),
      values_(static_cast<std::size_t>(nodesX) * nodesY * kNodeEntries, 0.0) {
  for (int j = 0; j < nodesY; ++j)
    for (int i = 0; i < nodesX; ++i) {
      column_.push_back(i);
      row_.push_back(j);
    }
}

void MeshSystem::Clear() { std::fill(values_.begin(), values_.end(), 0.0); }

int MeshSystem::Entry(int i, int j) const {
  const int node = i >> 1, other = j >> 1;
  const int di = column_[other] - column_[node], dj = row_[other] - row_[node];
  const int slot = (dj + kReach) * kSpan + di + kReach;
  return (node * kSpan * kSpan + slot) * 4 + (i & 1) * 2 + (j & 1);
}

void MeshSystem::Add(int i, int j, double v) {
  values_[Entry(i, j)] += v;
  if (i != j) values_[Entry(j, i)] += v;
}

void MeshSystem::AddToBlock(int a, int b, double xx, double xy, double yx, double yy) {
  double *e = &values_[Entry(2 * a, 2 * b)];
  e[0] += xx;
  e[1] += xy;
  e[2] += yx;
  e[3] += yy;
}

void MeshSystem::AddBlock(int a, int b, double xx, double xy, double yx, double yy) {
  AddToBlock(a, b, xx, xy, yx, yy);
  if (a != b) AddToBlock(b, a, xx, yx, xy, yy);
}

// The state of one solve and the block tasks that move it on.
struct MeshSystem::Iteration {
  const MeshSystem &system;
  int unknowns, blocks;
  std::vector<double> x, r, z, p, q, inverseDiagonal;
  std::vector<double> partA, partB;  // per block
  double alpha = 0.0, beta = 0.0;

  Iteration(const MeshSystem &s, const std::vector<double> &b)
      : system(s),
        unknowns(s.Unknowns()),
        blocks((s.nodesX_ * s.nodesY_ + kBlockNodes - 1) / kBlockNodes),
        x(unknowns, 0.0),
        r(b),
        z(unknowns),
        p(unknowns),
        q(unknowns),
        inverseDiagonal(unknowns),
        partA(blocks),
        partB(blocks) {
    for (int i = 0; i < unknowns; ++i) inverseDiagonal[i] = 1.0 / s.Diagonal(i);
  }

  void Span(int block, int *from, int *to) const {
    *from = 2 * block * kBlockNodes;
    *to = std::min(unknowns, *from + 2 * kBlockNodes);
  }

  // q = A p over the block's nodes; partA: p . q over them.
  void Product(int block) {
    const int nx = system.nodesX_, ny = system.nodesY_;
    const int first = block * kBlockNodes;
    const int last = std::min(nx * ny, first + kBlockNodes);
    for (int node = first; node < last; ++node) {
      const int i = node % nx, j = node / nx;
      const double *a = &system.values_[static_cast<std::size_t>(node) * kNodeEntries];
      double qx = 0.0, qy = 0.0;
      for (int dj = std::max(-kReach, -j); dj <= std::min(kReach, ny - 1 - j); ++dj)
        for (int di = std::max(-kReach, -i); di <= std::min(kReach, nx - 1 - i); ++di) {
          const double *e = a + ((dj + kReach) * kSpan + di + kReach) * 4;
          const double *v = &p[2 * (node + dj * nx + di)];
          qx += e[0] * v[0] + e[1] * v[1];
          qy += e[2] * v[0] + e[3] * v[1];
        }
      q[2 * node] = qx;
      q[2 * node + 1] = qy;
    }
    int from, to;
    Span(block, &from, &to);
    partA[block] = Dot(p.data(), q.data(), from, to);
  }

  // x += alpha p, r -= alpha q, z = M^-1 r; partA: r . r, partB: r . z.
  void Update(int block) {
    int from, to;
    Span(block, &from, &to);
    for (int i = from; i < to; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * q[i];
      z[i] = inverseDiagonal[i] * r[i];
    }
    partA[block] = Dot(r.data(), r.data(), from, to);
    partB[block] = Dot(r.data(), z.data(), from, to);
  }

  // p = z + beta p (beta 0: the first direction).
  void Direction(int block) {
    int from, to;
    Span(block, &from, &to);
    for (int i = from; i < to; ++i) p[i] = z[i] + beta * p[i];
  }

  static double Total(const std::vector<double> &parts) {
    double sum = 0.0;
    for (double v : parts) sum += v;
    return sum;
  }
};

bool MeshSystem::Solve(std::vector<double> *rhs, WorkerPool *pool) {
  // A positive definite matrix has a positive diagonal; the iteration
  // itself would not notice one that is not.
  for (int i = 0; i < Unknowns(); ++i)
    if (!(Diagonal(i) > 0.0)) return false;
  Iteration it(*this, *rhs);
  if (pool != nullptr && it.blocks < kPoolFromBlocks) pool = nullptr;
  // Runs `step` on every block, on the pool or in order; either way each
  // block's sums are its own.
  const auto each = [&](void (*step)(Iteration *, int)) {
    if (pool == nullptr) {
      for (int b = 0; b < it.blocks; ++b) step(&it, b);
      return;
    }
    struct Job {
      Iteration *it;
      void (*step)(Iteration *, int);
    } job{&it, step};
    pool->Launch([](void *context, int task, int) {
      Job &j = *static_cast<Job *>(context);
      j.step(j.it, task);
    }, &job, it.blocks);
    pool->Wait(true);
  };
  const double rhsNorm2 = Dot(rhs->data(), rhs->data(), 0, Unknowns());
  if (rhsNorm2 == 0.0) {
    std::fill(rhs->begin(), rhs->end(), 0.0);
    return true;
  }
  const double threshold = tolerance_ * tolerance_ * rhsNorm2;
  // The first residual is the right-hand side: an update by alpha 0.
  each([](Iteration *s, int b) { s->Update(b); });
  double residual2 = Iteration::Total(it.partA), rz = Iteration::Total(it.partB);
  each([](Iteration *s, int b) { s->Direction(b); });
  const int maxIterations = 2 * Unknowns();
  for (int k = 0; k < maxIterations && residual2 >= threshold; ++k) {
    each([](Iteration *s, int b) { s->Product(b); });
    const double pq = Iteration::Total(it.partA);
    if (!(pq > 0.0)) return false;
    it.alpha = rz / pq;
    each([](Iteration *s, int b) { s->Update(b); });
    residual2 = Iteration::Total(it.partA);
    const double next = Iteration::Total(it.partB);
    it.beta = next / rz;
    rz = next;
    if (residual2 < threshold) break;
    each([](Iteration *s, int b) { s->Direction(b); });
  }
  if (!(residual2 < threshold) || !std::isfinite(residual2)) return false;
  *rhs = std::move(it.x);
  return true;
}

}  // namespace pairreg
