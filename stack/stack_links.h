// stack_links.h -- which present sections the usable pairs hold together: the stack's connected pieces.
#ifndef PAIRREG_STACK_LINKS_H
#define PAIRREG_STACK_LINKS_H

#include <vector>

#include "neighbour_pairs.h"

// The present sections joined by the pairs `linking` marks, piece by
// piece: each present section's piece number, numbered in z order of the
// pieces' first sections; -1 for an absent section.
class StackLinks {
 public:
  StackLinks(const std::vector<bool> &present, const std::vector<NeighbourPair> &pairs,
             const std::vector<bool> &linking);

  int Pieces() const { return pieces_; }
  int PieceOf(int z) const { return piece_[z]; }
  // Whether pair p links two sections the other linking pairs leave in
  // different pieces: without it, the stack would fall apart there.
  bool OnlyLink(int p) const;
  // Whether pair p, not linking now, would join two pieces.
  bool WouldJoin(int p) const;

 private:
  void Label();

  const std::vector<bool> present_;
  const std::vector<NeighbourPair> pairs_;
  std::vector<bool> linking_;
  std::vector<int> piece_;
  int pieces_ = 0;
};

#endif  // PAIRREG_STACK_LINKS_H
