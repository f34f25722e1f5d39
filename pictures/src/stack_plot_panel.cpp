// stack_plot_panel.cpp -- a panel's parts drawn in picture pixels, its columns starting at kPlotLeft.
#include "stack_plot_panel.h"

#include <string>

#include "drawing.h"
#include "tiny_font.h"

namespace pictures {

// Paints the pieces of one panel, turning column numbers into x by adding kPlotLeft and values
// into rows through the panel's RowOf. Nothing here clears or blends: each call overwrites what
// lies below, so callers must fill bands before grid lines and series.
void FillColumn(RgbPicture &picture, const Panel &panel, int column, Rgb colour) {
  for (int y = panel.top; y < panel.top + panel.height; ++y)
    picture.Set(kPlotLeft + column, y, colour);
}

void DrawValueAxis(RgbPicture &picture, const Panel &panel) {
  // The axis top is a whole number of steps, but the floating-point quotient may fall just short
  // of it; truncating could then lose the top tick.
  const int steps = static_cast<int>(std::lround(panel.axis.top / panel.axis.step));
  for (int i = 0; i <= steps; ++i) {
    const double value = i * panel.axis.step;
    const int y = panel.RowOf(value);
    DrawLine(picture, {kPlotLeft + 1.0, double(y)}, {kPlotLeft + panel.width - 1.0, double(y)},
             kGridGrey);
    DrawLine(picture, {kPlotLeft - 4.0, double(y)}, {kPlotLeft - 1.0, double(y)}, kBlack);
    const std::string label = TickLabel(value, panel.axis.decimals);
    DrawText(picture, kPlotLeft - 7 - TextWidth(label), y - kCharHeight / 2, label, kBlack);
  }
}

// The frame runs one pixel outside the plotted area on all four sides, so it covers no data.
void DrawFrame(RgbPicture &picture, const Panel &panel) {
  const double left = kPlotLeft - 1, right = kPlotLeft + panel.width, top = panel.top - 1,
               bottom = panel.top + panel.height;
  DrawLine(picture, {left, top}, {right, top}, kBlack);
  DrawLine(picture, {left, bottom}, {right, bottom}, kBlack);
  DrawLine(picture, {left, top}, {left, bottom}, kBlack);
  DrawLine(picture, {right, top}, {right, bottom}, kBlack);
}

void DrawSeries(RgbPicture &picture, const Panel &panel, const std::vector<StackColumn> &columns,
                const Series &series) {
  const auto valueAt = [&](int c) { return columns[c].*series.value; };
  for (int c = 0; c < panel.width; ++c) {
    if (!std::isfinite(valueAt(c))) continue;
    const Point here{double(kPlotLeft + c), double(panel.RowOf(valueAt(c)))};
    const bool before = c > 0 && std::isfinite(valueAt(c - 1));
    const bool after = c + 1 < panel.width && std::isfinite(valueAt(c + 1));
    // Each column draws only the segment to its right neighbour. The last column of a run
    // therefore draws nothing, since the one before already reached it, and a column with no
    // finite neighbour gets a mark.
    if (after)
      DrawLine(picture, here, {here.x + 1, double(panel.RowOf(valueAt(c + 1)))}, series.colour);
    else if (!before)
      DrawMark(picture, here, series.colour);
  }
}

int DrawKey(RgbPicture &picture, int left, int top, int width, Rgb colour, const char *name) {
  for (int y = top + 2; y < top + 5; ++y)
    for (int x = left; x < left + width; ++x) picture.Set(x, y, colour);
  DrawText(picture, left + width + 4, top, name, kBlack);
  return left + width + 4 + TextWidth(name) + 16;
}

}  // namespace pictures
