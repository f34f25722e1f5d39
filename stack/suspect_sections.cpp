// suspect_sections.cpp -- a robust, truth-free judgement: each figure against its stack's median, a bad link blamed on the section that is bad with both neighbours.
//
// A link is a section and its predecessor (the nearest earlier present
// section). It is bad when
//   - its ncc_after lies below half the stack's median ncc_after, and more
//     than four robust spreads (1.4826 MAD) below it: the two do not show
//     the same tissue once aligned;
//   - the solve lowered its NCC by more than a quarter of that median: the
//     maps tore apart what the pre-alignment had matched;
//   - its pair_rms is above three times the stack's median and more than
//     four spreads above it: their correspondences disagree with the solve.
// A section is to blame when its links to both neighbours are bad (a
// swapped, damaged or unrelated section spoils both), or when its own
// residual RMS stands out as pair_rms does. A bad link whose two sections
// are otherwise fine is a break. A stack of fewer than three links has no
// typical value to stand out from, and nothing is marked.
#include "suspect_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr char kSuspectWord[] = "suspect", kBreakWord[] = "break";
constexpr int kFewestLinks = 3;
constexpr double kSpreads = 4;
constexpr double kLowShare = 0.5;    // of the median ncc_after
constexpr double kFallShare = 0.25;  // of the median ncc_after
constexpr double kHighFactor = 3;    // of the median pair_rms or rms

struct Typical {
  double median = NAN, spread = NAN;
  bool known = false;
};

double MedianOf(std::vector<double> values) {
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  return (upper + *std::max_element(values.begin(), values.begin() + middle)) / 2;
}

Typical TypicalOf(const std::vector<SectionReport> &rows, double SectionReport::*figure) {
  std::vector<double> values;
  for (const SectionReport &row : rows)
    if (std::isfinite(row.*figure)) values.push_back(row.*figure);
  Typical typical;
  if (static_cast<int>(values.size()) < kFewestLinks) return typical;
  typical.median = MedianOf(values);
  for (double &value : values) value = std::fabs(value - typical.median);
  typical.spread = 1.4826 * MedianOf(values);
  typical.known = true;
  return typical;
}

std::string Figure(const char *format, double a, double b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Above the typical value by a factor and by four spreads: "" when not.
std::string TooHigh(double value, const Typical &typical, const char *name) {
  if (!typical.known || !std::isfinite(value)) return "";
  const double bound =
      std::max(kHighFactor * typical.median, typical.median + kSpreads * typical.spread);
  if (value <= bound) return "";
  return Figure((std::string(name) + " %.2f px far above the stack's %.2f").c_str(), value,
                typical.median);
}

struct StackTypicals {
  Typical nccAfter, pairRms, rms;
};

// Why the link from the predecessor to `row` is bad, "" when it is not.
std::string BadLink(const SectionReport &row, const StackTypicals &typical) {
  const Typical &ncc = typical.nccAfter;
  if (ncc.known && ncc.median > 0 && std::isfinite(row.nccAfter) &&
      row.nccAfter < ncc.median * kLowShare && row.nccAfter < ncc.median - kSpreads * ncc.spread)
    return Figure("ncc_after %.2f far below the stack's %.2f", row.nccAfter, ncc.median);
  if (ncc.known && ncc.median > 0 && std::isfinite(row.nccBefore) && std::isfinite(row.nccAfter) &&
      row.nccBefore - row.nccAfter > kFallShare * ncc.median)
    return Figure("ncc fell from %.2f to %.2f in the solve", row.nccBefore, row.nccAfter);
  return TooHigh(row.pairRms, typical.pairRms, "pair_rms");
}

}  // namespace

void MarkSuspects(std::vector<SectionReport> *rows) {
  const StackTypicals typical{TypicalOf(*rows, &SectionReport::nccAfter),
                              TypicalOf(*rows, &SectionReport::pairRms),
                              TypicalOf(*rows, &SectionReport::rms)};
  const int count = static_cast<int>(rows->size());
  // For each z: its predecessor and successor (-1: none), why its link is bad.
  std::vector<int> previous(count, -1), next(count, -1);
  std::vector<std::string> badLink(count), badSelf(count);
  int last = -1;
  for (int z = 0; z < count; ++z) {
    const SectionReport &row = (*rows)[z];
    if (row.status == kMissing) continue;
    previous[z] = last;
    if (last >= 0) next[last] = z, badLink[z] = BadLink(row, typical);
    badSelf[z] = TooHigh(row.rms, typical.rms, "residual rms");
    last = z;
  }
  std::vector<bool> blamed(count, false);
  for (int z = 0; z < count; ++z)
    blamed[z] = !badSelf[z].empty() || (previous[z] >= 0 && next[z] >= 0 && !badLink[z].empty() &&
                                        !badLink[next[z]].empty());
  for (int z = 0; z < count; ++z) {
    SectionReport &row = (*rows)[z];
    row.suspect = "-";
    if (blamed[z] && badSelf[z].empty())
      row.suspect = std::string(kSuspectWord) + " (bad with z " + std::to_string(previous[z]) +
                    " and z " + std::to_string(next[z]) + "): " + badLink[z];
    else if (blamed[z])
      row.suspect = std::string(kSuspectWord) + ": " + badSelf[z];
    else if (!badLink[z].empty() && !blamed[previous[z]])
      row.suspect =
          std::string(kBreakWord) + " after z " + std::to_string(previous[z]) + ": " + badLink[z];
  }
}

Verdict VerdictOf(const SectionReport &row) {
  if (row.suspect.rfind(kSuspectWord, 0) == 0) return Verdict::kSuspect;
  return row.suspect.rfind(kBreakWord, 0) == 0 ? Verdict::kBreak : Verdict::kNone;
}
