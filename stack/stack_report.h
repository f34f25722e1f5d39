// stack_report.h -- OUTDIR/stack.tsv: the frame's size, then one row per section: its status, neighbours, residuals, displacement and how well it matches its predecessor.
#ifndef PAIRREG_STACK_REPORT_H
#define PAIRREG_STACK_REPORT_H

#include <cmath>
#include <string>
#include <vector>

// The status of a section in the report.
constexpr char kSolved[] = "solved";        // placed by its correspondences
constexpr char kUnmatched[] = "unmatched";  // no usable match: placed by its pre-alignment
constexpr char kMissing[] = "missing";      // lost: only its z place

struct SectionReport {
  int z = 0;
  std::string section;     // the image as listed, "-" when missing
  std::string status;
  std::string neighbours;  // the z of each section it is matched to, "1,2"; "-" when none
  double rms = NAN, p95 = NAN, largest = NAN;  // its correspondences' residuals after the solve, px
  double displacement = NAN;  // mean node distance from its rigid placement by its pairs, px
  std::string reason;         // what was left out and why; "" when nothing
  // Against the predecessor, the nearest earlier present section; NaN for
  // the first and for a missing section.
  double nccBefore = NAN, nccAfter = NAN;  // their correlation in the frame, pre-aligned and solved
  double pairRms = NAN;  // the residual RMS of the pair's correspondences after the solve, px
  std::string suspect;   // "-", or why this section or its link stands out; "" when not judged
};

struct StackFrame {
  double shiftX = 0, shiftY = 0;  // from the pre-aligned frame's coordinates to the stack frame's
  int width = 0, height = 0;
};

// Writes the report whole: "# frame W H", "# gray " and `gray` (how the
// sections became 8 bits: stack_gray.h), a header of column names, then
// the rows. Columns are only ever added at the end, so that readers of
// the older ones keep working. Returns "" or one line.
std::string WriteStackReport(const std::string &path, const StackFrame &frame,
                             const std::string &gray, const std::vector<SectionReport> &rows);

#endif  // PAIRREG_STACK_REPORT_H
