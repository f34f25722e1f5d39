// stack_reslice_test.cpp -- WriteStackReslicePng read back: each section's lines where the layout puts them, shrunk by a whole factor, missing ones grey, the labels, the size for any stack, long stacks' shared rows, refusals.
#include <gtest/gtest.h>
#include <pairreg/pictures.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "folder_listing.h"
#include "png_reading.h"
#include "reslice_panels.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Listing;
using pairreg_test::Pixel;
using pairreg_test::PngPicture;
using pairreg_test::ReadPng;
using pairreg_test::ReslicePanels;
using pairreg_test::TempDir;

const Pixel kMissing{205, 205, 205}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The four kinds of line in the order of StackReslice's fields.
enum Kind { kXzBefore, kXzAfter, kYzBefore, kYzAfter, kKinds };

// A volume whose lines say what they are: `value(kind, k, p)` at pixel p
// of section k's line of that kind.
struct Volume {
  int count, width, height;
  std::vector<unsigned char> present;
  std::vector<unsigned char> lines[kKinds];

  template <typename Value>
  Volume(int count, int width, int height, Value value)
      : count(count), width(width), height(height), present(count, 1) {
    for (int kind = 0; kind < kKinds; ++kind) {
      const int length = kind < kYzBefore ? width : height;
      for (int k = 0; k < count; ++k)
        for (int p = 0; p < length; ++p)
          lines[kind].push_back(static_cast<unsigned char>(value(kind, k, p)));
    }
  }

  StackReslice Reslice() const {
    return {count,
            width,
            height,
            present.data(),
            lines[kXzBefore].data(),
            lines[kXzAfter].data(),
            lines[kYzBefore].data(),
            lines[kYzAfter].data()};
  }
};

PngPicture Draw(const TempDir &dir, const Volume &volume) {
  const std::string path = dir.File("stack_reslice.png");
  const StackReslice reslice = volume.Reslice();
  char error[4096] = "";
  EXPECT_EQ(1, WriteStackReslicePng(path.c_str(), &reslice, error)) << error;
  return ReadPng(path);
}

int Pattern(int kind, int k, int p) { return (kind * 50 + k * 20 + p * 3) % 200; }

// Three frame pixels to each picture pixel: a frame over 1012 pixels
// wide is shrunk by 3 to fit.
constexpr int kShrink = 3, kWide = 1012 * kShrink, kHigh = 30 * kShrink;
constexpr int kCount = 6, kLost = 2;

TEST(StackReslice, EachSectionsLinesShrunkInTheirPanelAndAMissingOneGrey) {
  TempDir dir;
  Volume volume(kCount, kWide, kHigh,
                [](int kind, int k, int p) { return Pattern(kind, k, p / kShrink); });
  volume.present[kLost] = 0;
  const PngPicture picture = Draw(dir, volume);
  ASSERT_TRUE(picture.read);
  const ReslicePanels panels = pairreg_test::PanelsOf(picture, kCount);
  ASSERT_EQ(panels.side, kWide / kShrink);
  ASSERT_EQ(panels.rowsPerSection, 4);
  for (int kind = 0; kind < kKinds; ++kind) {
    SCOPED_TRACE(kind);
    const int column = kind % 2, row = kind / 2, length = (row == 0 ? kWide : kHigh) / kShrink;
    for (int k = 0; k < kCount; ++k)
      for (int dy = 0; dy < panels.rowsPerSection; ++dy)
        for (int p = 0; p < length; ++p) {
          const int grey = Pattern(kind, k, p);
          const Pixel expected = k == kLost ? kMissing : Pixel{grey, grey, grey};
          ASSERT_EQ(picture.At(panels.Left(column) + p, panels.SectionTop(row, k) + dy), expected)
              << "section " << k << " pixel " << p;
        }
    // Past the narrower YZ panel, the picture's white.
    if (row == 1) {
      EXPECT_EQ(picture.At(panels.Left(column) + length, panels.SectionTop(1, 0)), kWhite);
    }
  }
}

constexpr int kGlyphAdvance = 6, kLabelLength = 9;  // "XZ before"

// The label strip's pixels above a panel, glyph cell after glyph cell,
// each as a string of ink and paper.
std::vector<std::string> LabelInk(const PngPicture &picture, const ReslicePanels &panels,
                                  int column, int row) {
  std::vector<std::string> glyphs(kLabelLength);
  const int top = panels.LabelTop(row);
  for (int y = top; y < top + pairreg_test::kResliceLabelStrip; ++y)
    for (int x = 0; x < kLabelLength * kGlyphAdvance; ++x) {
      const Pixel pixel = picture.At(panels.Left(column) + x, y);
      EXPECT_TRUE(pixel == kBlack || pixel == kWhite) << x << ", " << y;
      glyphs[x / kGlyphAdvance] += pixel == kBlack ? '#' : '.';
    }
  return glyphs;
}

TEST(StackReslice, EachPanelIsLabelled) {
  TempDir dir;
  const PngPicture picture = Draw(dir, Volume(kCount, 80, 70, Pattern));
  ASSERT_TRUE(picture.read);
  const ReslicePanels panels = pairreg_test::PanelsOf(picture, kCount);
  std::vector<std::vector<std::string>> labels;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      labels.push_back(LabelInk(picture, panels, column, row));
      // Every letter drawn (none the font lacks), the space between the words blank.
      for (int k = 0; k < (column == 0 ? 9 : 8); ++k) {
        const std::string &glyph = labels.back()[k];
        EXPECT_EQ(std::count(glyph.begin(), glyph.end(), '#') == 0, k == 2) << row << column << k;
      }
    }
  // Each says which it is: XZ and YZ, before and after, all four unlike.
  for (std::size_t a = 0; a < labels.size(); ++a)
    for (std::size_t b = a + 1; b < labels.size(); ++b) EXPECT_NE(labels[a], labels[b]) << a << b;
}

TEST(StackReslice, AnyStackGivesAPictureOfTheDocumentedSize) {
  struct Case {
    int count, width, height;
    int pictureWidth, pictureHeight;
  };
  // Margins 3 x 8 each way, two 12-pixel label strips down.
  const Case cases[] = {
      {6, 40, 30, 24 + 2 * 40, 48 + 2 * 6 * 4},
      {100, 512, 400, 24 + 2 * 512, 48 + 2 * 100 * 4},
      {300, 20, 3000, 24 + 2 * 1000, 48 + 2 * 300 * 3},  // shrunk by 3; 3 rows a section
      {1000, 1012, 10, 2048, 2048},                      // 1 row a section
      {2500, 10, 30, 24 + 2 * 30, 48 + 2 * 834},         // 3 sections a row
      {100000, 1, 1, 26, 2048},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    TempDir dir;
    const PngPicture picture = Draw(dir, Volume(c.count, c.width, c.height, Pattern));
    ASSERT_TRUE(picture.read);
    EXPECT_EQ(picture.width, c.pictureWidth);
    EXPECT_EQ(picture.height, c.pictureHeight);
  }
}

TEST(StackReslice, SectionsSharingARowShowTheMeanOfThosePresent) {
  // 2001 sections take 3 to a row, one row each.
  const std::vector<int> values = {0, 60, 120, 30, -1, 91, -1, -1, -1};
  Volume volume(2001, 2, 2, [&](int, int k, int) {
    return k < static_cast<int>(values.size()) ? values[k] : 100;
  });
  for (std::size_t k = 0; k < values.size(); ++k) volume.present[k] = values[k] >= 0;
  TempDir dir;
  const PngPicture picture = Draw(dir, volume);
  ASSERT_TRUE(picture.read);
  const int top = pairreg_test::kResliceMargin + pairreg_test::kResliceLabelStrip;
  const int left = pairreg_test::kResliceMargin;
  EXPECT_EQ(picture.At(left, top), (Pixel{60, 60, 60}));
  EXPECT_EQ(picture.At(left, top + 1), (Pixel{61, 61, 61}));
  EXPECT_EQ(picture.At(left, top + 2), kMissing);
  EXPECT_EQ(picture.At(left, top + 3), (Pixel{100, 100, 100}));
}

TEST(StackReslice, WhatMakesNoPictureIsRefusedAndLeavesNoFile) {
  const Volume volume(3, 4, 5, Pattern);
  struct Case {
    const char *name;
    int count, width, height;
    Kind unset;  // kKinds for none
    const char *says;
  };
  const Case cases[] = {
      {"no sections", 0, 4, 5, kKinds, "Cannot reslice 0 sections"},
      {"too many sections", 100001, 4, 5, kKinds, "Cannot reslice 100001 sections"},
      {"a frame 0 wide", 3, 0, 5, kKinds, "0 x 5 frame"},
      {"a frame 65537 high", 3, 4, 65537, kKinds, "4 x 65537 frame"},
      {"no XZ after lines", 3, 4, 5, kXzAfter, "No XZ after lines"},
      {"no YZ before lines", 3, 4, 5, kYzBefore, "No YZ before lines"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    StackReslice reslice = volume.Reslice();
    reslice.count = c.count;
    reslice.width = c.width;
    reslice.height = c.height;
    const unsigned char **lines[] = {&reslice.xzBefore, &reslice.xzAfter, &reslice.yzBefore,
                                     &reslice.yzAfter};
    if (c.unset != kKinds) *lines[c.unset] = nullptr;
    char error[4096] = "";
    EXPECT_EQ(0, WriteStackReslicePng(dir.File("r.png").c_str(), &reslice, error));
    EXPECT_NE(nullptr, std::strstr(error, c.says)) << error;
    EXPECT_EQ(error + std::strlen(error) - 1, std::strchr(error, '\n')) << error;
    EXPECT_TRUE(Listing(dir).empty());
  }
  char error[4096] = "";
  EXPECT_EQ(0, WriteStackReslicePng("r.png", nullptr, error));
  EXPECT_NE(nullptr, std::strstr(error, "No sections given")) << error;
}

}  // namespace
