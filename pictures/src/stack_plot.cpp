// stack_plot.cpp -- WriteStackPlotPng: a stack's residuals and displacements along z, two panels over one axis.
#include <pairreg/pictures.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "drawing.h"
#include "picture_checks.h"
#include "picture_message.h"
#include "plot_ticks.h"
#include "png_file.h"
#include "rgb_picture.h"
#include "stack_plot_columns.h"
#include "tiny_font.h"

namespace pictures {
namespace {

constexpr int kMostSections = 100000;
constexpr int kFewestColumns = 600, kMostColumns = 1600;
constexpr int kLeft = 70, kRight = 20, kTop = 28, kGap = 36, kBottom = 30;
constexpr int kResidualHeight = 300, kDisplacementHeight = 150;

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kGridGrey{230, 230, 230};
constexpr Rgb kMissingGrey{205, 205, 205}, kLeftOutRed{250, 185, 185};
// Blue, orange and purple stay apart for most colour-blind readers, and
// none is the red of the left-out bands.
constexpr Rgb kRmsColour{31, 119, 180}, kP95Colour{255, 127, 14}, kLargestColour{148, 103, 189};
constexpr Rgb kDisplacementColour{0, 128, 96};

struct Panel {
  int top, height, width;
  ValueAxis axis;

  int RowOf(double value) const {
    const double share = std::clamp(value / axis.top, 0.0, 1.0);
    return top + height - 1 - static_cast<int>(std::lround(share * (height - 1)));
  }
};

struct Series {
  double StackColumn::*value;
  Rgb colour;
  const char *name;
};

constexpr Series kResiduals[] = {{&StackColumn::rms, kRmsColour, "rms"},
                                 {&StackColumn::p95, kP95Colour, "p95"},
                                 {&StackColumn::largest, kLargestColour, "largest"}};

double Largest(const std::vector<StackColumn> &columns, double StackColumn::*value) {
  double largest = 0;
  for (const StackColumn &column : columns)
    if (std::isfinite(column.*value)) largest = std::max(largest, column.*value);
  return largest;
}

void FillColumn(RgbPicture &picture, const Panel &panel, int column, Rgb colour) {
  for (int y = panel.top; y < panel.top + panel.height; ++y) picture.Set(kLeft + column, y, colour);
}

void DrawBands(RgbPicture &picture, const Panel &panel, const std::vector<StackColumn> &columns) {
  for (int c = 0; c < panel.width; ++c) {
    if (columns[c].leftOut)
      FillColumn(picture, panel, c, kLeftOutRed);
    else if (columns[c].missing)
      FillColumn(picture, panel, c, kMissingGrey);
  }
}

// Grid lines and numbered ticks on the left edge, then the frame.
void DrawValueAxis(RgbPicture &picture, const Panel &panel) {
  const int steps = static_cast<int>(std::lround(panel.axis.top / panel.axis.step));
  for (int i = 0; i <= steps; ++i) {
    const double value = i * panel.axis.step;
    const int y = panel.RowOf(value);
    DrawLine(picture, {kLeft + 1.0, double(y)}, {kLeft + panel.width - 1.0, double(y)}, kGridGrey);
    DrawLine(picture, {kLeft - 4.0, double(y)}, {kLeft - 1.0, double(y)}, kBlack);
    const std::string label = TickLabel(value, panel.axis.decimals);
    DrawText(picture, kLeft - 7 - TextWidth(label), y - kCharHeight / 2, label, kBlack);
  }
}

void DrawFrame(RgbPicture &picture, const Panel &panel) {
  const double left = kLeft - 1, right = kLeft + panel.width, top = panel.top - 1,
               bottom = panel.top + panel.height;
  DrawLine(picture, {left, top}, {right, top}, kBlack);
  DrawLine(picture, {left, bottom}, {right, bottom}, kBlack);
  DrawLine(picture, {left, top}, {left, bottom}, kBlack);
  DrawLine(picture, {right, top}, {right, bottom}, kBlack);
}

// Neighbouring columns with values are joined; a lone one is a mark.
void DrawSeries(RgbPicture &picture, const Panel &panel, const std::vector<StackColumn> &columns,
                const Series &series) {
  const auto valueAt = [&](int c) { return columns[c].*series.value; };
  for (int c = 0; c < panel.width; ++c) {
    if (!std::isfinite(valueAt(c))) continue;
    const Point here{double(kLeft + c), double(panel.RowOf(valueAt(c)))};
    const bool before = c > 0 && std::isfinite(valueAt(c - 1));
    const bool after = c + 1 < panel.width && std::isfinite(valueAt(c + 1));
    if (after)
      DrawLine(picture, here, {here.x + 1, double(panel.RowOf(valueAt(c + 1)))}, series.colour);
    else if (!before)
      DrawMark(picture, here, series.colour);
  }
}

// Ticks under both panels, numbered with the sections' z under the lower.
void DrawZAxis(RgbPicture &picture, const Panel &upper, const Panel &lower,
               const StackPlotRow *rows, int count) {
  const int step = RoundIndexStep(count, std::max(2, lower.width / 80));
  for (int k = 0; k < count; k += step) {
    const double x = kLeft + SectionColumn(k, count, lower.width);
    for (const Panel *panel : {&upper, &lower}) {
      const double bottom = panel->top + panel->height;
      DrawLine(picture, {x, bottom + 1}, {x, bottom + 4}, kBlack);
    }
    const std::string label = std::to_string(rows[k].z);
    DrawText(picture, static_cast<int>(x) - TextWidth(label) / 2, lower.top + lower.height + 8,
             label, kBlack);
  }
  DrawText(picture, kLeft + lower.width - TextWidth("z"), lower.top + lower.height + 20, "z",
           kBlack);
}

// A key of `width` columns in `colour` and its name; returns the next key's left.
int DrawKey(RgbPicture &picture, int left, int top, int width, Rgb colour, const char *name) {
  for (int y = top + 2; y < top + 5; ++y)
    for (int x = left; x < left + width; ++x) picture.Set(x, y, colour);
  DrawText(picture, left + width + 4, top, name, kBlack);
  return left + width + 4 + TextWidth(name) + 16;
}

void DrawLegend(RgbPicture &picture) {
  const int top = 10;
  DrawText(picture, kLeft, top, "residuals px", kBlack);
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
  const Panel upper{kTop, kResidualHeight, width, RoundValueAxis(largestResidual, 6)};
  const Panel lower{kTop + kResidualHeight + kGap, kDisplacementHeight, width,
                    RoundValueAxis(Largest(columns, &StackColumn::displacement), 3)};
  RgbPicture picture(kLeft + width + kRight, lower.top + lower.height + kBottom);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.Set(x, y, kWhite);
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
  DrawZAxis(picture, upper, lower, rows, count);
  return picture;
}

int CheckRows(const char *path, const StackPlotRow *rows, int count, char *error) {
  if (rows == nullptr)
    return Fail(error, "No sections given for the plot %.*s\n", kShownPath, path);
  if (count < 1 || count > kMostSections)
    return Fail(error, "Cannot plot %d sections in %.*s (1 to %d)\n", count, kShownPath, path,
                kMostSections);
  for (int k = 0; k < count; ++k)
    if (rows[k].state < 0 || rows[k].state > 2)
      return Fail(error, "Section %d (z %d) has state %d, not 0 to 2, for the plot %.*s\n", k,
                  rows[k].z, rows[k].state, kShownPath, path);
  return 1;
}

}  // namespace
}  // namespace pictures

extern "C" int WriteStackPlotPng(const char *path, const StackPlotRow *rows, int count,
                                 char *error) {
  using namespace pictures;
  if (!CheckPath(path, error) || !CheckRows(path, rows, count, error)) return 0;
  try {
    return WritePngWhole(path, DrawPlot(rows, count), error);
  } catch (const std::bad_alloc &) {
    return Fail(error, "Out of memory for the plot %.*s\n", kShownPath, path);
  }
}
