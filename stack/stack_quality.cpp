// stack_quality.cpp -- the sections walked in z order in runs, each drawn both ways and correlated with the last present one; a run starts by drawing the section before it.
#include "stack_quality.h"

#include <algorithm>
#include <memory>

#include "frame_views.h"
#include "item_text.h"
#include "suspect_sections.h"

namespace {

// A run shorter than this would draw its first section's predecessor too
// often for what it shares out.
constexpr int kLeastRun = 16;
// Several runs a rank rather than one. This caps the number of runs; kLeastRun lowers it for short
// stacks.
constexpr int kRunsPerRank = 8;

// *ncc is set even on failure, so it means something only when the returned line is empty.
std::string Correlate(const pairreg::CoveredImage &a, const pairreg::CoveredImage &b, double *ncc) {
  pairreg::OverlapNcc result;
  const std::string error = pairreg::CorrelateOverlap(a, b, &result);
  *ncc = result.ncc;
  return error;
}

// What an item needs besides the sections, carried as text from ContextText to ContextFrom.
struct QualityContext {
  int ranks = 1;  // the runs are cut for them
  std::vector<StackAffine> placements;
  StackFrame frame;
  QualityRequest request;
};

// The fields go out in the order ContextFrom reads them back, so a change to one function needs
// the same change in the other. The rank count travels along so that QualityWork cuts the same
// runs as MeasureStackQuality.
std::string ContextText(const CoarsePlacements &placements, const StackFrame &frame,
                        const QualityRequest &request, int ranks) {
  ItemWriter text;
  text.Number(ranks).Frame(frame).Number(request.level).Line(request.mapsDir).Range(request.range);
  // The count goes ahead of the placements because the reader sizes its vector from it.
  text.Number(static_cast<double>(placements.placement.size()));
  for (const StackAffine &placed : placements.placement) text.Affine(placed);
  return text.Finish();
}

QualityContext ContextFrom(const std::string &context) {
  ItemReader text(context);
  QualityContext c;
  c.ranks = text.Integer();
  c.frame = text.Frame();
  c.request.level = text.Integer();
  c.request.mapsDir = text.Line();
  c.request.range = text.Range();
  c.placements.resize(static_cast<std::size_t>(text.Integer()));
  for (StackAffine &placed : c.placements) placed = text.Affine();
  return c;
}

// The first z of each run: runs of present sections, one for a single rank.
std::vector<int> RunStarts(const std::vector<StackSectionFile> &sections, int ranks) {
  const int count = static_cast<int>(sections.size());
  // With 4 ranks, 1000 sections give min(32, 62) = 32 runs and 100 sections give min(32, 6) = 6.
  // The outer max keeps one run for a stack shorter than kLeastRun.
  const int runs = ranks <= 1 ? 1 : std::max(1, std::min(kRunsPerRank * ranks, count / kLeastRun));
  std::vector<int> starts;
  // Multiplying before dividing spreads the remainder: 100 sections in 6 runs start at 0, 16, 33,
  // 50, 66 and 83. Absent sections count towards these lengths.
  for (int r = 0; r < runs; ++r) starts.push_back(static_cast<int>(static_cast<long>(count) * r / runs));
  // The end of the last run, so run r is always starts[r] up to, but not including, starts[r + 1],
  // and the vector is one longer than the number of runs.
  starts.push_back(count);
  return starts;
}

// Run `from` .. `to`: a record for each present section (an error line,
// "" when none, and its two correlations, NAN for the first present one)
// up to the first error, and after them the reslice lines of each section
// recorded without one.
class QualityRun {
 public:
  QualityRun(const std::vector<StackSectionFile> &sections, const std::string &context)
      : sections_(sections), c_(ContextFrom(context)),
        scale_(ViewScale(c_.frame, c_.request.level, kQualitySide)) {}

  int Ranks() const { return c_.ranks; }

  // Only the two latest present sections' views are held at once. The records come first in the
  // text and the reslice lines after them, which is the order MeasureStackQuality takes them apart
  // in.
  std::string Measure(int from, int to) const {
    FrameViews previous, current;
    // May step back through several absent sections, even into an earlier run, so that cutting the
    // stack into runs doesn't change which two sections are compared.
    int before = from - 1;
    while (before >= 0 && sections_[before].entry.missing) --before;
    const bool drawsBefore = before >= 0;
    // The predecessor's own failure is its run's to report, first.
    std::string error = drawsBefore ? Draw(before, &previous) : "";
    bool havePrevious = drawsBefore;
    ItemWriter text;
    std::string lines;
    for (int z = from; z < to; ++z) {
      if (sections_[z].entry.missing) continue;
      // Set afresh for each section, so the stack's first present one, with nothing before it,
      // keeps NAN for both.
      double nccBefore = NAN, nccAfter = NAN;
      if (error.empty()) error = Draw(z, &current);
      if (error.empty() && havePrevious) error = Correlate(previous.before, current.before, &nccBefore);
      if (error.empty() && havePrevious) error = Correlate(previous.after, current.after, &nccAfter);
      // Written before the loop is left, so the failing section's record carries the error to the
      // reader.
      text.Line(error).Number(nccBefore).Number(nccAfter);
      if (!error.empty()) break;
      lines += ResliceLines::LinesOf(current);
      // Section z becomes the predecessor of the next present one, whatever absent sections lie
      // between.
      std::swap(previous, current);
      havePrevious = true;
    }
    return text.Finish(lines);
  }

 private:
  // Placements are indexed by z, so there must be one for each section, absent ones included.
  std::string Draw(int z, FrameViews *views) const {
    const std::string mapPath = c_.request.mapsDir + "/" + sections_[z].stem + ".map";
    return DrawFrameViews(sections_[z], c_.placements[z], c_.frame, mapPath, c_.request.range,
                          scale_, views);
  }

  // Held by reference: the list must outlive the work made from it.
  const std::vector<StackSectionFile> &sections_;
  // Declared before scale_, whose initialiser reads it.
  const QualityContext c_;
  const int scale_;
};

}  // namespace

StageItemWork QualityWork(const std::vector<StackSectionFile> &sections,
                          const std::string &context) {
  // Shared by every copy of the returned function, so the context is parsed once and lives as long
  // as the last copy.
  const auto run = std::make_shared<QualityRun>(sections, context);
  const std::vector<int> starts = RunStarts(sections, run->Ranks());
  return [run, starts](int r) { return run->Measure(starts[r], starts[r + 1]); };
}

// The rows must already exist, one per section and indexed by z. After an error, the rows of
// sections measured before it may already be filled in, but no suspects are marked.
std::string MeasureStackQuality(const std::vector<StackSectionFile> &sections,
                                const CoarsePlacements &placements, const StackFrame &frame,
                                const QualityRequest &request, StageItems *items,
                                StageProgress *progress, std::vector<SectionReport> *rows,
                                ResliceLines *reslice) {
  const int count = static_cast<int>(sections.size());
  // The same scale as QualityRun works out from the context, so the lines it returns fit the
  // reslice sized here.
  const int scale = ViewScale(frame, request.level, kQualitySide);
  *reslice = ResliceLines(count, ReducedSide(frame.width, scale), ReducedSide(frame.height, scale));
  const std::string context = ContextText(placements, frame, request, items->Ranks());
  const std::vector<int> starts = RunStarts(sections, items->Ranks());
  std::vector<int> runs(starts.size() - 1);
  for (std::size_t r = 0; r < runs.size(); ++r) runs[r] = static_cast<int>(r);
  progress->Begin("quality", count, "sections");
  // One slot per run, so the error returned is the one earliest in z among those received,
  // whichever result arrived first.
  std::vector<std::string> errors(runs.size());
  int measured = 0;
  items->Run(kQualityStage, context, runs, QualityWork(sections, context),
             [&](int r, const std::string &result) {
               ItemReader text(result);
               std::vector<int> drawn;
               // Records don't carry their z, so this loop must skip the same absent sections as
               // Measure and stop at the same error.
               for (int z = starts[r]; z < starts[r + 1] && errors[r].empty(); ++z) {
                 if (sections[z].entry.missing) continue;
                 errors[r] = text.Line();
                 // Both numbers are taken before the error is looked at, because a failing record
                 // has them too and Rest must begin after them.
                 const double nccBefore = text.Number(), nccAfter = text.Number();
                 if (!errors[r].empty()) break;
                 (*rows)[z].nccBefore = nccBefore;
                 (*rows)[z].nccAfter = nccAfter;
                 drawn.push_back(z);
               }
               const std::string lines = text.Rest();
               const std::size_t bytes = reslice->LineBytes();
               // Block k belongs to the k-th section drawn, not to the k-th of the run: with
               // sections 4 and 6 drawn and 5 absent, block 1 goes to 6.
               for (std::size_t k = 0; k < drawn.size(); ++k)
                 reslice->TakeLines(drawn[k], lines.substr(k * bytes, bytes));
               // Absent sections are counted too, so the progress adds up to the total given to
               // Begin.
               measured += starts[r + 1] - starts[r];
               progress->Step(measured);
               return errors[r].empty();
             });
  for (const std::string &error : errors)
    if (!error.empty()) return error;
  // Left until every run has delivered its figures.
  MarkSuspects(rows);
  progress->End();
  return "";
}
