// device_evaluator.h -- the search's evaluator on the device: every device operation of a call, a level and a sweep, in order.
//
// A call creates the timing events and the channel descriptions; a level
// allocates the result buffer and the three arrays, uploads both image
// levels and binds the textures; a sweep uploads the trial map and launches
// evalKernel (sweep 0 first launches once untimed and times the second
// launch), and Wait reads the sums back. Every operation's failure ends the
// process with the engine's report for it.
#ifndef PAIRREG_ENGINE_DEVICE_EVALUATOR_H
#define PAIRREG_ENGINE_DEVICE_EVALUATOR_H

#include <cstddef>

#include "devrt.h"
#include "similarity_evaluator.h"

namespace pairreg {

class DeviceEvaluator final : public SimilarityEvaluator {
 public:
  void BeginCall() override;
  void BeforeLevels() override;
  void EndCall() override;
  void BeginLevel(const EvalLevel &level) override;
  void EndLevel() override;
  void Start(const MeshNode *trialMap, int sweep) override;
  void Wait(float *tileSums) override;

 private:
  void AllocateLevel();
  void UploadImages();
  void BindTextures();
  void Launch();
  // Records the stop event and waits for it and for the device; the time
  // since the start event is taken and dropped.
  void StopTiming();

  devrt::Event start_ = nullptr;
  devrt::Event stop_ = nullptr;
  devrt::ChannelDesc mapDesc_, imageDesc_, referenceDesc_;

  EvalLevel level_{};
  std::size_t resultBytes_ = 0;
  float *d_result = nullptr;
  devrt::Array cu_map = nullptr;
  devrt::Array cu_img = nullptr;
  devrt::Array cu_ref = nullptr;
};

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_DEVICE_EVALUATOR_H
