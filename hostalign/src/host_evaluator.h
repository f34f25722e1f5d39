// host_evaluator.h -- the similarity sums of every tile, computed on the host's cores as the device kernel computes them.
//
// HostEvaluator gives, bit for bit, the six sums per 32 x 32 tile that the
// device kernel gives. Start copies the trial map, hands the tiles to a
// pool of worker threads and returns at once, so the caller draws its
// proposals meanwhile; Wait lends the caller's thread to the remaining
// tiles and stores the sums. Threads are created once per evaluator and
// buffers once per level: a sweep allocates nothing.
#ifndef PAIRREG_HOSTALIGN_HOST_EVALUATOR_H
#define PAIRREG_HOSTALIGN_HOST_EVALUATOR_H

#include <memory>

#include "similarity_evaluator.h"

namespace pairreg {

class HostEvaluator final : public SimilarityEvaluator {
 public:
  // Computes on `threads` threads (0: one per hardware thread): threads - 1
  // workers plus the caller's thread while it waits in Wait. With one
  // thread, one worker computes and the caller only waits, so Start still
  // returns at once.
  explicit HostEvaluator(int threads = 0);
  ~HostEvaluator() override;

  // The level's sides must be tilesX * 32 by tilesY * 32 pixels, and the
  // reference fit 32-bit texel indices; otherwise the process aborts with a
  // message. The image pointers stay borrowed until EndLevel.
  void BeginLevel(const EvalLevel &level) override;
  void EndLevel() override;
  void Start(const MeshNode *trialMap, int sweep) override;
  void Wait(float *tileSums) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pairreg

#endif  // PAIRREG_HOSTALIGN_HOST_EVALUATOR_H
