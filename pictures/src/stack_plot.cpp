// stack_plot.cpp -- WriteStackPlotPng: a stack's residuals, displacements and (when given) NCC along z, panels over one axis.
#include <pairreg/pictures.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "drawing.h"
#include "picture_checks.h"
#include "picture_message.h"
#include "png_file.h"
#include "stack_plot_ncc.h"
#include "stack_plot_panel.h"
#include "tiny_font.h"

namespace pictures {
namespace {

constexpr int kMostSections = 100000;
// The plot is as wide as its section count, held to this range: 50 sections are spread over 600
// columns, 12 each, while 5000 are binned into 1600, about three to a column.
constexpr int kFewestColumns = 600, kMostColumns = 1600;
constexpr int kLeft = kPlotLeft, kRight = 20, kTop = 28, kGap = 36, kBottom = 30;
constexpr int kResidualHeight = 300, kDisplacementHeight = 150;

constexpr Rgb kLeftOutRed{250, 185, 185};
// Blue, orange, purple and brown stay apart for most colour-blind readers,
// and none is the red of the left-out bands.
constexpr Rgb kRmsColour{31, 119, 180}, kP95Colour{255, 127, 14}, kLargestColour{148, 103, 189};
constexpr Rgb kPairRmsColour{140, 86, 75};
constexpr Rgb kDisplacementColour{0, 128, 96};

// The table drives the shared axis range, the curves and the legend alike, so an entry added here
// reaches all three. Curves are drawn in this order, a later one over an earlier.
constexpr Series kResiduals[] = {{&StackColumn::rms, kRmsColour, "rms"},
                                 {&StackColumn::p95, kP95Colour, "p95"},
                                 {&StackColumn::largest, kLargestColour, "largest"},
                                 {&StackColumn::pairRms, kPairRmsColour, "pair rms"}};

// Columns with NaN or infinity are passed over, so a diverged section cannot stretch the axis.
// With no positive finite value the result is 0, which RoundValueAxis turns into an axis from 0 to
// 1.
double Largest(const std::vector<StackColumn> &columns, double StackColumn::*value) {
  double largest = 0;
  for (const StackColumn &column : columns)
    if (std::isfinite(column.*value)) largest = std::max(largest, column.*value);
  return largest;
}

// Needs one entry in `columns` for each of the panel's columns. A column that is both left out and
// missing shows as left out.
void DrawBands(RgbPicture &picture, const Panel &panel, const std::vector<StackColumn> &columns) {
  for (int c = 0; c < panel.width; ++c) {
    if (columns[c].leftOut)
      FillColumn(picture, panel, c, kLeftOutRed);
    else if (columns[c].missing)
      FillColumn(picture, panel, c, kMissingGrey);
  }
}

// Ticks under every panel, numbered with the sections' z under the lowest.
void DrawZAxis(RgbPicture &picture, const std::vector<Panel> &panels, const StackPlotRow *rows,
               int count) {
  const Panel &lower = panels.back();
  // One label for about 80 columns: a 600-wide plot wants 7, so 50 sections give 50 / 7 = 7.1,
  // rounded up to a step of 10.
  const int step = RoundIndexStep(count, std::max(2, lower.width / 80));
  // The step counts sections, not z, so ticks stay evenly spread even where the z values have
  // gaps.
  for (int k = 0; k < count; k += step) {
    const double x = kLeft + SectionColumn(k, count, lower.width);
    for (const Panel &panel : panels)
      DrawLine(picture, {x, panel.Bottom() + 1.0}, {x, panel.Bottom() + 4.0}, kBlack);
    const std::string label = std::to_string(rows[k].z);
    DrawText(picture, static_cast<int>(x) - TextWidth(label) / 2, lower.top + lower.height + 8,
             label, kBlack);
  }
  // Set 12 pixels lower than the numbers, so that it cannot run into the last of them.
  DrawText(picture, kLeft + lower.width - TextWidth("z"), lower.top + lower.height + 20, "z",
           kBlack);
}

void DrawLegend(RgbPicture &picture) {
  const int top = 10;
  DrawText(picture, kLeft, top, "residuals px", kBlack);
  // Each key starts where the DrawKey before it says the next may begin, so a longer name pushes
  // the rest along.
  int left = kLeft + TextWidth("residuals px") + 16;
  for (const Series &series : kResiduals)
    left = DrawKey(picture, left, top, 16, series.colour, series.name);
  left = DrawKey(picture, left, top - 1, 8, kMissingGrey, "missing");
  DrawKey(picture, left, top - 1, 8, kLeftOutRed, "left out");
}

RgbPicture DrawPlot(const StackPlotRow *rows, int count) {
  const int width = std::clamp(count, kFewestColumns, kMostColumns);
  const std::vector<StackColumn> columns = StackColumns(rows, count, width);
  double largestResidual = 0;
  for (const Series &series : kResiduals)
    largestResidual = std::max(largestResidual, Largest(columns, series.value));
  // All residual curves share this scale: a largest value of 3.7 with 6 ticks wanted gives a step
  // of 1 and a top of 4.
  const Panel upper{kTop, kResidualHeight, width, RoundValueAxis(largestResidual, 6)};
  const Panel lower{kTop + kResidualHeight + kGap, kDisplacementHeight, width,
                    RoundValueAxis(Largest(columns, &StackColumn::displacement), 3)};
  std::vector<Panel> panels = {upper, lower};
  // The NCC panel is added only for rows that carry quality values. Its axis is fixed at 0 to 1,
  // and being last it sets the picture's height and takes the z labels.
  if (HasQuality(rows, count))
    panels.push_back({lower.Bottom() + kGap, kNccHeight, width, ValueAxis{0.2, 1.0, 1}});
  RgbPicture picture(kLeft + width + kRight, panels.back().Bottom() + kBottom);
  picture.Fill(kWhite);
  // Set overwrites pixels, so order matters: bands go down first, then the axis, the curves and
  // finally the frames.
  for (const Panel *panel : {&upper, &lower}) {
    DrawBands(picture, *panel, columns);
    DrawValueAxis(picture, *panel);
  }
  for (const Series &series : kResiduals) DrawSeries(picture, upper, columns, series);
  DrawSeries(picture, lower, columns, {&StackColumn::displacement, kDisplacementColour, ""});
  DrawFrame(picture, upper);
  DrawFrame(picture, lower);
  DrawLegend(picture);
  DrawText(picture, kLeft, lower.top - 14, "mean displacement px", kBlack);
  if (panels.size() > 2) DrawNccPanel(picture, panels.back(), columns);
  DrawZAxis(picture, panels, rows, count);
  return picture;
}

int CheckRows(const char *path, const StackPlotRow *rows, int count, char *error) {
  if (rows == nullptr)
    return Fail(error, "No sections given for the plot %.*s\n", kShownPath, path);
  if (count < 1 || count > kMostSections)
    return Fail(error, "Cannot plot %d sections in %.*s (1 to %d)\n", count, kShownPath, path,
                kMostSections);
  for (int k = 0; k < count; ++k) {
    if (rows[k].state < 0 || rows[k].state > 2)
      return Fail(error, "Section %d (z %d) has state %d, not 0 to 2, for the plot %.*s\n", k,
                  rows[k].z, rows[k].state, kShownPath, path);
    // `suspect` is checked only where `quality` is set; other rows may hold any value there.
    if (rows[k].quality && (rows[k].suspect < 0 || rows[k].suspect > 2))
      return Fail(error, "Section %d (z %d) has suspect %d, not 0 to 2, for the plot %.*s\n", k,
                  rows[k].z, rows[k].suspect, kShownPath, path);
  }
  return 1;
}

}  // namespace
}  // namespace pictures

extern "C" int WriteStackPlotPng(const char *path, const StackPlotRow *rows, int count,
                                 char *error) {
  using namespace pictures;
  // The path goes first because the messages of CheckRows quote it.
  if (!CheckPath(path, error) || !CheckRows(path, rows, count, error)) return 0;
  // DrawPlot allocates its columns and raster, and a bad_alloc must not leave a function with C
  // linkage, so it becomes a message and 0.
  try {
    return WritePngWhole(path, DrawPlot(rows, count), error);
  } catch (const std::bad_alloc &) {
    return Fail(error, "Out of memory for the plot %.*s\n", kShownPath, path);
  }
}
