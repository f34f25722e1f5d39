// stack_plot_panel.h -- one panel of the stack plot: a value axis over the plot's columns, its bands, series and keys.
#ifndef PAIRREG_STACK_PLOT_PANEL_H
#define PAIRREG_STACK_PLOT_PANEL_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "plot_ticks.h"
#include "rgb_picture.h"
#include "stack_plot_columns.h"

namespace pictures {

// Every panel starts this many pixels from the picture's left edge, the
// value axis's labels before it.
constexpr int kPlotLeft = 70;

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kGridGrey{230, 230, 230};
// A missing section, in every picture of a stack.
constexpr Rgb kMissingGrey{205, 205, 205};

struct Panel {
  int top, height, width;
  ValueAxis axis;

  int RowOf(double value) const {
    const double share = std::clamp(value / axis.top, 0.0, 1.0);
    return top + height - 1 - static_cast<int>(std::lround(share * (height - 1)));
  }
  int Bottom() const { return top + height; }
};

struct Series {
  double StackColumn::*value;
  Rgb colour;
  const char *name;
};

void FillColumn(RgbPicture &picture, const Panel &panel, int column, Rgb colour);

// Grid lines and numbered ticks on the left edge.
void DrawValueAxis(RgbPicture &picture, const Panel &panel);

void DrawFrame(RgbPicture &picture, const Panel &panel);

// Neighbouring columns with values are joined; a lone one is a mark.
void DrawSeries(RgbPicture &picture, const Panel &panel, const std::vector<StackColumn> &columns,
                const Series &series);

// A key of `width` columns in `colour` and its name; returns the next key's left.
int DrawKey(RgbPicture &picture, int left, int top, int width, Rgb colour, const char *name);

}  // namespace pictures

#endif  // PAIRREG_STACK_PLOT_PANEL_H
