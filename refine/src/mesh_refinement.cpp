// mesh_refinement.cpp -- the per-cell Gauss-Newton sums, the bending penalty and the damped steps.
#include "mesh_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "banded_system.h"
#include "spline_taps.h"
#include "worker_pool.h"

namespace pairreg {

namespace {

// Pixels along a cell side, at most.
constexpr int kMaxCellPixels = 64;

// A cell reads up to 4 x 4 nodes: x taps times y taps.
constexpr int kMaxTaps = 4;
constexpr int kMaxSlots = kMaxTaps * kMaxTaps;

struct CellSums {
  int slots = 0;
  int node[kMaxSlots] = {};
  // Per slot pair: xx, xy, yy of w_s w_s' g g^T (full, both orders).
  std::array<double, kMaxSlots * kMaxSlots * 3> h{};
  std::array<double, kMaxSlots * 2> g{};  // per slot: w_s e g
  double squares = 0.0;                    // sum of e^2
  double considered = 0.0;                 // pixels away from the image's edges
  // For the gain and offset: valid pixels and the moments of r and m.
  double n = 0.0, r = 0.0, m = 0.0, rr = 0.0, rm = 0.0;
};

struct Intensity {
  double gain = 1.0, offset = 0.0;
};

class Pass {
 public:
  Pass(const RefinementImages &images, const PixelMesh &mesh, Intensity intensity,
       std::vector<CellSums> *cells)
      : images_(images), mesh_(mesh), intensity_(intensity), cells_(*cells) {}

  // All cells of one row of cells.
  void Row(int cy) {
    for (int cx = 0; cx + 1 < mesh_.nodesX; ++cx) Cell(cx, cy);
  }

 private:
  void Cell(int cx, int cy) {
    const int s = mesh_.spacing;
    CellSums sums;
    AxisTaps xTaps[kMaxCellPixels];
    for (int px = 0; px < s; ++px) xTaps[px] = SplineTaps(cx, (px + 0.5) / s, mesh_.nodesX);
    // Every pixel of the cell reads the same nodes, only with other weights.
    const AxisTaps yNodes = SplineTaps(cy, 0.5 / s, mesh_.nodesY);
    const int kx = xTaps[0].count;
    sums.slots = kx * yNodes.count;
    for (int l = 0; l < yNodes.count; ++l)
      for (int k = 0; k < kx; ++k)
        sums.node[l * kx + k] = yNodes.node[l] * mesh_.nodesX + xTaps[0].node[k];
    for (int py = 0; py < s; ++py) {
      const int y = cy * s + py;
      if (y < images_.margin || y >= images_.moving.height - images_.margin) continue;
      PixelRow(cx, SplineTaps(cy, (py + 0.5) / s, mesh_.nodesY), xTaps, y, &sums);
    }
    cells_[static_cast<std::size_t>(cy) * (mesh_.nodesX - 1) + cx] = sums;
  }

  // One pixel row of a cell: the sums along the row per x tap pair, then
  // spread over the y tap pairs (the weights are separable).
  void PixelRow(int cx, const AxisTaps &yTaps, const AxisTaps *xTaps, int y, CellSums *sums) {
    const int s = mesh_.spacing, kx = xTaps[0].count, ky = yTaps.count;
    // The nodes of this row blended along y: one column of values per x tap.
    double colX[kMaxTaps] = {}, colY[kMaxTaps] = {};
    for (int k = 0; k < kx; ++k)
      for (int l = 0; l < ky; ++l) {
        const std::size_t node =
            static_cast<std::size_t>(yTaps.node[l]) * mesh_.nodesX + xTaps[0].node[k];
        colX[k] += yTaps.weight[l] * mesh_.x[node];
        colY[k] += yTaps.weight[l] * mesh_.y[node];
      }
    double rowH[kMaxTaps][kMaxTaps][3] = {};
    double rowG[kMaxTaps][2] = {};
    const float margin = static_cast<float>(images_.margin);
    const float limitX = static_cast<float>(images_.reference.width) - margin;
    const float limitY = static_cast<float>(images_.reference.height) - margin;
    const float *moving = &images_.moving.values[static_cast<std::size_t>(y) *
                                                 images_.moving.width + cx * s];
    for (int px = 0; px < s; ++px) {
      const int x = cx * s + px;
      if (x < images_.margin || x >= images_.moving.width - images_.margin) continue;
      sums->considered += 1.0;
      const double *a = xTaps[px].weight;
      double mxd = 0.0, myd = 0.0;
      for (int k = 0; k < kx; ++k) {
        mxd += a[k] * colX[k];
        myd += a[k] * colY[k];
      }
      const float mx = static_cast<float>(mxd), my = static_cast<float>(myd);
      if (!(mx >= margin && mx < limitX && my >= margin && my < limitY)) continue;
      const BilinearTap tap = TapAt(images_.reference.width, images_.reference.height, mx, my);
      const double r = Sample(images_.reference, tap);
      const double gx = Sample(images_.gradX, tap), gy = Sample(images_.gradY, tap);
      const double m = moving[px];
      const double e = intensity_.gain * r + intensity_.offset - m;
      const double gxx = gx * gx, gxy = gx * gy, gyy = gy * gy;
      for (int k = 0; k < kx; ++k) {
        for (int k2 = k; k2 < kx; ++k2) {
          const double aa = a[k] * a[k2];
          rowH[k][k2][0] += aa * gxx;
          rowH[k][k2][1] += aa * gxy;
          rowH[k][k2][2] += aa * gyy;
        }
        rowG[k][0] += a[k] * e * gx;
        rowG[k][1] += a[k] * e * gy;
      }
      sums->squares += e * e;
      sums->n += 1.0;
      sums->r += r;
      sums->m += m;
      sums->rr += r * r;
      sums->rm += r * m;
    }
    const int slots = sums->slots;
    for (int l = 0; l < ky; ++l)
      for (int k = 0; k < kx; ++k) {
        const int slot = l * kx + k;
        sums->g[2 * slot] += yTaps.weight[l] * rowG[k][0];
        sums->g[2 * slot + 1] += yTaps.weight[l] * rowG[k][1];
        for (int l2 = 0; l2 < ky; ++l2)
          for (int k2 = 0; k2 < kx; ++k2) {
            const double bb = yTaps.weight[l] * yTaps.weight[l2];
            const double *row = rowH[std::min(k, k2)][std::max(k, k2)];
            double *h = &sums->h[3 * (slot * slots + l2 * kx + k2)];
            h[0] += bb * row[0];
            h[1] += bb * row[1];
            h[2] += bb * row[2];
          }
      }
  }

  const RefinementImages &images_;
  const PixelMesh &mesh_;
  const Intensity intensity_;
  std::vector<CellSums> &cells_;
};

// Sums of a whole pass, cells added in index order.
struct PassTotals {
  double squares = 0.0, considered = 0.0;
  double n = 0.0, r = 0.0, m = 0.0, rr = 0.0, rm = 0.0;
};

void RunRow(void *pass, int row, int /*slot*/) { static_cast<Pass *>(pass)->Row(row); }

// Least-squares gain and offset that bring r onto m.
Intensity FitIntensity(const PassTotals &t) {
  Intensity fit;
  if (t.n < 2.0) return fit;
  const double varR = t.rr - t.r * t.r / t.n;
  const double cov = t.rm - t.r * t.m / t.n;
  if (varR > 0.0) fit.gain = cov / varR;
  fit.offset = (t.m - fit.gain * t.r) / t.n;
  return fit;
}

// The bending terms: coefficient lists over node indices, the same for x
// and y. Third differences along rows and columns hold the mesh to a smooth
// shape without pulling a curved deformation straight, which second
// differences do, most of all at the image's edges where the data is thin;
// weaker second differences and each cell's twist keep the corners and
// noise-driven shears in check.
struct Term {
  int node[4];
  double c[4];
  int count;
};

constexpr double kCurvatureShare = 0.8;  // of the second differences and twists

std::vector<Term> BendingTerms(int nx, int ny) {
  const double s = kCurvatureShare;
  std::vector<Term> terms;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int k = j * nx + i;
      if (i + 3 < nx) terms.push_back({{k, k + 1, k + 2, k + 3}, {-1, 3, -3, 1}, 4});
      if (j + 3 < ny) terms.push_back({{k, k + nx, k + 2 * nx, k + 3 * nx}, {-1, 3, -3, 1}, 4});
      if (i + 2 < nx) terms.push_back({{k, k + 1, k + 2, 0}, {s, -2 * s, s, 0}, 3});
      if (j + 2 < ny) terms.push_back({{k, k + nx, k + 2 * nx, 0}, {s, -2 * s, s, 0}, 3});
      if (i + 1 < nx && j + 1 < ny)
        terms.push_back({{k, k + 1, k + nx, k + nx + 1}, {s, -s, -s, s}, 4});
    }
  return terms;
}

double TermValue(const Term &term, const std::vector<double> &v) {
  double sum = 0.0;
  for (int a = 0; a < term.count; ++a) sum += term.c[a] * v[term.node[a]];
  return sum;
}

double BendingEnergy(const std::vector<Term> &terms, const PixelMesh &mesh) {
  double sum = 0.0;
  for (const Term &term : terms) {
    const double tx = TermValue(term, mesh.x), ty = TermValue(term, mesh.y);
    sum += tx * tx + ty * ty;
  }
  return 0.5 * sum;
}

class Refinement {
 public:
  Refinement(const RefinementImages &images, const RefinementSettings &settings, int threads,
             PixelMesh *mesh)
      : images_(images),
        settings_(settings),
        pool_(std::max(1, threads - 1)),
        mesh_(*mesh),
        cells_(static_cast<std::size_t>(mesh->nodesX - 1) * (mesh->nodesY - 1)),
        terms_(BendingTerms(mesh->nodesX, mesh->nodesY)) {}

  void Run() {
    intensity_ = FitIntensity(RunPass(mesh_));
    const PassTotals totals = RunPass(mesh_);
    if (totals.n < 1.0) return;
    outsideCost_ = totals.squares / totals.n;
    const double bendingWeight = settings_.bending * MeanDataCurvature(cells_);
    // The sums at the accepted mesh; every pass overwrites all of cells_,
    // so an accepted trial's sums are swapped in, not copied.
    std::vector<CellSums> accepted = cells_;
    double energy = Energy(totals, mesh_, bendingWeight);
    double damping = 1e-3;
    for (int pass = 0; pass < settings_.maxPasses; ++pass) {
      PixelMesh trial = mesh_;
      double largestStep = 0.0;
      if (!Step(accepted, bendingWeight, damping, &trial, &largestStep)) break;
      const double trialEnergy = Energy(RunPass(trial), trial, bendingWeight);
      if (trialEnergy < energy) {
        mesh_ = trial;
        energy = trialEnergy;
        std::swap(accepted, cells_);
        damping = std::max(damping / 3.0, 1e-6);
        if (largestStep < settings_.stopStep) break;
      } else {
        damping *= 4.0;
        if (damping > 1e3) break;
      }
    }
  }

 private:
  // A pixel whose mapped point leaves the reference costs a typical
  // residual, so that pushing pixels out of it never pays.
  double Energy(const PassTotals &t, const PixelMesh &mesh, double bendingWeight) const {
    const double data = t.squares + (t.considered - t.n) * outsideCost_;
    return 0.5 * data + bendingWeight * BendingEnergy(terms_, mesh);
  }

  PassTotals RunPass(const PixelMesh &mesh) {
    Pass pass(images_, mesh, intensity_, &cells_);
    pool_.Launch(&RunRow, &pass, mesh.nodesY - 1);
    pool_.Wait(true);
    PassTotals t;
    for (const CellSums &c : cells_) {
      t.squares += c.squares;
      t.considered += c.considered;
      t.n += c.n;
      t.r += c.r;
      t.m += c.m;
      t.rr += c.rr;
      t.rm += c.rm;
    }
    return t;
  }

  double MeanDataCurvature(const std::vector<CellSums> &cells) const {
    double sum = 0.0;
    for (const CellSums &c : cells)
      for (int slot = 0; slot < c.slots; ++slot) {
        const double *h = &c.h[3 * (slot * c.slots + slot)];
        sum += h[0] + h[2];
      }
    const double gain2 = intensity_.gain * intensity_.gain;
    const double unknowns = 2.0 * mesh_.nodesX * mesh_.nodesY;
    return gain2 * sum / unknowns;
  }

  int Unknown(int node, int component) const { return 2 * node + component; }

  // Solves for the damped Gauss-Newton step from the accepted sums and
  // writes mesh_ + step into `trial`.
  bool Step(const std::vector<CellSums> &cells, double bendingWeight, double damping,
            PixelMesh *trial, double *largestStep) const {
    const int nx = mesh_.nodesX, ny = mesh_.nodesY;
    const int n = 2 * nx * ny;
    // A cell couples nodes up to three rows and columns apart.
    BandedSystem system(n, 6 * nx + 8);
    std::vector<double> rhs(n, 0.0);
    const double gain = intensity_.gain;
    for (const CellSums &c : cells) {
      for (int slot = 0; slot < c.slots; ++slot) {
        const int a = c.node[slot];
        for (int other = slot; other < c.slots; ++other) {
          const double *h = &c.h[3 * (slot * c.slots + other)];
          const int b = c.node[other];
          system.Add(Unknown(a, 0), Unknown(b, 0), gain * gain * h[0]);
          system.Add(Unknown(a, 1), Unknown(b, 1), gain * gain * h[2]);
          system.Add(Unknown(a, 0), Unknown(b, 1), gain * gain * h[1]);
          if (other != slot) system.Add(Unknown(a, 1), Unknown(b, 0), gain * gain * h[1]);
        }
        rhs[Unknown(a, 0)] -= gain * c.g[2 * slot];
        rhs[Unknown(a, 1)] -= gain * c.g[2 * slot + 1];
      }
    }
    for (const Term &term : terms_) {
      const double tx = TermValue(term, mesh_.x), ty = TermValue(term, mesh_.y);
      for (int a = 0; a < term.count; ++a) {
        for (int b = 0; b < term.count; ++b) {
          if (term.node[a] < term.node[b]) continue;
          const double v = bendingWeight * term.c[a] * term.c[b];
          system.Add(Unknown(term.node[a], 0), Unknown(term.node[b], 0), v);
          system.Add(Unknown(term.node[a], 1), Unknown(term.node[b], 1), v);
        }
        rhs[Unknown(term.node[a], 0)] -= bendingWeight * term.c[a] * tx;
        rhs[Unknown(term.node[a], 1)] -= bendingWeight * term.c[a] * ty;
      }
    }
    for (int i = 0; i < n; ++i) system.Add(i, i, damping * system.Diagonal(i) + 1e-9);
    if (!system.Solve(&rhs)) return false;
    *trial = mesh_;
    *largestStep = 0.0;
    for (int node = 0; node < nx * ny; ++node) {
      const double dx = settings_.stepStretch * rhs[Unknown(node, 0)];
      const double dy = settings_.stepStretch * rhs[Unknown(node, 1)];
      trial->x[node] += dx;
      trial->y[node] += dy;
      *largestStep = std::max(*largestStep, std::hypot(dx, dy));
    }
    return true;
  }

  const RefinementImages &images_;
  const RefinementSettings settings_;
  WorkerPool pool_;
  PixelMesh &mesh_;
  std::vector<CellSums> cells_;
  const std::vector<Term> terms_;
  Intensity intensity_;
  double outsideCost_ = 0.0;
};

}  // namespace

void RefineMesh(const RefinementImages &images, const RefinementSettings &settings,
                int threads, PixelMesh *mesh) {
  if (mesh->nodesX < 2 || mesh->nodesY < 2) return;
  Refinement(images, settings, threads, mesh).Run();
}

}  // namespace pairreg
