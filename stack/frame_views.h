// frame_views.h -- a section drawn into the reduced stack frame where its pre-alignment put it and where its map puts it, each with the pixels it covers.
#ifndef PAIRREG_STACK_FRAME_VIEWS_H
#define PAIRREG_STACK_FRAME_VIEWS_H

#include <pairreg/sectionncc.h>

#include <string>

#include "section_placement.h"
#include "stack_report.h"
#include "stack_sections.h"

struct FrameViews {
  pairreg::CoveredImage before;  // placed by the pre-alignment, shifted into the frame
  pairreg::CoveredImage after;   // drawn through its solved map, as the volume is
};

// The scale, at most `level` (the maps' level), that brings the frame's
// longer side nearest to `side` pixels.
int ViewScale(const StackFrame &frame, int level, int side);

// Reads the section (and its mask, whose masked pixels count as not
// covered) once at 1 / 2^scale and draws both views into the frame reduced
// alike. Returns "" or one line.
std::string DrawFrameViews(const StackSectionFile &section, const StackAffine &placed,
                           const StackFrame &frame, const std::string &mapPath,
                           const pairreg::GrayRange &range, int scale, FrameViews *views);

#endif  // PAIRREG_STACK_FRAME_VIEWS_H
