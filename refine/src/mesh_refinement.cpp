// mesh_refinement.cpp -- the passes' totals, the bending penalty and the damped Gauss-Newton steps.
#include "mesh_refinement.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bending_terms.h"
#include "mesh_system.h"
#include "refinement_pass.h"
#include "worker_pool.h"

namespace pairreg {

namespace {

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

// The usable share of each cell's pixels within the image's extent (its
// padding is no defect): the mean moving weight.
std::vector<double> UsableShares(const RefinementImages &images, const PixelMesh &mesh) {
  const int cellsX = mesh.nodesX - 1, cellsY = mesh.nodesY - 1, s = mesh.spacing;
  const Plane &weight = images.movingWeight;
  const int width = images.extentWidth > 0 ? images.extentWidth : weight.width;
  const int height = images.extentHeight > 0 ? images.extentHeight : weight.height;
  std::vector<double> shares(static_cast<std::size_t>(cellsX) * cellsY, 1.0);
  for (int cy = 0; cy < cellsY; ++cy)
    for (int cx = 0; cx < cellsX; ++cx) {
      double sum = 0.0, count = 0.0;
      for (int y = cy * s; y < std::min((cy + 1) * s, height); ++y)
        for (int x = cx * s; x < std::min((cx + 1) * s, width); ++x) {
          sum += weight.at(x, y);
          count += 1.0;
        }
      if (count > 0) shares[static_cast<std::size_t>(cy) * cellsX + cx] = sum / count;
    }
  return shares;
}

std::vector<Term> MeshBendingTerms(const RefinementImages &images, const PixelMesh &mesh,
                                   const RefinementSettings &settings) {
  std::vector<Term> terms = BendingTerms(mesh.nodesX, mesh.nodesY);
  if (images.movingWeight.values.empty() || settings.defectBending >= 1.0) return terms;
  WeakenAtDefects(UsableShares(images, mesh), mesh.nodesX, mesh.nodesY, settings.defectBending,
                  &terms);
  const double tension = settings.defectTension;
  if (tension <= 0) return terms;
  for (Term &term : terms) {
    if (term.weight == 1.0) continue;
    const double tx = TermValue(term, mesh.x), ty = TermValue(term, mesh.y);
    const double bent = (tx * tx + ty * ty) / (tension * tension);
    term.weight = std::max(term.weight, 1.0 / (1.0 + bent));
  }
  return terms;
}

bool StopAsked(const RefinementSettings &settings) {
  return settings.shouldStop && settings.shouldStop();
}

// A Gauss-Newton step is a guess the next pass corrects: a residual of a
// millionth moves no node by a measurable fraction of a pixel.
constexpr double kStepTolerance = 1e-6;

class Refinement {
 public:
  Refinement(const RefinementImages &images, const RefinementSettings &settings, WorkerPool &pool,
             const PixelMesh &anchor, PixelMesh *mesh)
      : images_(images),
        settings_(settings),
        pool_(pool),
        anchor_(anchor),
        start_(*mesh),
        mesh_(*mesh),
        cells_(static_cast<std::size_t>(mesh->nodesX - 1) * (mesh->nodesY - 1)),
        terms_(MeshBendingTerms(images, *mesh, settings)),
        system_(mesh->nodesX, mesh->nodesY, kStepTolerance),
        rowSums_(ChooseRowSums(settings.vectorPath, images.reference, mesh->spacing, images.margin)) {}

  void Run() {
    intensity_ = FitIntensity(RunPass(mesh_, Pass::kMoments));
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
      if (StopAsked(settings_)) break;
      PixelMesh trial = mesh_;
      double largestStep = 0.0;
      if (!Step(accepted, weights, damping, &trial, &largestStep)) break;
      // Gauss-Newton's curvature changes little over a short step: only a
      // long one has it summed anew.
      const Pass::Mode mode =
          largestStep > settings_.curvatureStep ? Pass::kFull : Pass::kGradient;
      const double trialEnergy = Energy(RunPass(trial, mode, &accepted), trial, weights);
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

  PassTotals RunPass(const PixelMesh &mesh, Pass::Mode mode = Pass::kFull,
                     const std::vector<CellSums> *curvature = nullptr) {
    Pass pass(images_, mesh, intensity_, leaving_, mode, curvature, rowSums_, &cells_);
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
    if (!system_.Solve(&rhs, &pool_)) return false;
    for (double &v : rhs) v *= settings_.stepStretch;
    *trial = Bounded(rhs, largestStep);
    return true;
  }

  // The cells' sums into the system, in bands of node rows on the pool:
  // a band adds what every cell brings to the entries of its own nodes,
  // cell after cell, so each entry receives its terms in the order a
  // single thread would add them.
  void AddData(const std::vector<CellSums> &cells, MeshSystem *system,
               std::vector<double> *rhs) {
    struct Job {
      const Refinement *refinement;
      const std::vector<CellSums> *cells;
      MeshSystem *system;
      std::vector<double> *rhs;
    } job{this, &cells, system, rhs};
    const int bands = (mesh_.nodesY + kBandNodeRows - 1) / kBandNodeRows;
    pool_.Launch([](void *context, int band, int) {
      const Job &j = *static_cast<const Job *>(context);
      j.refinement->AddDataBand(*j.cells, band, j.system, j.rhs);
    }, &job, bands);
    pool_.Wait(true);
  }

  static constexpr int kBandNodeRows = 8;

  void AddDataBand(const std::vector<CellSums> &cells, int band, MeshSystem *system,
                   std::vector<double> *rhs) const {
    const double gain = intensity_.gain;
    const int nodesX = mesh_.nodesX, cellsX = mesh_.nodesX - 1, cellsY = mesh_.nodesY - 1;
    const int first = band * kBandNodeRows, end = first + kBandNodeRows;
    // A cell's spline reads nodes from two rows above its own to three
    // below (at the mesh's edges).
    const int cyFirst = std::max(0, first - 3), cyEnd = std::min(cellsY, end + 3);
    for (int cy = cyFirst; cy < cyEnd; ++cy)
      for (int cx = 0; cx < cellsX; ++cx) {
        const CellSums &c = cells[static_cast<std::size_t>(cy) * cellsX + cx];
        for (int slot = 0; slot < c.slots; ++slot) {
          const int a = c.node[slot], row = a / nodesX;
          if (row < first || row >= end) continue;
          for (int other = 0; other < c.slots; ++other) {
            const int low = std::min(slot, other), high = std::max(slot, other);
            const double *h = &c.h[3 * (low * c.slots + high)];
            const double xy = gain * gain * h[1];
            system->AddToBlock(a, c.node[other], gain * gain * h[0], xy, xy, gain * gain * h[2]);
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
          const double v = w.bending * term.weight * term.c[a] * term.c[b];
          system->Add(Unknown(term.node[a], 0), Unknown(term.node[b], 0), v);
          system->Add(Unknown(term.node[a], 1), Unknown(term.node[b], 1), v);
        }
        (*rhs)[Unknown(term.node[a], 0)] -= w.bending * term.weight * term.c[a] * tx;
        (*rhs)[Unknown(term.node[a], 1)] -= w.bending * term.weight * term.c[a] * ty;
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
  WorkerPool &pool_;
  const PixelMesh &anchor_;
  const PixelMesh start_;
  PixelMesh &mesh_;
  std::vector<CellSums> cells_;
  const std::vector<Term> terms_;
  MeshSystem system_;
  const RowSumsFunction rowSums_;
  Intensity intensity_;
  Leaving leaving_;
};

}  // namespace

void RefineMesh(const RefinementImages &images, const RefinementSettings &settings,
                WorkerPool &pool, const PixelMesh &anchor, PixelMesh *mesh) {
  if (mesh->nodesX < 2 || mesh->nodesY < 2 || StopAsked(settings)) return;
  Refinement(images, settings, pool, anchor, mesh).Run();
}

void RefineMesh(const RefinementImages &images, const RefinementSettings &settings,
                int threads, const PixelMesh &anchor, PixelMesh *mesh) {
  WorkerPool pool(std::max(1, threads - 1));
  RefineMesh(images, settings, pool, anchor, mesh);
}

}  // namespace pairreg
