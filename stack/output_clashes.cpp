// output_clashes.cpp -- the run's outputs looked up among its inputs by file identity, and the volume against the renders.
#include "output_clashes.h"

#include <pairreg/warp.h>

#include "run_inputs.h"

namespace {

// Lists the paths a run will write and looks each up among the files it reads. FindOutputClash
// goes through the list that OutputsOf makes, then compares the user's initial map directory with
// the run's own, and last the volume with the renders. It stops at the first clash and returns it
// as one line, so later ones show only once that one is gone.
struct Output {
  std::string path;
  const char *what;
};

std::vector<Output> OutputsOf(const StackOptions &options,
                              const std::vector<StackSectionFile> &sections,
                              const std::vector<BatchPair> &batchPairs) {
  const std::string &out = options.outdir;
  std::vector<Output> outputs = {{out + "/coarse.tsv", "the pre-alignment"},
                                 {out + "/stack.tsv", "the report"},
                                 {out + "/stack.png", "the plot"},
                                 {out + "/stack_reslice.png", "the reslice"},
                                 {out + "/pairs/summary.tsv", "the pairs' summary"}};
  for (const BatchPair &pair : batchPairs) outputs.push_back({pair.output, "the pair map"});
  for (const StackSectionFile &s : sections) {
    // A missing section adds no map or render to the list.
    if (s.entry.missing) continue;
    outputs.push_back({out + "/maps/" + s.stem + ".map", "the map"});
    if (!options.renderDir.empty())
      outputs.push_back({options.renderDir + "/" + s.stem + ".tif", "the render"});
  }
  if (!options.volumePath.empty()) outputs.push_back({options.volumePath, "the volume"});
  return outputs;
}

// The other outputs' names never end in .tif; of the renders, only the
// one of the volume's name can be the volume's file.
std::string VolumeOverRender(const StackOptions &options,
                             const std::vector<StackSectionFile> &sections) {
  if (options.volumePath.empty() || options.renderDir.empty()) return "";
  const std::string &volume = options.volumePath;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
  // as the name.
  const std::string name = volume.substr(volume.find_last_of('/') + 1);
  for (const StackSectionFile &s : sections) {
    if (s.entry.missing || name != s.stem + ".tif") continue;
    // With renders in r and a present section of stem s3, a volume r/s3.tif gets this far;
    // r/all.tif does not unless a stem is "all".
    const std::string render = options.renderDir + "/" + name;
    if (IsSameFile(volume.c_str(), render.c_str()))
      return "the volume " + options.volumePath + " would overwrite the render " + render;
  }
  return "";
}

}  // namespace

std::string FindOutputClash(const StackOptions &options,
                            const std::vector<StackSectionFile> &sections,
                            const std::vector<BatchPair> &batchPairs) {
  const RunInputs inputs(options.list, batchPairs);
  for (const Output &output : OutputsOf(options, sections, batchPairs)) {
    const std::string input = inputs.InputAt(output.path);
    if (!input.empty())
      return std::string(output.what) + " " + output.path + " would overwrite the input " + input;
  }
  // WriteInitialMaps tells the user's maps by their lying outside the run's own directory. Were
  // the two directories one, it would take the user's maps for its own and write over them.
  const std::string ownInitial = options.outdir + "/initial";
  if (!options.initialDir.empty() && IsSameFile(options.initialDir.c_str(), ownInitial.c_str()))
    return "--initial " + options.initialDir + " is " + ownInitial +
           ", where the run writes the initial maps it makes";
  return VolumeOverRender(options, sections);
}
