// stack_quality_test.cpp -- the quality pass's parts: a section drawn both ways into the frame and correlated over the pixels both reach, and the suspects judged from a stack's own figures.
#include <gtest/gtest.h>
#include <pairreg/demostack.h>
#include <pairreg/picfile.h>
#include <pairreg/warp.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_views.h"
#include "suspect_sections.h"
#include "temp_dir.h"

namespace {

using pairreg_test::TempDir;

constexpr int kTissueSide = 256, kCrop = 160, kLevel = 5;

// A square of demo tissue, with its top-left corner at (left, top) of the
// first section of a demo specimen.
std::vector<unsigned char> Tissue(int left, int top) {
  DemoStackOptions options;
  DemoStackDefaults(1, kTissueSide, 7, &options);
  DemoSpecimen *specimen = nullptr;
  DemoSection section;
  char error[4096];
  std::vector<unsigned char> crop;
  if (!MakeDemoSpecimen(&options, &specimen, error)) return crop;
  if (MakeDemoSection(specimen, 0, &section, error)) {
    for (int y = top; y < top + kCrop; ++y)
      crop.insert(crop.end(), section.image + y * kTissueSide + left,
                  section.image + y * kTissueSide + left + kCrop);
    FreeDemoSection(&section);
  }
  FreeDemoSpecimen(specimen);
  return crop;
}

StackAffine Shift(double x, double y) {
  StackAffine affine;
  affine.a[0] = x;
  affine.a[3] = y;
  return affine;
}

// The crop at (left, top) as `name`.pgm, its map sending it to the frame
// by `mapped`, and its mask keeping all but its left `maskedColumns`.
StackSectionFile Section(const TempDir &dir, const std::string &name, int left, int top,
                         const StackAffine &mapped, int maskedColumns) {
  StackSectionFile section;
  section.entry.image = name + ".pgm";
  section.entry.imagePath = dir.File(section.entry.image);
  section.stem = name;
  section.width = section.height = kCrop;
  char error[4096];
  EXPECT_EQ(1, WriteImage(section.entry.imagePath.path.c_str(), Tissue(left, top).data(), kCrop, kCrop,
                          0, error))
      << error;
  if (maskedColumns > 0) {
    std::vector<unsigned char> mask(kCrop * kCrop, 255);
    for (int y = 0; y < kCrop; ++y)
      for (int x = 0; x < maskedColumns; ++x) mask[y * kCrop + x] = 0;
    section.entry.maskPath = dir.File(name + "-mask.pgm");
    EXPECT_EQ(1, WriteImage(section.entry.maskPath.path.c_str(), mask.data(), kCrop, kCrop, 0, error))
        << error;
  }
  int width, height;
  const std::vector<MapElement> nodes =
      AffineMapNodes(mapped, kCrop, kCrop, kLevel, &width, &height);
  const MapGrid grid{nodes.data(), kLevel, width, height, 0, 0};
  EXPECT_EQ(1, WriteMapWhole(dir.File(name + ".map").c_str(), &grid, "x", "y", error)) << error;
  return section;
}

struct ViewCase {
  const char *name;
  double placedOffBy;  // how far the second section's pre-alignment misses, px
  int maskedColumns;   // of the second section
  double leastBefore, mostBefore;
};

// Two crops of one tissue, the second `kShift` further right and down:
// placed (and mapped) that far into the frame, they show the same tissue
// over a known overlap.
TEST(FrameViews, ASectionAgainstItselfShiftedCorrelatesFullyOverTheOverlap) {
  constexpr int kShiftX = 24, kShiftY = 10, kMasked = 30;
  const ViewCase cases[] = {
      {"placed right", 0, 0, 0.99, 1.0},
      {"placed right, masked", 0, kMasked, 0.99, 1.0},
      {"placed 6 px off", 6, 0, -1.0, 0.8},
  };
  const StackFrame frame{0, 0, kCrop + kShiftX, kCrop + kShiftY};
  for (const ViewCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const StackSectionFile first = Section(dir, "a", 0, 0, Shift(0, 0), 0);
    const StackSectionFile second =
        Section(dir, "b", kShiftX, kShiftY, Shift(kShiftX, kShiftY), c.maskedColumns);
    FrameViews a, b;
    ASSERT_EQ("", DrawFrameViews(first, Shift(0, 0), frame, dir.File("a.map"), {}, 0, &a));
    ASSERT_EQ("", DrawFrameViews(second, Shift(kShiftX + c.placedOffBy, kShiftY), frame,
                                 dir.File("b.map"), {}, 0, &b));
    pairreg::OverlapNcc before, after;
    ASSERT_EQ("", pairreg::CorrelateOverlap(a.before, b.before, &before));
    ASSERT_EQ("", pairreg::CorrelateOverlap(a.after, b.after, &after));
    EXPECT_EQ(after.overlap, (kCrop - kShiftX - c.maskedColumns) * (kCrop - kShiftY));
    EXPECT_GT(after.ncc, 0.99);
    EXPECT_GE(before.ncc, c.leastBefore);
    EXPECT_LE(before.ncc, c.mostBefore);
  }
}

TEST(FrameViews, TheFrameIsReducedToAboutTheSideAskedWithinTheMapsLevel) {
  EXPECT_EQ(ViewScale({0, 0, 551, 541}, 5, 512), 0);
  EXPECT_EQ(ViewScale({0, 0, 1500, 4100}, 5, 512), 3);
  EXPECT_EQ(ViewScale({0, 0, 300000, 300000}, 5, 512), 5);
}

// A stack's rows from its NCC after the solve (the same before), each
// against its predecessor; "m" is a missing section.
std::vector<SectionReport> Rows(const std::vector<std::string> &nccAfter) {
  std::vector<SectionReport> rows;
  for (std::size_t z = 0; z < nccAfter.size(); ++z) {
    SectionReport row;
    row.z = static_cast<int>(z);
    row.status = nccAfter[z] == "m" ? kMissing : kSolved;
    if (row.status == kSolved && nccAfter[z] != "-")
      row.nccAfter = row.nccBefore = std::stod(nccAfter[z]);
    rows.push_back(row);
  }
  return rows;
}

// "S" suspect, "B" break, "." nothing, per z.
std::string Verdicts(std::vector<SectionReport> rows) {
  MarkSuspects(&rows);
  std::string verdicts;
  for (const SectionReport &row : rows) verdicts += ".SB"[static_cast<int>(VerdictOf(row))];
  return verdicts;
}

TEST(Suspects, BadWithBothNeighboursIsTheSectionABadLinkAloneIsABreak) {
  struct Case {
    const char *name;
    std::vector<std::string> nccAfter;
    std::string verdicts;
  };
  const Case cases[] = {
      {"a steady stack", {"-", "0.40", "0.42", "0.38", "0.41", "0.39"}, "......"},
      {"an unrelated section", {"-", "0.40", "0.42", "0.02", "0.01", "0.39"}, "...S.."},
      {"across a lost one", {"-", "0.40", "0.42", "0.03", "m", "0.02", "0.39", "0.41"}, "...S...."},
      {"a broken link", {"-", "0.40", "0.42", "0.05", "0.41", "0.39"}, "...B.."},
      {"too few links to judge", {"-", "0.40", "0.01"}, "..."},
  };
  for (const Case &c : cases) EXPECT_EQ(Verdicts(Rows(c.nccAfter)), c.verdicts) << c.name;
}

TEST(Suspects, AFallInTheSolveOrAnOutlyingResidualIsBadToo) {
  std::vector<SectionReport> rows = Rows({"-", "0.40", "0.42", "0.38", "0.41", "0.39", "0.40"});
  rows[2].nccBefore = 0.45;  // the solve took it to 0.42: no fall
  rows[4].nccBefore = 0.70;  // the solve took it to 0.41
  for (SectionReport &row : rows) row.pairRms = row.rms = 0.8;
  rows[6].pairRms = 9.0;
  rows[1].rms = 12.0;
  MarkSuspects(&rows);
  EXPECT_EQ(rows[2].suspect, "-");
  EXPECT_EQ(rows[4].suspect, "break after z 3: ncc fell from 0.70 to 0.41 in the solve");
  EXPECT_EQ(rows[6].suspect, "break after z 5: pair_rms 9.00 px far above the stack's 0.80");
  EXPECT_EQ(rows[1].suspect, "suspect: residual rms 12.00 px far above the stack's 0.80");
  EXPECT_EQ(rows[3].suspect, "-");
}

}  // namespace
