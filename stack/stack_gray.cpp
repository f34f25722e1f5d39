// stack_gray.cpp -- one histogram over every section, read once, gives the stack one stretch.
#include "stack_gray.h"

#include <cstdint>
#include <cstdio>

namespace {

// Starts at 8, so a stack that is empty or has no present section counts as 8-bit, and
// ChooseStackGray then returns before reading any image.
int DeepestBits(const std::vector<StackSectionFile> &sections) {
  int deepest = 8;
  for (const StackSectionFile &s : sections)
    if (!s.entry.missing && s.bits > deepest) deepest = s.bits;
  return deepest;
}

// Every present section's values at 1 / 2^scale, counted into one histogram.
std::string CountValues(const std::vector<StackSectionFile> &sections, int scale,
                        std::vector<uint64_t> *histogram) {
  // One bin for each value a uint16_t can hold, so no sample can index outside the histogram.
  histogram->assign(65536, 0);
  for (const StackSectionFile &s : sections) {
    if (s.entry.missing) continue;
    pairreg::GrayValues values;
    if (std::string why = pairreg::ReadGrayValues(s.entry.imagePath, scale, &values); !why.empty())
      return why;
    for (uint16_t v : values.values) ++(*histogram)[v];
  }
  return "";
}

}  // namespace

std::string ChooseStackGray(const std::vector<StackSectionFile> &sections,
                            const StackOptions &options, StackGray *gray) {
  // Built aside and copied to *gray only on success; after an error the caller's StackGray is
  // unchanged.
  StackGray chosen;
  chosen.deepest = DeepestBits(sections);
  // A given range wins even over normaliseSection. In the other two cases the range copied here is
  // one not given, which GrayText reports as "as read" or "section".
  if (options.engine.range.given || chosen.deepest == 8 || options.normaliseSection) {
    chosen.range = options.engine.range;
    *gray = chosen;
    return "";
  }
  std::vector<uint64_t> histogram;
  if (std::string why = CountValues(sections, options.engine.scale, &histogram); !why.empty())
    return why;
  if (std::string why = pairreg::StretchOfHistogram("the stack's sections", histogram,
                                                    &chosen.range, &chosen.warning);
      !why.empty())
    return why;
  *gray = chosen;
  return "";
}

std::string GrayText(const StackGray &gray, const StackOptions &options) {
  // Tested before the range, since 8-bit sections pass through unchanged even when the user gave
  // one.
  if (gray.deepest == 8) return "as read";
  if (!gray.range.given) return "section";
  char text[96];
  // 17 significant digits let a double be read back exactly.
  std::snprintf(text, sizeof text, "%.17g %.17g %s", gray.range.low, gray.range.high,
                options.engine.range.given ? "range" : "stack");
  return text;
}

// An explicit depth wins; otherwise a deepest section of 12 bits, say, gives 16.
int RenderBits(const StackGray &gray, const StackOptions &options) {
  if (options.depth != 0) return options.depth;
  return gray.deepest > 8 ? 16 : 8;
}
