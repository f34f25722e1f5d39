// composite_truths.h -- truths for a stack run on distorted real sections, in the frame of a run on the undistorted slices.
#ifndef PAIRREG_DEMOPAIR_COMPOSITE_TRUTHS_H
#define PAIRREG_DEMOPAIR_COMPOSITE_TRUTHS_H

#include <string>

#include "stack_nodes.h"

namespace demopair {

// A temporary folder of truths truth/<name>.map, one for each listed
// section that has a truth (distorted pixel -> slice pixel) and whose
// undistorted counterpart has a map (slice pixel -> that run's frame):
// node p holds that map at its truth's position, so that the undistorted
// run's placement is the truth the distorted run is measured against.
// Sections correspond by z: the list's z-th line, and the undistorted
// run's stack.tsv row of that z. Nodes whose slice position lies within a
// cell of the slice's edge, or beyond it, have c 0: no run places them.
// The folder goes with the object.
class CompositeTruths {
 public:
  CompositeTruths() = default;
  CompositeTruths(const CompositeTruths &) = delete;
  CompositeTruths &operator=(const CompositeTruths &) = delete;
  ~CompositeTruths();

  // `against` is the undistorted run's output folder; false with one line in `error`.
  bool Write(const StackFiles &files, const std::string &against, char *error);
  const std::string &Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_COMPOSITE_TRUTHS_H
