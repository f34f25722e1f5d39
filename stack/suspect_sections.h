// suspect_sections.h -- the sections and links whose figures stand out from the rest of their own stack.
#ifndef PAIRREG_STACK_SUSPECT_SECTIONS_H
#define PAIRREG_STACK_SUSPECT_SECTIONS_H

#include <vector>

#include "stack_report.h"

// Fills every present row's `suspect`: "-", "suspect (...): why" for a
// section to blame, or "break after z P: why" for a bad link between two
// sections that are otherwise fine. Reads nccBefore, nccAfter, pairRms and
// rms, each judged against that figure's median over the stack.
void MarkSuspects(std::vector<SectionReport> *rows);

enum class Verdict { kNone, kSuspect, kBreak };

// What a row's `suspect` says.
Verdict VerdictOf(const SectionReport &row);

#endif  // PAIRREG_STACK_SUSPECT_SECTIONS_H
