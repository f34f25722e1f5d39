// run_inputs.h -- every file a run reads (the list, each pair's images and initial map), so that no output lands on one.
#ifndef PAIRREG_BATCH_RUN_INPUTS_H
#define PAIRREG_BATCH_RUN_INPUTS_H

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "batch_list.h"

class RunInputs {
 public:
  RunInputs(const std::string &listPath, const std::vector<BatchPair> &pairs);

  // The input that `path` is the same file as (IsSameFile), or "".
  std::string InputAt(const std::string &path) const;

 private:
  // A file by device and inode, or a missing one by its folder's and its name.
  using FileKey = std::tuple<unsigned long, unsigned long, std::string>;
  static FileKey KeyOf(const std::string &path);
  void Add(const std::string &path);

  std::map<FileKey, std::string> inputs_;
};

#endif  // PAIRREG_BATCH_RUN_INPUTS_H
