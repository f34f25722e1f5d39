// stack_binding.cpp -- pairreg_stack's run, in this process, on sections a Python reader hands out.
#include <nanobind/stl/vector.h>

#include "batch_list.h"
#include "bindings.h"
#include "gray_arrays.h"
#include "interrupts.h"
#include "section_sources.h"
#include "stack_api.h"

namespace {

// Section z as the run takes it: `name` its maps' name, `display` how
// messages call it, `layout` (width, height, bits) of its samples (an empty
// one: the section is lost), `masked` whether the reader has its mask.
StackListEntry EntryOf(int z, const std::string &name, const std::string &display,
                       const std::vector<int> &layout, bool masked,
                       const std::shared_ptr<SectionReader> &reader) {
  StackListEntry entry;
  entry.z = z;
  entry.missing = layout.size() != 3;
  if (entry.missing) return entry;
  entry.image = name;
  entry.imagePath = pairreg::ImageInput(
      display, std::make_shared<PythonSamples>(reader, z, false, layout[0], layout[1], layout[2]));
  if (masked) {
    entry.mask = "the mask of " + display;
    entry.maskPath = pairreg::ImageInput(
        entry.mask, std::make_shared<PythonSamples>(reader, z, true, layout[0], layout[1], 8));
  }
  return entry;
}

// Runs the stack of the reader's sections into `outdir` as pairreg_stack
// would with these options; raises ValueError with its one line. Returns
// "" when the stack holds together, else the line saying where it splits:
// it is solved and written all the same. A signal whose handler raises
// (Ctrl-C) ends the run before the next pair, and its exception is raised;
// so does a read that fails, for the caller to raise what it kept of it.
// `progress(done, total)`, when not None, is called after each pair with
// the GIL held; a false return ends the run as a failed read does.
std::string RunStackOf(const std::vector<std::string> &names,
                       const std::vector<std::string> &displays,
                       const std::vector<std::vector<int>> &layouts,
                       const std::vector<int> &masked, nb::object read,
                       std::optional<nb::callable> progress,
                       const std::string &outdir, int neighbours, int scale, int threads,
                       double rangeLow, double rangeHigh) {
  if (names.size() != displays.size() || names.size() != layouts.size() ||
      names.size() != masked.size())
    RaiseValue("run_stack: one name, display, layout and mask flag per section");
  auto reader = std::make_shared<SectionReader>();
  reader->reader = read.ptr();
  StackOptions options;
  for (std::size_t z = 0; z < names.size(); ++z)
    options.sections.push_back(EntryOf(static_cast<int>(z), names[z], displays[z], layouts[z],
                                       masked[z], reader));
  options.outdir = outdir;
  options.neighbours = neighbours;
  options.engine.scale = scale;
  options.engine.threads = threads;
  options.engine.range = RangeOf(rangeLow, rangeHigh);
  Interrupts interrupts;
  const std::function<bool()> interrupted = interrupts.Question();
  options.shouldStop = [&] { return reader->failed || interrupted(); };
  if (progress) {
    options.pairDone = [&](int done, int total) {
      const nb::gil_scoped_acquire held;
      const InsideSequenceRun inside;
      try {
        if (!nb::cast<bool>((*progress)(done, total))) reader->failed = true;
      } catch (nb::python_error &) {
        // Not to cross the run with the GIL released; the caller's own
        // wrapper keeps what its callback raised.
        reader->failed = true;
      } catch (const nb::cast_error &) {
        reader->failed = true;
      }
    };
  }
  std::string error;
  int status;
  {
    nb::gil_scoped_release released;
    const std::unique_lock<std::mutex> turn = TakeRandomSequence();
    status = RunStack(options, false, &error);
  }
  interrupts.RaiseIfRaised();
  if (status == kStackSplitStatus) return error;
  if (status != 0) RaiseValue(error.empty() ? "the stack run failed" : error);
  return "";
}

}  // namespace

void BindStack(nb::module_ &m) {
  m.def("run_stack", &RunStackOf);
  m.def("stem_of", &StemOf);
}
