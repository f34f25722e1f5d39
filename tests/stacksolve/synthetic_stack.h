// synthetic_stack.h -- stacks whose truth is known: each section's smooth deformation, its coarse transform, and correspondences measured from the truth.
#ifndef PAIRREG_TESTS_SYNTHETIC_STACK_H
#define PAIRREG_TESTS_SYNTHETIC_STACK_H

#include <vector>

#include <pairreg/stacksolve.h>

namespace pairreg {

struct SyntheticOptions {
  int sections = 16;
  int nodesX = 9;
  int nodesY = 9;
  int reach = 2;
  double spacing = 32;
  double deformation = 3;   // pixels, the amplitude of each section's own warp
  double coarseShift = 3;   // pixels, how far the coarse transform misses
  double coarseTurn = 0.005;  // radians
  double pointNoise = 0.1;  // pixels, each correspondence's own error
  double pairNoise = 0;     // pixels, one shift shared by a pair's correspondences
  unsigned seed = 1;
};

// Where a section's pixels lie in the specimen: a rotation, a shift and a
// sine wave along each axis.
struct SectionTruth {
  double turn, shiftX, shiftY;
  double amplitudeX, amplitudeY, phaseX, phaseY, wave;

  void Place(double px, double py, double *x, double *y) const;
  // The pixel that lands on (x, y).
  void Invert(double x, double y, double *px, double *py) const;
};

// A stack's truth and coarse transforms, with its correspondences made on
// demand, block by block, so that a long stack needs no more memory than
// its sections' few numbers.
class SyntheticTruth {
 public:
  explicit SyntheticTruth(const SyntheticOptions &options);
  const std::vector<StackSection> &Sections() const { return sections_; }
  const SectionTruth &Truth(int z) const { return truth_[z]; }
  // Appends the correspondences of every pair within [z0, z1), all of a's
  // nodes matched; a pair's noise depends on the pair only.
  void AppendMatches(int z0, int z1, std::vector<StackCorrespondence> *out) const;

 private:
  SyntheticOptions options_;
  std::vector<SectionTruth> truth_;
  std::vector<StackSection> sections_;
};

struct SyntheticStack {
  std::vector<StackSection> sections;
  std::vector<StackCorrespondence> matches;
  // Where each node of section z lies in the specimen.
  std::vector<std::vector<double>> truthX;
  std::vector<std::vector<double>> truthY;
};

SyntheticStack MakeSyntheticStack(const SyntheticOptions &options);

// Each solved section's RMS distance to the truth after the one affine
// transform, fitted over all solved sections, that best maps the solve
// onto the truth (leaving out section `skip`); 0 for sections not solved. The fitted transform's linear
// part goes to `linear` when given.
std::vector<double> ErrorsAfterSharedAffine(const std::vector<SolvedSection> &solved,
                                            const SyntheticStack &stack,
                                            double linear[4] = nullptr, int skip = -1);

}  // namespace pairreg

#endif  // PAIRREG_TESTS_SYNTHETIC_STACK_H
