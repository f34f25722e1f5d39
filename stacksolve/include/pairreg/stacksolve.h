// stacksolve.h -- the global solve of a section stack: every section's mesh placed in one frame from its neighbours' correspondences.
//
// Section z has a mesh of nodesX x nodesY nodes on its own image grid, node
// (i, j) at pixel (i * spacing, j * spacing). The unknowns are where the
// nodes lie in the stack frame. A correspondence says that node (i, j) of
// section a matches the continuous point q of section b = a + d
// (1 <= d <= k); its residual is P_a(node) - P_b(q), P_b bilinear between
// b's nodes. The solve minimises
//   sum of weight * distanceWeight[d-1] * Huber(|residual|), a residual
//   beyond rejectScale left out
//   + stretch * sum over neighbouring nodes of |(P(n') - P(n)) - L (x(n') - x(n))|^2
//   + bending * sum of |P(n-1) - 2 P(n) + P(n+1)|^2 along rows and columns
//   + anchor * sum of |P(n) - C(x(n))|^2
// where C is the section's coarse transform and L its linear part. The
// stretch term holds each cell to its shape under the coarse transform,
// so a section bends smoothly but can neither collapse nor fold; the
// bending term spreads a bend over many cells. The frame is fixed without
// holding any section: each section is tied, weakly beside its
// correspondences, to its coarse rotation and scale, so the stack turns
// and scales as its coarse transforms do on average and cannot shrink to
// lower the correspondences' cost; and the tiny anchor pins the one motion
// every other term ignores, a shared translation, so that at the optimum
// the mean displacement P - C of each connected piece of the stack is
// zero. Huber's loss bounds a bad correspondence's pull, but a garbled
// pair's hundreds of bounded pulls would still rather shrink a run of
// sections together; correspondences beyond the rejection scale, which
// the coarse placement already shows, are left out. Each correspondence
// the loss weakened or left out is reported.
//
// Long stacks are solved in overlapping blocks of blockSections sections:
// a block holds its first k sections at the previous block's solution and
// keeps the last (overlap - k) unsettled, to be solved again by the next
// block with the sections beyond them. Only one block's sections and
// correspondences are in memory at once. A blocked solve takes its frame
// from its first block; with an overlap of 16 and more it agrees with one
// whole solve to a few hundredths of a pixel after one transform within
// a few thousandths of the identity.
//
// The x and the y of the positions are two systems with one matrix, each
// solved on a thread of its own in a fixed order, so the result never
// depends on the machine's threads.
#ifndef PAIRREG_STACKSOLVE_H
#define PAIRREG_STACKSOLVE_H

#include <functional>
#include <string>
#include <vector>

namespace pairreg {

// X = a[0] + a[1] x + a[2] y, Y = a[3] + a[4] x + a[5] y: pixels to frame.
struct StackAffine {
  double a[6] = {0, 1, 0, 0, 0, 1};
};

// One z place of the stack. A missing section keeps its place.
struct StackSection {
  bool present = true;
  int nodesX = 0;
  int nodesY = 0;
  StackAffine coarse;
  // Cells where the section may part (a fold, a crack): (nodesX - 1) x
  // (nodesY - 1), row-major, non-zero where the stretch and bending of the
  // edges around the cell count only a thousandth. Empty: none.
  std::vector<unsigned char> loose;
};

struct StackCorrespondence {
  int sectionA = 0;  // z of a
  int sectionB = 0;  // z of b, a + 1 .. a + k
  int nodeI = 0;     // the node of a
  int nodeJ = 0;
  double qx = 0;     // the matching point of b, in b's pixels
  double qy = 0;
  double weight = 1;  // match quality
};

struct StackSolveSettings {
  double spacing = 32;
  // Weight of the correspondences of pairs d apart, d = 1 .. k.
  std::vector<double> distanceWeights = {1.0, 0.5};
  // Pixels; 0: from the residuals themselves, round by round and block
  // by block: twice their spread (judged from their median, so that the
  // outliers do not set it), at least leastHuberScale. A stack's pairs
  // agree to a tenth of a pixel on clean sections and to several on real
  // tissue, and no one constant suits both.
  double huberScale = 2.0;
  double leastHuberScale = 0.5;
  // A correspondence whose residual is larger than this (pixels) counts
  // no more, from the coarse placement on; 0 keeps them all. The coarse
  // transforms must be closer than this to the solve.
  double rejectScale = 20.0;
  double stretch = 0.01;
  double bending = 0.01;
  double anchor = 1e-6;
  int blockSections = 64;
  int overlap = 16;  // at least 2 k
  int reweightings = 10;
  // Reweighting stops once no node moves more than this (pixels).
  double settled = 1e-2;
};

// Appends to `out` every correspondence whose two sections lie in [z0, z1);
// others may come too and are ignored.
using CorrespondenceSource =
    std::function<void(int z0, int z1, std::vector<StackCorrespondence> *out)>;

struct DownWeighted {
  int sectionA;
  int sectionB;
  int nodeI;
  int nodeJ;
  double residual;  // pixels
};

// The residuals of one pair's correspondences after the solve.
struct PairResiduals {
  int sectionA = 0;
  int sectionB = 0;
  int correspondences = 0;
  double rms = 0;
  double median = 0;
  int beyondHuber = 0;  // weakened by the loss or left out
  double huberScale = 0;  // the scale they lie beyond: its block's last, pixels
};

enum class SectionStatus { kSolved, kNoCorrespondence, kMissing };

struct SolvedSection {
  int z = 0;
  // kNoCorrespondence: none, or all left out; the section stays at its
  // coarse transform.
  SectionStatus status = SectionStatus::kMissing;
  int nodesX = 0;
  int nodesY = 0;
  std::vector<double> x;  // frame position of node j * nodesX + i
  std::vector<double> y;
  // Over the correspondences that touch the section, as a or as b.
  int correspondences = 0;
  double rms = 0;
  double p95 = 0;
  double largest = 0;
  // Those beyond the Huber scale after the solve (weakened by the loss, or
  // left out beyond the rejection scale), listed with section a.
  std::vector<DownWeighted> downWeighted;
  // The pairs in which the section is a, in order of b.
  std::vector<PairResiduals> pairs;
};

// Receives each section once, in z order, when its placement is final.
using SectionSink = std::function<void(SolvedSection &&section)>;

// Returns "" after handing every z place to `sink`, or one line saying
// what is wrong. Sections and settings are checked before anything is
// solved; a correspondence only when its block is, so sections of earlier
// blocks may have been handed over by then. A correspondence whose point
// q lies outside b's mesh is left out.
std::string SolveStack(const std::vector<StackSection> &sections,
                       const StackSolveSettings &settings,
                       const CorrespondenceSource &source, const SectionSink &sink);

// The same, with the correspondences in hand and the sections collected.
std::string SolveStack(const std::vector<StackSection> &sections,
                       const StackSolveSettings &settings,
                       const std::vector<StackCorrespondence> &correspondences,
                       std::vector<SolvedSection> *solved);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_H
