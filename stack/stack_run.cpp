// stack_run.cpp -- the stages of a stack run in order, each one's failure said in one line.
#include "stack_run.h"

#include <pairreg/omezarr.h>
#include <pairreg/warp.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch_fail.h"
#include "failure_reason.h"
#include "global_solve.h"
#include "initial_maps.h"
#include "item_text.h"
#include "output_clashes.h"
#include "output_folder.h"
#include "pair_evidence.h"
#include "prealign.h"
#include "prealign_record.h"
#include "solve_start.h"
#include "stack_api.h"
#include "run_inputs.h"
#include "stack_outputs.h"
#include "stack_quality.h"
#include "stack_report.h"
#include "stop_signals.h"
#include "user_maps.h"
#include "volume_zarr.h"
#include "written_files.h"

namespace {

// Carries a stack run through two halves, with the registration of the pairs between them. The
// constructor loads and checks the sections, plans the pairs, claims the output folder, pre-aligns
// and writes the initial maps; OpenPairs makes the batch session, and Complete takes its outcomes
// through the solve, the quality pass, the report and the renders. The first half fails through
// BatchFail; Complete instead keeps the first failure in *error, and its later steps run only
// while that is empty. Both halves share placements_ and the gray range in options_.
void MakeFolder(const std::string &path) {
  // mkdir makes one level only, so the parent must exist already: PrepareFolders has OUTDIR
  // prepared before it asks for the folders inside. A folder left by an earlier run (EEXIST) is no
  // failure.
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    BatchFail("cannot create folder " + path + ": " + std::strerror(errno));
  RemoveStaleTemporaries(path.c_str());
}

void CheckWritable(const std::string &path) {
  char error[4096];
  if (CheckOutputPath(path.c_str(), error)) return;
  BatchFail(OneLine(error));
}

int CountStatus(const std::vector<SectionReport> &rows, const char *status) {
  int count = 0;
  // status is a std::string, so == compares the text and not the pointers, and its result adds 0
  // or 1.
  for (const SectionReport &row : rows) count += row.status == status;
  return count;
}

// How the stack came out, up to the report's name.
std::string SolvedLine(const std::vector<SectionReport> &rows, const StackFrame &frame) {
  // The fixed text and five ints of at most 11 characters each fit in 256 bytes. The report's path
  // has no such bound, so the caller appends it to the returned string.
  char line[256];
  std::snprintf(line, sizeof line,
                "%d sections solved, %d unmatched (placed by their pre-alignment), %d missing; "
                "frame %d x %d; see ",
                CountStatus(rows, kSolved), CountStatus(rows, kUnmatched),
                CountStatus(rows, kMissing), frame.width, frame.height);
  return line;
}

// A run that placed every section by its pre-alignment alone has aligned
// nothing, whatever it wrote.
std::string NothingSolved(const std::vector<PairOutcome> &outcomes, const std::string &outdir) {
  // One pair with a map is enough to show that registration worked and that the pairs were left
  // out afterwards, which stack.tsv explains. With none, the pairs' own summary is the place to
  // look.
  for (const PairOutcome &outcome : outcomes)
    if (HasMap(outcome))
      return "no section solved: no registered pair was usable; see " + outdir + "/stack.tsv";
  return "no section solved: none of the " + std::to_string(outcomes.size()) +
         " pairs registered; see " + outdir + "/pairs/summary.tsv";
}

}  // namespace

// A null `items` falls back to serial_, a member that lives as long as the run. A caller's `items`
// is kept as a bare pointer and must outlive the run.
StackRun::StackRun(const StackOptions &options, ProgressOutput output, StageItems *items)
    : options_(options), output_(output), progress_(output), items_(items ? items : &serial_) {
  std::string error = LoadRunSections(options, &sections_);
  // The scale check works on the sizes that LoadRunSections has just filled in, so it cannot come
  // first.
  if (error.empty()) error = CheckSectionScale(sections_, options.engine.scale);
  if (error.empty()) error = ChooseStackGray(sections_, options, &gray_);
  if (!error.empty()) BatchFail(error);
  // Every reader of the sections from here on, the pairs' and the
  // pre-alignment's among them, maps them alike; the pre-alignment's and
  // the pairs' records hold the range, so a resume redoes them when it moves.
  grayText_ = GrayText(gray_, options);
  // Only the run's own copy gets the range; the caller's `options` keeps its old one. Code that
  // needs the range must read options_, and only after this line.
  options_.engine.range = gray_.range;
  if (!gray_.warning.empty()) progress_.Say(gray_.warning);
  // This fills pairs_ and batchPairs_, which are references into inputs_, from the sections loaded
  // above. The two checks that follow need them, and both stand before PrepareFolders because that
  // already creates folders and deletes stale temporaries.
  PlanStackPairs(options, &inputs_);
  error = CheckUserInitialMaps(options.initialDir, sections_, pairs_);
  if (error.empty()) error = FindOutputClash(options, sections_, batchPairs_);
  if (!error.empty()) BatchFail(error);
  PrepareFolders();
  PreAlign();
  const std::string written =
      WriteInitialMaps(sections_, pairs_, batchPairs_, placements_, Path("initial"));
  if (!written.empty()) BatchFail(written);
}

// Every output folder and file is checked before the long work whose
// result it is to hold.
void StackRun::PrepareFolders() {
  std::string error;
  // The lock is taken before anything inside OUTDIR is created or cleaned, so that a run which
  // fails to get it leaves the folder's contents to the run that holds it.
  if (!PrepareOutputFolder(options_.outdir, &lock_, &error)) BatchFail(error);
  MakeFolder(Path("initial"));
  MakeFolder(Path("maps"));
  if (!options_.renderDir.empty()) {
    MakeFolder(options_.renderDir);
    for (const StackSectionFile &section : sections_)
      if (!section.entry.missing) {
        // One file stands for the whole folder: the first present section's name is tried and the
        // loop ends.
        CheckWritable(options_.renderDir + "/" + section.stem + ".tif");
        break;
      }
  }
  if (!options_.volumePath.empty()) {
    if (!IsZarrVolume(options_.volumePath)) {
      CheckWritable(options_.volumePath);
      RemoveStaleTemporariesOf(options_.volumePath.c_str());
    } else if (const std::string refused = pairreg::CheckOmeZarrTarget(options_.volumePath);
               !refused.empty()) {
      BatchFail(refused);
    }
  }
}

bool StackRun::Rendering() const {
  return !options_.renderDir.empty() || !options_.volumePath.empty();
}

void StackRun::PreAlign() {
  const std::string file = Path("coarse.tsv");
  const PrealignSettings settings = PrealignSettingsOf();
  const InputRecord inputs = PrealignInputs(sections_, pairs_, options_.neighbours, settings);
  std::string stale;
  // With force set the old file is not even read, so the stages below always run. Otherwise
  // `stale` brings back why a record could not be kept, and an empty one means there is nothing to
  // report.
  if (!options_.force && ReadCoarseFile(file, sections_, inputs, &placements_, &stale)) {
    progress_.Say("pre-alignment kept from " + file);
    return;
  }
  if (!options_.force && !stale.empty()) progress_.Say("pre-alignment redone: " + stale);
  std::string error = Prealign(sections_, pairs_, settings, items_, &progress_, &placements_);
  // The record is written only after the pre-alignment succeeded, together with the inputs it was
  // made from; the next run compares its own inputs with these.
  if (error.empty()) error = WriteCoarseFile(file, sections_, placements_, inputs);
  if (!error.empty()) BatchFail(error);
}

PrealignSettings StackRun::PrealignSettingsOf() const {
  PrealignSettings settings;
  // The range is the one the constructor stored in options_. PreAlign and NameFlatSections both
  // take their settings from here, so a section is judged flat under the same settings that it was
  // pre-aligned with.
  settings.range = options_.engine.range;
  settings.initialDir = options_.initialDir;
  return settings;
}

// A section that matched nothing because it shows nothing says so first,
// by its name, as its pairs' failures cannot.
void StackRun::NameFlatSections(std::vector<SectionReport> *rows) const {
  for (SectionReport &row : *rows) {
    if (row.status != kUnmatched) continue;
    const std::string why = WhyFlat(sections_, row.z, PrealignSettingsOf());
    if (!why.empty()) row.reason = why + "; " + row.reason;
  }
}

std::string StackRun::PairsContext() const {
  return ItemWriter().Range(options_.engine.range).Finish();
}

std::unique_ptr<BatchSession> StackRun::OpenPairs() const {
  const RunInputs inputs(options_.list, batchPairs_);
  return std::make_unique<BatchSession>(Path("pairs"), batchPairs_, inputs, options_.engine,
                                        options_.force, output_);
}

// Where the solve starts: the pre-alignment's frame, each section placed
// rigidly again by its registered pairs.
StackPlan StackRun::PlanSolve(std::vector<PairUse> *uses, CoarsePlacements *start) {
  const int level = StackMeshLevel(sections_);
  const SolveStart fromPairs =
      StartFromPairs(sections_, pairs_, batchPairs_, placements_.placement, level, uses, items_,
                     &progress_);
  *start = placements_;
  // Only the placements are replaced, in a copy, because placements_ must stay as pre-aligned for
  // the quality pass. The frame below is computed from the new placements, so this line has to
  // come first. The returned plan points to `start`, which the caller must keep alive while it
  // uses the plan.
  start->placement = fromPairs.placements;
  return StackPlan{&sections_, &pairs_, &batchPairs_, start, FrameOf(sections_, *start),
                   level, Path("maps"), fromPairs.bendSpread};
}

int StackRun::Complete(const BatchSession &session, int pairStatus, std::string *error) {
  if (StopSignal() != 0 || session.Stopping()) return pairStatus;
  std::vector<PairUse> uses = JudgePairs(session.outcomes(), pairs_, LayoutOf(sections_).present);
  CoarsePlacements start;
  const StackPlan plan = PlanSolve(&uses, &start);
  std::vector<SectionReport> rows;
  ResliceLines reslice;
  StackSplit split;
  *error = SolveStackMeshes(plan, &uses, &progress_, &rows, &split);
  if (error->empty()) NameFlatSections(&rows);
  if (error->empty()) {
    // The quality pass is given placements_, not `start`: its figures before the solve are those
    // of the pre-alignment.
    const QualityRequest quality{plan.level, plan.mapsDir, options_.engine.range};
    *error = MeasureStackQuality(sections_, placements_, plan.frame, quality, items_, &progress_,
                                 &rows, &reslice);
  }
  if (error->empty()) *error = WriteStackReport(Path("stack.tsv"), plan.frame, grayText_, rows);
  if (error->empty()) *error = WriteStackPlot(Path("stack.png"), rows);
  if (error->empty()) *error = reslice.Write(Path("stack_reslice.png"));
  // This stands after the report, which the message may name, and before the render, which it
  // prevents by setting *error.
  if (error->empty() && CountStatus(rows, kSolved) == 0)
    *error = NothingSolved(session.outcomes(), options_.outdir);
  if (error->empty() && Rendering()) {
    const RenderRequest request{options_.renderDir,     options_.volumePath,
                                options_.renderScale,   options_.engine.range,
                                RenderBits(gray_, options_), Path("maps"),
                                options_.voxel};
    *error = RenderStack(sections_, plan.frame, request, items_, &progress_);
  }
  // Files of sections no longer listed go last, so that a failure in any step above leaves them in
  // place.
  if (error->empty())
    *error = SettleWrittenFiles(options_.outdir, sections_, options_.renderDir, &progress_);
  if (!error->empty()) return 1;
  progress_.Say(SolvedLine(rows, plan.frame) + Path("stack.tsv"));
  // Every output is written by now. A stack that did not come out as one piece still ends with a
  // status of its own, and *error then holds the line that describes the split, not a failed step.
  if (split.pieces == 1) return 0;
  *error = split.line;
  return kStackSplitStatus;
}
