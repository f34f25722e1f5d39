// stack_reslice_test.cpp -- pairreg_stack's stack_reslice.png on a demo stack bent beyond what its rigid pre-alignment takes out: the solved panels run on from section to section more smoothly, the lost section grey, the picture recorded as written.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "png_reading.h"
#include "reslice_panels.h"
#include "stack_fixture.h"

namespace pairreg_test {
namespace {

constexpr int kBentSections = 10, kBentLost = 4;

// A line's pixels as a signal: a running mean over 5 pixels against the
// fine grain each section draws anew, then its own mean and spread taken
// out, as each section has its own brightness and contrast.
std::vector<double> Evened(const std::vector<double> &line) {
  std::vector<double> smooth(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::size_t first = i < 2 ? 0 : i - 2, end = std::min(line.size(), i + 3);
    smooth[i] = std::accumulate(line.begin() + first, line.begin() + end, 0.0) / (end - first);
  }
  const double mean = std::accumulate(smooth.begin(), smooth.end(), 0.0) / smooth.size();
  double squares = 0;
  for (double value : smooth) squares += (value - mean) * (value - mean);
  const double spread = std::sqrt(squares / smooth.size());
  for (double &value : smooth) value = (value - mean) / spread;
  return smooth;
}

// The mean absolute difference between consecutive present sections'
// lines in one panel, where both sections reach (not black) and the panel
// is (not the white past a narrower one).
double StepBetweenSections(const PngPicture &picture, const ReslicePanels &panels, int column,
                           int row) {
  double steps = 0;
  int links = 0;
  for (int k = 0; k + 1 < kBentSections; ++k) {
    if (k == kBentLost || k + 1 == kBentLost) continue;
    std::vector<double> upper, lower;
    for (int x = panels.Left(column); x < panels.Left(column) + panels.side; ++x) {
      const int a = picture.At(x, panels.SectionTop(row, k)).r;
      const int b = picture.At(x, panels.SectionTop(row, k + 1)).r;
      if (a == 0 || b == 0 || (a == 255 && b == 255)) continue;
      upper.push_back(a);
      lower.push_back(b);
    }
    const std::vector<double> evenUpper = Evened(upper), evenLower = Evened(lower);
    double sum = 0;
    for (std::size_t i = 0; i < evenUpper.size(); ++i) sum += std::abs(evenUpper[i] - evenLower[i]);
    steps += sum / evenUpper.size();
    ++links;
  }
  return steps / links;
}

class BentStack : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<int> missing = {kBentLost};
    DemoStackOptions options;
    DemoStackDefaults(kBentSections, kSide, 12, &options);
    options.maxDisplacement = 24;
    options.missing = missing.data();
    options.missingCount = 1;
    char error[4096];
    ASSERT_EQ(WriteDemoStack(&options, dir_.path().c_str(), error), 1) << error;
    const ProgramRun run = RunToEnd(kStack, {"sections.lst", "out"}, dir_.path().string());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    picture_ = ReadPng(dir_.File("out/stack_reslice.png"));
    ASSERT_TRUE(picture_.read);
    panels_ = PanelsOf(picture_, kBentSections);
  }
  TempDir dir_;
  PngPicture picture_;
  ReslicePanels panels_{};
};

TEST_F(BentStack, TheSolvedPanelsRunOnFromSectionToSectionMoreSmoothly) {
  EXPECT_EQ(panels_.rowsPerSection, 4);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row == 0 ? "XZ" : "YZ");
    const double before = StepBetweenSections(picture_, panels_, 0, row);
    const double after = StepBetweenSections(picture_, panels_, 1, row);
    EXPECT_LT(after, 0.85 * before) << "before " << before << ", after " << after;
  }
}

TEST_F(BentStack, TheLostSectionIsGreyInEveryPanelAndThePictureIsRecorded) {
  const Pixel grey{205, 205, 205};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      const int x = panels_.Left(column) + panels_.side / 2;
      EXPECT_EQ(picture_.At(x, panels_.SectionTop(row, kBentLost)), grey) << row << column;
      EXPECT_FALSE(picture_.At(x, panels_.SectionTop(row, kBentLost - 1)) == grey);
    }
  EXPECT_NE(dir_.Read(dir_.File("out/written.tsv")).find("picture\t-\t" +
                                                         dir_.File("out/stack_reslice.png")),
            std::string::npos);
}

}  // namespace
}  // namespace pairreg_test
