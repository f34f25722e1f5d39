// stack_plot_ncc.cpp -- suspects as bands behind the two NCC series, so that a drop and its verdict line up.
#include "stack_plot_ncc.h"

#include "tiny_font.h"

namespace pictures {
namespace {

// Grey for the figure the solve started from, blue for where it ended; the
// bands are lighter than any series and apart from the missing grey and the
// left-out red of the panels above.
constexpr Rgb kBeforeColour{150, 150, 150}, kAfterColour{31, 119, 180};
constexpr Rgb kSuspectAmber{255, 196, 70}, kBreakViolet{205, 195, 250};

constexpr Series kNccSeries[] = {{&StackColumn::nccBefore, kBeforeColour, "before"},
                                 {&StackColumn::nccAfter, kAfterColour, "after"}};

void DrawVerdicts(RgbPicture &picture, const Panel &panel,
                  const std::vector<StackColumn> &columns) {
  for (int c = 0; c < panel.width; ++c) {
    if (columns[c].suspect)
      FillColumn(picture, panel, c, kSuspectAmber);
    else if (columns[c].broken)
      FillColumn(picture, panel, c, kBreakViolet);
  }
}

void DrawNccLegend(RgbPicture &picture, const Panel &panel) {
  const int top = panel.top - 14;
  const char title[] = "ncc with previous";
  DrawText(picture, kPlotLeft, top, title, kBlack);
  int left = kPlotLeft + TextWidth(title) + 16;
  for (const Series &series : kNccSeries)
    left = DrawKey(picture, left, top, 16, series.colour, series.name);
  left = DrawKey(picture, left, top - 1, 8, kSuspectAmber, "suspect");
  DrawKey(picture, left, top - 1, 8, kBreakViolet, "break");
}

}  // namespace

bool HasQuality(const StackPlotRow *rows, int count) {
  for (int k = 0; k < count; ++k)
    if (rows[k].quality) return true;
  return false;
}

void DrawNccPanel(RgbPicture &picture, const Panel &panel,
                  const std::vector<StackColumn> &columns) {
  DrawVerdicts(picture, panel, columns);
  DrawValueAxis(picture, panel);
  for (const Series &series : kNccSeries) DrawSeries(picture, panel, columns, series);
  DrawFrame(picture, panel);
  DrawNccLegend(picture, panel);
}

}  // namespace pictures
