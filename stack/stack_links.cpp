// stack_links.cpp -- pieces by union-find; a link is the only one when its removal adds a piece.
#include "stack_links.h"

#include <numeric>

namespace {

// A union-find over section indices gives the connected groups, and StackLinks turns its roots
// into piece numbers. Label does that on construction, and OnlyLink runs it again on a copy, so a
// question about one pair leaves the object itself unchanged.
class Joins {
 public:
  explicit Joins(std::size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int Root(int n) {
    while (parent_[n] != n) n = parent_[n] = parent_[parent_[n]];
    return n;
  }
  void Join(int a, int b) {
    a = Root(a), b = Root(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<int> parent_;
};

}  // namespace

StackLinks::StackLinks(const std::vector<bool> &present, const std::vector<NeighbourPair> &pairs,
                       const std::vector<bool> &linking)
    : present_(present), pairs_(pairs), linking_(linking) {
  Label();
}

void StackLinks::Label() {
  Joins joins(present_.size());
  for (std::size_t p = 0; p < pairs_.size(); ++p)
    if (linking_[p]) joins.Join(pairs_[p].a, pairs_[p].b);
  piece_.assign(present_.size(), -1);
  pieces_ = 0;
  std::vector<int> pieceOfRoot(present_.size(), -1);
  // Walking z upwards numbers the pieces by their first present section: four present sections
  // linked 0-1 and 2-3 get 0, 0, 1, 1.
  for (std::size_t z = 0; z < present_.size(); ++z) {
    if (!present_[z]) continue;
    int &number = pieceOfRoot[joins.Root(static_cast<int>(z))];
    if (number < 0) number = pieces_++;
    piece_[z] = number;
  }
}

// Relabels everything for each call. With links 0-1, 1-2 and 0-2, dropping any one still leaves
// one piece, so none is the only link.
bool StackLinks::OnlyLink(int p) const {
  if (!linking_[p]) return false;
  StackLinks without = *this;
  without.linking_[p] = false;
  without.Label();
  return without.pieces_ > pieces_;
}

bool StackLinks::WouldJoin(int p) const {
  return !linking_[p] && piece_[pairs_[p].a] != piece_[pairs_[p].b];
}
