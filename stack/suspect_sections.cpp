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

#include "robust_scale.h"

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

// Per z: its predecessor and successor (-1: none), why its link to the
// predecessor is bad and why it is bad itself ("" when not).
struct StackLinks {
  std::vector<int> previous, next;
  std::vector<std::string> badLink, badSelf;
};

StackLinks JudgeLinks(const std::vector<SectionReport> &rows, const StackTypicals &typical) {
  const std::size_t count = rows.size();
  StackLinks links{std::vector<int>(count, -1), std::vector<int>(count, -1),
                   std::vector<std::string>(count), std::vector<std::string>(count)};
  int last = -1;
  for (std::size_t z = 0; z < count; ++z) {
    if (rows[z].status == kMissing) continue;
    links.previous[z] = last;
    if (last >= 0) {
      links.next[last] = static_cast<int>(z);
      links.badLink[z] = BadLink(rows[z], typical);
    }
    links.badSelf[z] = TooHigh(rows[z].rms, typical.rms, "residual rms");
    last = static_cast<int>(z);
  }
  return links;
}

bool Blamed(const StackLinks &links, int z) {
  const int next = links.next[z];
  const bool badWithBoth = links.previous[z] >= 0 && next >= 0 && !links.badLink[z].empty() &&
                           !links.badLink[next].empty();
  return badWithBoth || !links.badSelf[z].empty();
}

}  // namespace

void MarkSuspects(std::vector<SectionReport> *rows) {
  const StackTypicals typical{TypicalOf(*rows, &SectionReport::nccAfter),
                              TypicalOf(*rows, &SectionReport::pairRms),
                              TypicalOf(*rows, &SectionReport::rms)};
  const StackLinks links = JudgeLinks(*rows, typical);
  const int count = static_cast<int>(rows->size());
  std::vector<bool> blamed(count, false);
  for (int z = 0; z < count; ++z) blamed[z] = Blamed(links, z);
  for (int z = 0; z < count; ++z) {
    const int before = links.previous[z];
    std::string &suspect = (*rows)[z].suspect;
    suspect = "-";
    if (blamed[z] && links.badSelf[z].empty())
      suspect = std::string(kSuspectWord) + " (bad with z " + std::to_string(before) + " and z " +
                std::to_string(links.next[z]) + "): " + links.badLink[z];
    else if (blamed[z])
      suspect = std::string(kSuspectWord) + ": " + links.badSelf[z];
    else if (!links.badLink[z].empty() && !blamed[before])
      suspect = std::string(kBreakWord) + " after z " + std::to_string(before) + ": " +
                links.badLink[z];
  }
}

Verdict VerdictOf(const SectionReport &row) {
  if (row.suspect.rfind(kSuspectWord, 0) == 0) return Verdict::kSuspect;
  return row.suspect.rfind(kBreakWord, 0) == 0 ? Verdict::kBreak : Verdict::kNone;
}
