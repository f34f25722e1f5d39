// level_report.h -- pairalign's map callback: one progress line per level, and the finest map kept.
#ifndef PAIRREG_PAIRALIGN_LEVEL_REPORT_H
#define PAIRREG_PAIRALIGN_LEVEL_REPORT_H

#include <chrono>

#include <pairreg/map_types.h>
#include <pairreg/refine.h>

#include "finest_map.h"
#include "ordered_jobs.h"

// What the callback needs and what it keeps. Set the images, call Start
// just before aligning, and hand ReportLevel to the aligner with the
// report as user pointer.
struct LevelReport {
  SectionImage image{};
  SectionImage reference{};
  // The refined search (its levels' sweeps and refinements), or the exact one.
  bool refined = false;
  // The map the refined search hands over as its finest levels; it says so
  // before it does.
  KeptMap kept = KEPT_REFINED_MAP;

  // The last map handed over: the finest level once the aligner returns.
  FinestMap finest;

  std::chrono::steady_clock::time_point levelStart;
  void Start() { levelStart = std::chrono::steady_clock::now(); }

  // Each level's correlation is measured and its line printed here while
  // the aligner goes on with the next level, whose first sweeps leave a
  // core idle. Finish returns once every line is out (rethrowing what
  // failed in one); lines still queued when the report goes are printed.
  OrderedJobs lines;
  void Finish() { lines.Drain(); }
};

// The map update callback: prints "pairalign: level L, mesh W x H nodes,
// N sweeps (or refined, or which map the refined search kept instead of its
// refinement), correlation C, T s" on standard error (T the level's time, its
// own correlation measure excluded) and keeps a copy of the map. The lines
// come in the order of the levels, each once its correlation is measured.
void ReportLevel(void *report, MapElement *map, int level, int width, int height, int offsetX,
                 int offsetY);

#endif  // PAIRREG_PAIRALIGN_LEVEL_REPORT_H
