// stack_reslice.cpp -- WriteStackReslicePng: a stack's middle row and column stacked along z, before and after its solve, in four labelled panels.
#include <pairreg/pictures.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "picture_checks.h"
#include "picture_message.h"
#include "picture_scale.h"
#include "png_file.h"
#include "stack_plot_panel.h"
#include "tiny_font.h"

namespace pictures {
namespace {

// Draws four labelled panels into one picture and writes it as a PNG: XZ above YZ, before on the
// left and after on the right. The exported function checks its input first, because the layout
// divides by figures derived from the section count and the drawing reads the caller's arrays
// unchecked. One shrink factor and one z layout are then worked out for the whole picture, so the
// four panels can be compared directly. Each panel row is the mean of the present sections it
// covers, or grey where there are none.
constexpr int kMostSections = 100000;
constexpr int kMargin = 8, kLabelStrip = 12, kLabelTop = 2;
// Two panels and three margins fill 2048 pixels either way at most.
constexpr int kMostPanelSide = 1012, kMostPanelRows = 1000, kMostRowsPerSection = 4;

// How the sections become picture rows: a few rows each, so that a step
// between two of them shows, or several to a row in a long stack.
struct ZLayout {
  int sectionsPerRow, rows, rowsPerSection;
  int Height() const { return rows * rowsPerSection; }
};

// Both divisions round up, so no section is dropped and rows stays within kMostPanelRows, which
// keeps the last quotient at 1 or more. 300 sections give 1 per row, 300 rows and 3 pixel rows
// each; 2500 give 3 per row, 834 rows and 1 pixel row each. A count of 0 would divide by zero.
ZLayout ZLayoutOf(int count) {
  const int sectionsPerRow = (count + kMostPanelRows - 1) / kMostPanelRows;
  const int rows = (count + sectionsPerRow - 1) / sectionsPerRow;
  return {sectionsPerRow, rows, std::clamp(kMostPanelRows / rows, 1, kMostRowsPerSection)};
}

struct ResliceLines {
  const char *label;
  const unsigned char *lines;  // a section's after another's
  int length;
};

// The mean of the present sections' lines from `first` to `end`, shrunk
// by `factor`; empty when none is present.
std::vector<unsigned> MeanLine(const StackReslice &reslice, const ResliceLines &panel, int first,
                               int end, int factor) {
  std::vector<unsigned> sum(ShrunkSide(panel.length, factor), 0);
  unsigned present = 0;
  for (int k = first; k < end; ++k) {
    if (!reslice.present[k]) continue;
    // The offset is widened before multiplying, as section times length can exceed an int.
    const GrayImage line = ShrinkGray(panel.lines + static_cast<std::size_t>(k) * panel.length,
                                      panel.length, 1, factor);
    for (std::size_t x = 0; x < sum.size(); ++x) sum[x] += line.pixels[x];
    ++present;
  }
  // An empty result keeps a missing row distinct from a black one and avoids dividing by zero.
  if (present == 0) return {};
  // Adding half the divisor rounds to nearest: 10 and 13 give (23 + 1) / 2 = 12.
  for (unsigned &value : sum) value = (value + present / 2) / present;
  return sum;
}

void DrawPanel(RgbPicture &picture, int left, int top, const StackReslice &reslice,
               const ResliceLines &panel, int factor, const ZLayout &z) {
  DrawText(picture, left, top + kLabelTop, panel.label, kBlack);
  top += kLabelStrip;
  const int width = ShrunkSide(panel.length, factor);
  for (int row = 0; row < z.rows; ++row) {
    const int first = row * z.sectionsPerRow;
    // The last row may cover fewer sections: with 2500 at 3 per row, row 833 starts at 2499 and
    // ends at 2500.
    const std::vector<unsigned> line =
        MeanLine(reslice, panel, first, std::min(reslice.count, first + z.sectionsPerRow), factor);
    for (int x = 0; x < width; ++x) {
      const auto grey = static_cast<unsigned char>(line.empty() ? 0 : line[x]);
      const Rgb colour = line.empty() ? kMissingGrey : Rgb{grey, grey, grey};
      for (int dy = 0; dy < z.rowsPerSection; ++dy)
        picture.Set(left + x, top + row * z.rowsPerSection + dy, colour);
    }
  }
}

RgbPicture DrawReslice(const StackReslice &reslice) {
  const int longer = std::max(reslice.width, reslice.height);
  // Rounded up from the longer side, so a side of 3000 gives factor 3, and 1012 still gives 1.
  const int factor = (longer + kMostPanelSide - 1) / kMostPanelSide;
  // Both panel columns get the longer side's width; the shorter direction leaves white on its
  // right.
  const int side = ShrunkSide(longer, factor);
  const ZLayout z = ZLayoutOf(reslice.count);
  const int block = kLabelStrip + z.Height();
  RgbPicture picture(3 * kMargin + 2 * side, 3 * kMargin + 2 * block);
  picture.Fill(kWhite);
  const int right = 2 * kMargin + side, lower = 2 * kMargin + block;
  const ResliceLines xz[] = {{"XZ before", reslice.xzBefore, reslice.width},
                             {"XZ after", reslice.xzAfter, reslice.width}};
  const ResliceLines yz[] = {{"YZ before", reslice.yzBefore, reslice.height},
                             {"YZ after", reslice.yzAfter, reslice.height}};
  for (int column = 0; column < 2; ++column) {
    const int left = column == 0 ? kMargin : right;
    DrawPanel(picture, left, kMargin, reslice, xz[column], factor, z);
    DrawPanel(picture, left, lower, reslice, yz[column], factor, z);
  }
  return picture;
}

bool SideFits(int side) { return side >= 1 && side <= kLargestSide; }

int CheckReslice(const char *path, const StackReslice *reslice, char *error) {
  // Must come first, since every later check reads through the pointer.
  if (reslice == nullptr)
    return Fail(error, "No sections given for the reslice %.*s\n", kShownPath, path);
  if (reslice->count < 1 || reslice->count > kMostSections)
    return Fail(error, "Cannot reslice %d sections in %.*s (1 to %d)\n", reslice->count,
                kShownPath, path, kMostSections);
  if (!SideFits(reslice->width) || !SideFits(reslice->height))
    return Fail(error, "Cannot reslice a %d x %d frame in %.*s (sides of 1 to %d pixels)\n",
                reslice->width, reslice->height, kShownPath, path, kLargestSide);
  const std::pair<const unsigned char *, const char *> given[] = {
      {reslice->present, "present flags"}, {reslice->xzBefore, "XZ before lines"},
      {reslice->xzAfter, "XZ after lines"}, {reslice->yzBefore, "YZ before lines"},
      {reslice->yzAfter, "YZ after lines"}};
  for (const auto &[pixels, what] : given)
    if (pixels == nullptr)
      return Fail(error, "No %s given for the reslice %.*s\n", what, kShownPath, path);
  return 1;
}

}  // namespace
}  // namespace pictures

extern "C" int WriteStackReslicePng(const char *path, const StackReslice *reslice, char *error) {
  using namespace pictures;
  if (!CheckPath(path, error) || !CheckReslice(path, reslice, error)) return 0;
  try {
    // The picture is finished in memory before the writer is called.
    return WritePngWhole(path, DrawReslice(*reslice), error);
  } catch (const std::bad_alloc &) {
    return Fail(error, "Out of memory for the reslice %.*s\n", kShownPath, path);
  }
}
