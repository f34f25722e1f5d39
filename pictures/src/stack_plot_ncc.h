// stack_plot_ncc.h -- the stack plot's quality panel: each section's NCC with the one before, pre-aligned and solved, with its suspects.
#ifndef PAIRREG_STACK_PLOT_NCC_H
#define PAIRREG_STACK_PLOT_NCC_H

#include <pairreg/pictures.h>

#include <vector>

#include "stack_plot_panel.h"

namespace pictures {

constexpr int kNccHeight = 120;

// Whether any row gives quality figures, and so the plot has the panel.
bool HasQuality(const StackPlotRow *rows, int count);

// The panel from 0 to 1 (lower values on its floor) with its title and
// keys in the gap above it.
void DrawNccPanel(RgbPicture &picture, const Panel &panel, const std::vector<StackColumn> &columns);

}  // namespace pictures

#endif  // PAIRREG_STACK_PLOT_NCC_H
