// stack_quality.cpp -- the sections walked in z order, each drawn both ways and correlated with the last present one.
#include "stack_quality.h"

#include "frame_views.h"
#include "suspect_sections.h"

namespace {

std::string Correlate(const pairreg::CoveredImage &a, const pairreg::CoveredImage &b, double *ncc) {
  pairreg::OverlapNcc result;
  const std::string error = pairreg::CorrelateOverlap(a, b, &result);
  *ncc = result.ncc;
  return error;
}

}  // namespace

std::string MeasureStackQuality(const std::vector<StackSectionFile> &sections,
                                const CoarsePlacements &placements, const StackFrame &frame,
                                const QualityRequest &request, StageProgress *progress,
                                std::vector<SectionReport> *rows, ResliceLines *reslice) {
  const int count = static_cast<int>(sections.size());
  const int scale = ViewScale(frame, request.level, kQualitySide);
  *reslice = ResliceLines(count, ReducedSide(frame.width, scale), ReducedSide(frame.height, scale));
  progress->Begin("quality", count, "sections");
  FrameViews previous, current;
  bool havePrevious = false;
  for (int z = 0; z < count; ++z) {
    progress->Step(z);
    if (sections[z].entry.missing) continue;
    const std::string mapPath = request.mapsDir + "/" + sections[z].stem + ".map";
    std::string error = DrawFrameViews(sections[z], placements.placement[z], frame, mapPath,
                                       request.range, scale, &current);
    SectionReport &row = (*rows)[z];
    if (error.empty() && havePrevious)
      error = Correlate(previous.before, current.before, &row.nccBefore);
    if (error.empty() && havePrevious)
      error = Correlate(previous.after, current.after, &row.nccAfter);
    if (!error.empty()) return error;
    reslice->Take(z, current);
    std::swap(previous, current);
    havePrevious = true;
  }
  MarkSuspects(rows);
  progress->End();
  return "";
}
