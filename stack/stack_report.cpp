// stack_report.cpp -- the report as tab-separated text through a whole-file write.
#include "stack_report.h"

#include <cstdio>

#include "text_file.h"

namespace {

void PutFigure(std::FILE *out, double value) {
  if (std::isfinite(value))
    std::fprintf(out, "\t%.3f", value);
  else
    std::fputs("\t-", out);
}

// The dash keeps an empty reason or suspect from leaving a blank field.
void PutText(std::FILE *out, const std::string &text) {
  std::fprintf(out, "\t%s", text.empty() ? "-" : text.c_str());
}

}  // namespace

std::string WriteStackReport(const std::string &path, const StackFrame &frame,
                             const std::string &gray, const std::vector<SectionReport> &rows) {
  return WriteTextWhole(path, [&](std::FILE *out) {
    std::fprintf(out, "# frame %d %d\n", frame.width, frame.height);
    std::fprintf(out, "# gray %s\n", gray.c_str());
    // These 13 names must stay in the order the loop below writes the values: four fields, four
    // figures, the reason, three figures, the suspect.
    std::fputs("z\tsection\tstatus\tneighbours\trms\tp95\tlargest\tdisplacement\treason\t"
               "ncc_before\tncc_after\tpair_rms_px\tsuspect\n",
               out);
    for (const SectionReport &row : rows) {
      // The section name, status and neighbours are written as they stand, without the dash
      // PutText gives an empty text.
      std::fprintf(out, "%d\t%s\t%s\t%s", row.z, row.section.c_str(), row.status.c_str(),
                   row.neighbours.c_str());
      for (double value : {row.rms, row.p95, row.largest, row.displacement}) PutFigure(out, value);
      PutText(out, row.reason);
      for (double value : {row.nccBefore, row.nccAfter, row.pairRms}) PutFigure(out, value);
      PutText(out, row.suspect);
      std::fputc('\n', out);
    }
  });
}
