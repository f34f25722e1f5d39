// mesh_refinement.cpp -- the per-cell Gauss-Newton sums, the bending penalty and the damped steps.
#include "mesh_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "bending_terms.h"
#include "mesh_system.h"
#include "spline_map.h"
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
  double squares = 0.0;                    // sum of w e^2
  double outside = 0.0;                    // what the pixels mapped off the reference cost
  double offReference = 0.0;               // the weight of those pixels
  // For the gain and offset: the weight of the valid pixels and the
  // weighted moments of r and m.
  double n = 0.0, r = 0.0, m = 0.0, rr = 0.0, rm = 0.0;
};

struct Intensity {
  double gain = 1.0, offset = 0.0;
};

// What a pixel mapped off the reference costs, once the descent's start is known.
struct Leaving {
  const PixelMesh *start = nullptr;  // null: nothing yet
  double typical = 0.0;              // mean squared residual at the start
};

class Pass {
 public:
  // `momentsOnly`: only what the gain and offset fit needs.
  Pass(const RefinementImages &images, const PixelMesh &mesh, Intensity intensity,
       const Leaving &leaving, bool momentsOnly, std::vector<CellSums> *cells)
      : images_(images),
        mesh_(mesh),
        intensity_(intensity),
        leaving_(leaving),
        momentsOnly_(momentsOnly),
        cells_(*cells) {}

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
    const std::size_t rowStart = static_cast<std::size_t>(y) * images_.moving.width + cx * s;
    const float *moving = &images_.moving.values[rowStart];
    const float *movingWeight =
        images_.movingWeight.values.empty() ? nullptr : &images_.movingWeight.values[rowStart];
    for (int px = 0; px < s; ++px) {
      const int x = cx * s + px;
      if (x < images_.margin || x >= images_.moving.width - images_.margin) continue;
      const double mw = movingWeight ? movingWeight[px] : 1.0;
      if (mw == 0.0) continue;
      const double *a = xTaps[px].weight;
      double mxd = 0.0, myd = 0.0;
      for (int k = 0; k < kx; ++k) {
        mxd += a[k] * colX[k];
        myd += a[k] * colY[k];
      }
      const float mx = static_cast<float>(mxd), my = static_cast<float>(myd);
      const double m = moving[px];
      if (!Inside(mx, my)) {
        sums->outside += mw * LeavingCost(x, y, m);
        sums->offReference += mw;
        continue;
      }
      const BilinearTap tap = TapAt(images_.reference.width, images_.reference.height, mx, my);
      const double w = mw * ReferenceWeight(tap);
      if (w == 0.0) continue;
      const double r = Sample(images_.reference, tap);
      sums->n += w;
      sums->r += w * r;
      sums->m += w * m;
      sums->rr += w * r * r;
      sums->rm += w * r * m;
      if (momentsOnly_) continue;
      const double gx = Sample(images_.gradX, tap), gy = Sample(images_.gradY, tap);
      const double e = intensity_.gain * r + intensity_.offset - m;
      const double we = w * e;
      const double gxx = w * gx * gx, gxy = w * gx * gy, gyy = w * gy * gy;
      for (int k = 0; k < kx; ++k) {
        for (int k2 = k; k2 < kx; ++k2) {
          const double aa = a[k] * a[k2];
          rowH[k][k2][0] += aa * gxx;
          rowH[k][k2][1] += aa * gxy;
          rowH[k][k2][2] += aa * gyy;
        }
        rowG[k][0] += a[k] * we * gx;
        rowG[k][1] += a[k] * we * gy;
      }
      sums->squares += we * e;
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

  // The least weight among the texels a sample reads: one masked texel
  // makes the sample meaningless.
  double ReferenceWeight(const BilinearTap &t) const {
    if (images_.referenceWeight.values.empty()) return 1.0;
    const float *v = images_.referenceWeight.values.data();
    return std::min(std::min(v[t.i00], v[t.i10]), std::min(v[t.i01], v[t.i11]));
  }

  // Points this close to the reference's edges read made-up neighbours.
  bool Inside(float mx, float my) const {
    const float margin = static_cast<float>(images_.margin);
    return mx >= margin && mx < static_cast<float>(images_.reference.width) - margin &&
           my >= margin && my < static_cast<float>(images_.reference.height) - margin;
  }

  // A pixel pushed off the reference costs what it cost where the descent
  // started, and no less than a typical residual: pushing a badly fitting
  // pixel out must never pay, or the descent shrinks the map away from
  // the structures it cannot match.
  double LeavingCost(int x, int y, double m) const {
    if (!leaving_.start) return 0.0;
    double sx, sy;
    SplineMapAt(*leaving_.start, x + 0.5, y + 0.5, &sx, &sy);
    const float fx = static_cast<float>(sx), fy = static_cast<float>(sy);
    if (!Inside(fx, fy)) return leaving_.typical;
    const BilinearTap tap = TapAt(images_.reference.width, images_.reference.height, fx, fy);
    if (ReferenceWeight(tap) == 0.0) return leaving_.typical;
    const double e = intensity_.gain * Sample(images_.reference, tap) + intensity_.offset - m;
    return std::max(e * e, leaving_.typical);
  }

  const RefinementImages &images_;
  const PixelMesh &mesh_;
  const Intensity intensity_;
  const Leaving leaving_;
  const bool momentsOnly_;
  std::vector<CellSums> &cells_;
};

// Sums of a whole pass, cells added in index order.
struct PassTotals {
  double squares = 0.0, outside = 0.0, offReference = 0.0;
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

// The penalties' weights, scaled to the data term's mean curvature.
struct Weights {
  double bending = 0.0, pull = 0.0;
};

class Refinement {
 public:
  Refinement(const RefinementImages &images, const RefinementSettings &settings, int threads,
             const PixelMesh &anchor, PixelMesh *mesh)
      : images_(images),
        settings_(settings),
        pool_(std::max(1, threads - 1)),
        anchor_(anchor),
        start_(*mesh),
        mesh_(*mesh),
        cells_(static_cast<std::size_t>(mesh->nodesX - 1) * (mesh->nodesY - 1)),
        terms_(BendingTerms(mesh->nodesX, mesh->nodesY)),
        system_(mesh->nodesX, mesh->nodesY) {}

  void Run() {
    intensity_ = FitIntensity(RunPass(mesh_, true));
    PassTotals totals = RunPass(mesh_);
    if (totals.n < 1.0) return;
    leaving_ = {&start_, totals.squares / totals.n};
    totals.outside = totals.offReference * leaving_.typical;
    const double curvature = MeanDataCurvature(cells_);
    const Weights weights{settings_.bending * curvature, settings_.pull * curvature};
    // The sums at the accepted mesh; every pass overwrites all of cells_,
    // so an accepted trial's sums are swapped in, not copied.
    std::vector<CellSums> accepted = cells_;
    double energy = Energy(totals, mesh_, weights);
    double damping = 1e-3;
    for (int pass = 0; pass < settings_.maxPasses; ++pass) {
      PixelMesh trial = mesh_;
      double largestStep = 0.0;
      if (!Step(accepted, weights, damping, &trial, &largestStep)) break;
      const double trialEnergy = Energy(RunPass(trial), trial, weights);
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
  double Energy(const PassTotals &t, const PixelMesh &mesh, const Weights &w) const {
    double pull = 0.0;
    for (std::size_t k = 0; k < mesh.x.size(); ++k) {
      const double dx = mesh.x[k] - anchor_.x[k], dy = mesh.y[k] - anchor_.y[k];
      pull += dx * dx + dy * dy;
    }
    return 0.5 * (t.squares + t.outside + w.pull * pull) +
           w.bending * BendingEnergy(terms_, mesh.x, mesh.y);
  }

  PassTotals RunPass(const PixelMesh &mesh, bool momentsOnly = false) {
    Pass pass(images_, mesh, intensity_, leaving_, momentsOnly, &cells_);
    pool_.Launch(&RunRow, &pass, mesh.nodesY - 1);
    pool_.Wait(true);
    PassTotals t;
    for (const CellSums &c : cells_) {
      t.squares += c.squares;
      t.outside += c.outside;
      t.offReference += c.offReference;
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

  static int Unknown(int node, int component) { return 2 * node + component; }

  // Solves for the damped Gauss-Newton step from the accepted sums and
  // writes mesh_ + step, within the trust region, into `trial`.
  bool Step(const std::vector<CellSums> &cells, const Weights &weights, double damping,
            PixelMesh *trial, double *largestStep) {
    const int n = system_.Unknowns();
    system_.Clear();
    std::vector<double> rhs(n, 0.0);
    AddData(cells, &system_, &rhs);
    AddPenalties(weights, &system_, &rhs);
    for (int i = 0; i < n; ++i) system_.Add(i, i, damping * system_.Diagonal(i) + 1e-9);
    if (!system_.Solve(&rhs)) return false;
    for (double &v : rhs) v *= settings_.stepStretch;
    *trial = Bounded(rhs, largestStep);
    return true;
  }

  void AddData(const std::vector<CellSums> &cells, MeshSystem *system,
               std::vector<double> *rhs) const {
    const double gain = intensity_.gain;
    for (const CellSums &c : cells) {
      for (int slot = 0; slot < c.slots; ++slot) {
        const int a = c.node[slot];
        for (int other = slot; other < c.slots; ++other) {
          const double *h = &c.h[3 * (slot * c.slots + other)];
          const int b = c.node[other];
          system->Add(Unknown(a, 0), Unknown(b, 0), gain * gain * h[0]);
          system->Add(Unknown(a, 1), Unknown(b, 1), gain * gain * h[2]);
          system->Add(Unknown(a, 0), Unknown(b, 1), gain * gain * h[1]);
          if (other != slot) system->Add(Unknown(a, 1), Unknown(b, 0), gain * gain * h[1]);
        }
        (*rhs)[Unknown(a, 0)] -= gain * c.g[2 * slot];
        (*rhs)[Unknown(a, 1)] -= gain * c.g[2 * slot + 1];
      }
    }
  }

  void AddPenalties(const Weights &w, MeshSystem *system, std::vector<double> *rhs) const {
    for (const Term &term : terms_) {
      const double tx = TermValue(term, mesh_.x), ty = TermValue(term, mesh_.y);
      for (int a = 0; a < term.count; ++a) {
        for (int b = 0; b < term.count; ++b) {
          if (term.node[a] < term.node[b]) continue;
          const double v = w.bending * term.c[a] * term.c[b];
          system->Add(Unknown(term.node[a], 0), Unknown(term.node[b], 0), v);
          system->Add(Unknown(term.node[a], 1), Unknown(term.node[b], 1), v);
        }
        (*rhs)[Unknown(term.node[a], 0)] -= w.bending * term.c[a] * tx;
        (*rhs)[Unknown(term.node[a], 1)] -= w.bending * term.c[a] * ty;
      }
    }
    for (std::size_t k = 0; k < mesh_.x.size(); ++k) {
      const int node = static_cast<int>(k);
      system->Add(Unknown(node, 0), Unknown(node, 0), w.pull);
      system->Add(Unknown(node, 1), Unknown(node, 1), w.pull);
      (*rhs)[Unknown(node, 0)] -= w.pull * (mesh_.x[k] - anchor_.x[k]);
      (*rhs)[Unknown(node, 1)] -= w.pull * (mesh_.y[k] - anchor_.y[k]);
    }
  }

  // mesh_ moved by `step`, shortened as a whole so that no node steps
  // further than settings_.maxStep cells (the direction stays a descent
  // direction), and each node then held within settings_.maxMove cells of
  // the anchor. Far from the truth the quadratic model means nothing, and
  // an unbounded step on thin data once threw nodes thousands of pixels.
  PixelMesh Bounded(const std::vector<double> &step, double *largestStep) const {
    const std::size_t nodes = mesh_.x.size();
    double largest = 0.0;
    for (std::size_t k = 0; k < nodes; ++k)
      largest = std::max(largest, std::hypot(step[2 * k], step[2 * k + 1]));
    const double maxStep = settings_.maxStep * mesh_.spacing;
    const double scale = largest > maxStep ? maxStep / largest : 1.0;
    const double maxMove = settings_.maxMove * mesh_.spacing;
    PixelMesh trial = mesh_;
    *largestStep = 0.0;
    for (std::size_t k = 0; k < nodes; ++k) {
      double dx = mesh_.x[k] + scale * step[2 * k] - anchor_.x[k];
      double dy = mesh_.y[k] + scale * step[2 * k + 1] - anchor_.y[k];
      const double move = std::hypot(dx, dy);
      if (move > maxMove) {
        dx *= maxMove / move;
        dy *= maxMove / move;
      }
      trial.x[k] = anchor_.x[k] + dx;
      trial.y[k] = anchor_.y[k] + dy;
      *largestStep = std::max(*largestStep, std::hypot(trial.x[k] - mesh_.x[k],
                                                       trial.y[k] - mesh_.y[k]));
    }
    return trial;
  }

  const RefinementImages &images_;
  const RefinementSettings settings_;
  WorkerPool pool_;
  const PixelMesh &anchor_;
  const PixelMesh start_;
  PixelMesh &mesh_;
  std::vector<CellSums> cells_;
  const std::vector<Term> terms_;
  MeshSystem system_;
  Intensity intensity_;
  Leaving leaving_;
};

}  // namespace

void RefineMesh(const RefinementImages &images, const RefinementSettings &settings,
                int threads, const PixelMesh &anchor, PixelMesh *mesh) {
  if (mesh->nodesX < 2 || mesh->nodesY < 2) return;
  Refinement(images, settings, threads, anchor, mesh).Run();
}

}  // namespace pairreg
