// run_inputs.cpp -- the run's inputs by file identity, looked up once per output instead of compared pair by pair.
#include "run_inputs.h"

#include <sys/stat.h>

#include <pairreg/warp.h>

RunInputs::RunInputs(const std::string &listPath, const std::vector<BatchPair> &pairs) {
  Add(listPath);
  for (const BatchPair &pair : pairs) {
    for (const pairreg::ImageInput *input :
         {&pair.imagePath, &pair.referencePath, &pair.imageMaskPath, &pair.referenceMaskPath})
      // A caller's samples are in no file that an output could land on.
      if (!input->empty() && !input->samples) Add(input->path);
    Add(pair.initialMapPath);
  }
}

// The key IsSameFile compares; the lookup only narrows the candidates.
RunInputs::FileKey RunInputs::KeyOf(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return FileKey(info.st_dev, info.st_ino, "");
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (stat(folder.c_str(), &info) != 0) return FileKey(0, 0, path);
  return FileKey(info.st_dev, info.st_ino, "/" + name);
}

void RunInputs::Add(const std::string &path) { inputs_.emplace(KeyOf(path), path); }

std::string RunInputs::InputAt(const std::string &path) const {
  const auto found = inputs_.find(KeyOf(path));
  if (found == inputs_.end() || !IsSameFile(path.c_str(), found->second.c_str())) return "";
  return found->second;
}
