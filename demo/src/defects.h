// defects.h -- a moving image's fold and crack: their bands, what the image shows there, and how they move the tissue beside them.
#ifndef PAIRREG_DEMOPAIR_DEFECTS_H
#define PAIRREG_DEMOPAIR_DEFECTS_H

#include <pairreg/demopair.h>

#include "random_source.h"

namespace demopair {

class Defects {
 public:
  enum class Shows { kTissue, kFold, kResin };

  // Draws a fold and a crack for an image of `size` pixels and keeps those
  // that `flags` (DemoDefects) asks for; both are always drawn, so that a
  // fold is the same with or without a crack.
  Defects(int size, unsigned flags, RandomSource &random);

  bool Any() const { return fold_.present || crack_.present; }
  const DemoDefect &Fold() const { return fold_; }
  const DemoDefect &Crack() const { return crack_; }
  // The largest displacement the defects add, pixels.
  double LargestShift() const;

  // Adds the defects' displacement of the moving image's position (x, y).
  void AddDisplacement(double x, double y, double *dx, double *dy) const;
  // What the moving image shows at (x, y); a crack through a fold opens it.
  Shows At(double x, double y) const;
  // The fold's gray at (x, y) of its band, in the scene's gray levels.
  double FoldGray(double x, double y) const;
  // False within a band or 2 pixels of it.
  bool Usable(double x, double y) const;

 private:
  static constexpr int kStreaks = 3;
  DemoDefect fold_{}, crack_{};
  double streakPhase_[kStreaks] = {};
  double alongPhase_ = 0.0;
  double alongWavelength_ = 1.0;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_DEFECTS_H
