// stack_plot_test.cpp -- WriteStackPlotPng read back: its size for any count, series in proportion, bands, the NCC panel and its suspects, binning that hides no outlier, refusals.
#include <gtest/gtest.h>
#include <pairreg/pictures.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "png_reading.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Pixel;
using pairreg_test::PngPicture;
using pairreg_test::ReadPng;
using pairreg_test::TempDir;

const Pixel kRms{31, 119, 180}, kP95{255, 127, 14}, kLargest{148, 103, 189};
const Pixel kMissing{205, 205, 205}, kLeftOut{250, 185, 185};
const Pixel kPairRms{140, 86, 75}, kNccBefore{150, 150, 150};
const Pixel kSuspect{255, 196, 70}, kBreak{205, 195, 250};
// Below the legend, whose keys carry the series' colours too.
constexpr int kBelowLegend = 24;
// The NCC panel lies below the picture without it, and below its own keys.
constexpr int kPlainHeight = 544, kNccPanelTop = kPlainHeight + 6;

std::vector<StackPlotRow> Rows(int count, double rms, double p95, double largest) {
  std::vector<StackPlotRow> rows;
  for (int k = 0; k < count; ++k) rows.push_back({100 + k, 0, rms, p95, largest, 3.0 + k % 5});
  return rows;
}

// Each row with quality figures: NCC `before` and `after` its solve.
void SetQuality(std::vector<StackPlotRow> &rows, double before, double after) {
  for (StackPlotRow &row : rows) {
    row.quality = 1;
    row.nccBefore = before;
    row.nccAfter = after;
  }
}

PngPicture Plot(const TempDir &dir, const std::vector<StackPlotRow> &rows) {
  const std::string path = dir.File("stack.png");
  char error[4096] = "";
  EXPECT_EQ(1, WriteStackPlotPng(path.c_str(), rows.data(), static_cast<int>(rows.size()), error))
      << error;
  return ReadPng(path);
}

// The rows of column x in `colour`, top first, below the legend (or `top`).
std::vector<int> RowsIn(const PngPicture &picture, int x, Pixel colour, int top = kBelowLegend) {
  std::vector<int> found;
  for (int y = top; y < picture.height; ++y)
    if (picture.At(x, y) == colour) found.push_back(y);
  return found;
}

int Topmost(const PngPicture &picture, Pixel colour) {
  int top = picture.height;
  for (int x = 0; x < picture.width; ++x)
    for (int y : RowsIn(picture, x, colour)) top = std::min(top, y);
  return top;
}

TEST(StackPlot, AnyCountGivesAPictureOfTheDocumentedSize) {
  TempDir dir;
  for (int count : {1, 7, 600, 1000, 1601, 100000}) {
    SCOPED_TRACE(count);
    std::vector<StackPlotRow> rows = Rows(count, 0.4, 0.9, 1.7);
    for (int k = 0; k < count; k += 3) rows[k] = {k, 1, NAN, NAN, NAN, NAN};
    const PngPicture picture = Plot(dir, rows);
    ASSERT_TRUE(picture.read);
    EXPECT_EQ(std::clamp(count, 600, 1600) + 90, picture.width);
    EXPECT_EQ(544, picture.height);
  }
}

TEST(StackPlot, SeriesStandInProportionToTheirValues) {
  TempDir dir;
  const PngPicture picture = Plot(dir, Rows(10, 1.0, 2.0, 4.0));
  ASSERT_TRUE(picture.read);
  const int x = picture.width / 2;
  const std::vector<int> rms = RowsIn(picture, x, kRms), p95 = RowsIn(picture, x, kP95),
                         largest = RowsIn(picture, x, kLargest);
  ASSERT_EQ(1u, rms.size());
  ASSERT_EQ(1u, p95.size());
  ASSERT_EQ(1u, largest.size());
  // 4 - 2 is twice 2 - 1, whatever the panel's height.
  EXPECT_NEAR(2.0 * (rms[0] - p95[0]), p95[0] - largest[0], 2.0);
  EXPECT_GT(rms[0] - p95[0], 30);
}

TEST(StackPlot, MissingSectionsAreGreyAndLeftOutOnesRed) {
  TempDir dir;
  std::vector<StackPlotRow> rows = Rows(10, 1.0, 2.0, 4.0);
  rows[3] = {103, 1, NAN, NAN, NAN, NAN};
  rows[6] = {106, 2, NAN, NAN, NAN, 2.0};
  const PngPicture picture = Plot(dir, rows);
  ASSERT_TRUE(picture.read);
  // Ten sections over 600 columns, 60 each: one band of each colour, three
  // sections apart, and no band elsewhere.
  const auto banded = [&](Pixel colour) {
    std::vector<int> columns;
    for (int x = 0; x < picture.width; ++x)
      if (RowsIn(picture, x, colour).size() > 300) columns.push_back(x);
    return columns;
  };
  const std::vector<int> grey = banded(kMissing), red = banded(kLeftOut);
  ASSERT_EQ(60u, grey.size());
  ASSERT_EQ(60u, red.size());
  EXPECT_EQ(59, grey.back() - grey.front());
  EXPECT_EQ(59, red.back() - red.front());
  EXPECT_EQ(180, red.front() - grey.front());
}

TEST(StackPlot, BinnedColumnsShowTheirWorstSection) {
  TempDir dir;
  std::vector<StackPlotRow> rows = Rows(100000, 0.5, 0.8, 1.0);
  rows[50001].largest = 10.0;
  rows[70001].state = 2;
  const PngPicture picture = Plot(dir, rows);
  ASSERT_TRUE(picture.read);
  // A mean over the 62 sections of a column would raise it by a few rows.
  EXPECT_GT(RowsIn(picture, picture.width / 4, kLargest).front() - Topmost(picture, kLargest), 200);
  int red = 0;
  for (int x = 0; x < picture.width; ++x) red += !RowsIn(picture, x, kLeftOut).empty();
  EXPECT_GE(red, 1);
  EXPECT_LE(red, 2);
}

// The columns holding at least `least` rows of `colour` in the NCC panel.
std::vector<int> NccColumnsIn(const PngPicture &picture, Pixel colour, std::size_t least) {
  std::vector<int> columns;
  for (int x = 0; x < picture.width; ++x)
    if (RowsIn(picture, x, colour, kNccPanelTop).size() >= least) columns.push_back(x);
  return columns;
}

TEST(StackPlot, QualityFiguresAddThePairRmsAndAnNccPanelWithSuspectsAndBreaksOnBands) {
  TempDir dir;
  std::vector<StackPlotRow> rows = Rows(10, 1.0, 2.0, 4.0);
  SetQuality(rows, 0.3, 0.6);
  rows[0].nccBefore = rows[0].nccAfter = NAN;
  for (StackPlotRow &row : rows) row.pairRms = 3.0;
  rows[4].suspect = 1;
  rows[7].suspect = 2;
  const PngPicture picture = Plot(dir, rows);
  ASSERT_TRUE(picture.read);
  EXPECT_EQ(kPlainHeight + 156, picture.height);
  // The pair RMS among the residuals, between the p95 and the largest.
  const int x = picture.width / 2 + 30;
  const std::vector<int> pairRms = RowsIn(picture, x, kPairRms);
  ASSERT_EQ(1u, pairRms.size());
  EXPECT_LT(pairRms[0], RowsIn(picture, x, kP95).front());
  EXPECT_GT(pairRms[0], RowsIn(picture, x, kLargest).front());
  // After above before by 0.3 of the panel's 120 rows.
  const std::vector<int> before = RowsIn(picture, x, kNccBefore, kNccPanelTop),
                         after = RowsIn(picture, x, kRms, kNccPanelTop);
  ASSERT_EQ(1u, before.size());
  ASSERT_EQ(1u, after.size());
  EXPECT_NEAR(before[0] - after[0], 0.3 * 119, 1.5);
  // Ten sections over 600 columns, 60 each, the break three after the suspect.
  const std::vector<int> suspect = NccColumnsIn(picture, kSuspect, 100),
                         broken = NccColumnsIn(picture, kBreak, 100);
  ASSERT_EQ(60u, suspect.size());
  ASSERT_EQ(60u, broken.size());
  EXPECT_EQ(59, suspect.back() - suspect.front());
  EXPECT_EQ(180, broken.front() - suspect.front());
}

TEST(StackPlot, BinnedColumnsShowTheirWorstLinkAndAnySuspect) {
  TempDir dir;
  std::vector<StackPlotRow> rows = Rows(2000, 0.5, 0.8, 1.0);
  SetQuality(rows, 0.6, 0.6);
  rows[1201].nccAfter = 0.0;
  rows[1201].suspect = 1;
  const PngPicture picture = Plot(dir, rows);
  ASSERT_TRUE(picture.read);
  // Its series runs steeply down and up across the band.
  const std::size_t suspect = NccColumnsIn(picture, kSuspect, 40).size();
  EXPECT_GE(suspect, 1u);
  EXPECT_LE(suspect, 2u);
  // The one bad link takes its column's series down to the panel's floor.
  int lowest = 0;
  for (int x = 0; x < picture.width; ++x)
    for (int y : RowsIn(picture, x, kRms, kNccPanelTop)) lowest = std::max(lowest, y);
  EXPECT_GT(lowest - RowsIn(picture, picture.width / 4, kRms, kNccPanelTop).front(), 60);
}

TEST(StackPlot, WhatMakesNoPlotIsRefusedInOneLineWithNoFile) {
  const std::vector<StackPlotRow> rows = Rows(5, 1, 2, 3);
  std::vector<StackPlotRow> badState = rows;
  badState[2].state = 3;
  std::vector<StackPlotRow> badSuspect = rows;
  badSuspect[1].quality = 1;
  badSuspect[1].suspect = 3;
  struct Case {
    const char *name, *file;
    const StackPlotRow *rows;
    int count;
    const char *says;
  };
  const Case cases[] = {
      {"no sections", "p.png", rows.data(), 0, "Cannot plot 0 sections"},
      {"too many", "p.png", rows.data(), 100001, "Cannot plot 100001 sections"},
      {"no rows", "p.png", nullptr, 5, "No sections given"},
      {"unknown state", "p.png", badState.data(), 5, "state 3"},
      {"unknown verdict", "p.png", badSuspect.data(), 5, "suspect 3"},
      {"missing folder", "none/p.png", rows.data(), 5, "none/p.png"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    char error[4096] = "";
    EXPECT_EQ(0, WriteStackPlotPng(dir.File(c.file).c_str(), c.rows, c.count, error));
    EXPECT_NE(nullptr, std::strstr(error, c.says)) << error;
    EXPECT_EQ(error + std::strlen(error) - 1, std::strchr(error, '\n')) << error;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
  char error[4096] = "";
  EXPECT_EQ(0, WriteStackPlotPng(nullptr, rows.data(), 5, error));
  EXPECT_NE(nullptr, std::strstr(error, "No path given")) << error;
}

}  // namespace
