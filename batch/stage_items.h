// stage_items.h -- how a program's stage gets its items done: here one after another, or shared out over MPI ranks (mpi_stages.h) by the same work.
#ifndef PAIRREG_BATCH_STAGE_ITEMS_H
#define PAIRREG_BATCH_STAGE_ITEMS_H

#include <functional>
#include <string>
#include <vector>

// One item's work, its result as text (of any bytes). It may run on a
// second thread beside the caller's, so it changes nothing shared.
using StageItemWork = std::function<std::string(int item)>;
// Takes an item's result; false when the stage has failed and needs no
// more items (those already handed out are still taken).
using StageItemTake = std::function<bool(int item, std::string result)>;

class StageItems {
 public:
  virtual ~StageItems() = default;
  // Does every one of `items` through `work` (or, elsewhere, through the
  // work that stage `name` makes from `context`: the same) and hands each
  // result to `take` on the calling thread, until it says to stop. Here:
  // in order, one at a time.
  virtual void Run(const std::string &name, const std::string &context,
                   const std::vector<int> &items, const StageItemWork &work,
                   const StageItemTake &take) {
    (void)name;
    (void)context;
    for (int item : items)
      if (!take(item, work(item))) return;
  }
  // How many share the items: a stage may cut its work in more pieces
  // for more ranks, where that changes no result.
  virtual int Ranks() const { return 1; }
};

#endif  // PAIRREG_BATCH_STAGE_ITEMS_H
