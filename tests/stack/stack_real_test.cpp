// stack_real_test.cpp -- pairreg_stack on crops of real TEM sections: a section that matches nothing
// splits the stack only where no pair reaches across it, a split is said, and a distorted stack comes
// out as the undistorted one does.
#include <gtest/gtest.h>
#include <pairreg/demostack.h>
#include <pairreg/picfile.h>

#include <random>

#include "stack_fixture.h"

namespace pairreg_test {
namespace {

const std::string kCrops = PAIRREG_TEST_DATA "/isbi2012-crops";
constexpr int kCropSide = 256;
enum Column { kStatus = 2, kNeighbours = 3, kReason = 8 };

// Crops of real sections 0, 1, 3 and 4 around a section of pure noise at z 2.
void WriteSectionsAroundNoise(const TempDir &dir) {
  std::mt19937 random(5);
  std::normal_distribution<double> gray(140, 35);
  std::vector<unsigned char> noise(kCropSide * kCropSide);
  for (unsigned char &pixel : noise) pixel = static_cast<unsigned char>(std::clamp(gray(random), 0.0, 255.0));
  char error[4096];
  ASSERT_EQ(WriteImage(dir.File("noise.pgm").c_str(), noise.data(), kCropSide, kCropSide, 0, error), 1)
      << error;
  dir.Write("sections.lst", kCrops + "/0.png\n" + kCrops + "/1.png\nnoise.pgm\n" + kCrops +
                                "/3.png\n" + kCrops + "/4.png\n");
}

bool Lists(const std::string &neighbours, int z) {
  return ("," + neighbours + ",").find("," + std::to_string(z) + ",") != std::string::npos;
}

TEST(RealStack, ASectionOfNoiseSplitsTheStackOnlyWhereNoPairReachesAcrossIt) {
  TempDir dir;
  WriteSectionsAroundNoise(dir);
  // Second neighbours reach across it: one stack, the pair 1-3 holding it.
  const ProgramRun whole = RunToEnd(kStack, {"sections.lst", "whole"}, dir.path().string());
  ASSERT_EQ(whole.exitStatus, 0) << whole.out << whole.err;
  const StackReport joined = ReadReport(dir, "whole");
  EXPECT_EQ(joined.rows[2][kStatus], "unmatched");
  EXPECT_TRUE(Lists(joined.rows[3][kNeighbours], 1)) << joined.rows[3][kNeighbours];
  for (const auto &row : joined.rows) EXPECT_EQ(row[kReason].find("split"), std::string::npos);

  // Neighbours alone cannot: the split is said, and both pieces are solved and written.
  const ProgramRun split =
      RunToEnd(kStack, {"sections.lst", "split", "--neighbours", "1"}, dir.path().string());
  EXPECT_EQ(split.exitStatus, 3) << split.out << split.err;
  EXPECT_NE(split.err.find("the stack splits into 2 pieces (at z 1/3)"), std::string::npos) << split.err;
  const StackReport apart = ReadReport(dir, "split");
  ASSERT_EQ(apart.rows.size(), 5u);
  EXPECT_EQ(apart.rows[3][kReason].rfind("split: no usable pair links it to z 1", 0), 0u)
      << apart.rows[3][kReason];
  for (int z : {0, 1, 3, 4}) EXPECT_EQ(apart.rows[z][kStatus], "solved") << z;
  EXPECT_EQ(MapsIn(dir, "split").size(), 5u);
}

// Five crops of real sections, as they are and each with its own
// deformation of up to 6 px, a shift of up to 5 % of the side and a turn
// of up to 3 degrees: the two stacks agree, up to one transform, within a
// few pixels, as thin real sections on crops this small allow.
TEST(RealStack, UndoesADistortionOfRealSections) {
  TempDir dir;
  char error[4096];
  for (const auto &[folder, offset, degrees, deform] :
       {std::tuple("plain", 0.0, 0.0, 0.0), std::tuple("distorted", 10.0, 3.0, 6.0)}) {
    std::filesystem::create_directories(dir.path() / folder);
    DemoStackOptions options;
    DemoStackDefaults(5, kCropSide, 3, &options);
    options.specimenFolder = kCrops.c_str();
    options.maxOffset = offset;
    options.maxRotation = degrees;
    options.maxDisplacement = deform;
    ASSERT_EQ(WriteDemoStack(&options, dir.File(folder).c_str(), error), 1) << error;
    const ProgramRun run =
        RunToEnd(kStack, {std::string(folder) + "/sections.lst", std::string(folder) + "-out"},
                 dir.path().string());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  }
  StackError result;
  ASSERT_EQ(MeasureStackErrorAgainst(dir.File("distorted").c_str(), dir.File("distorted-out").c_str(),
                                     dir.File("plain-out").c_str(), &result, error),
            1)
      << error;
  EXPECT_EQ(result.measured, 5);
  EXPECT_LT(result.whole.rms, 4.0);
  FreeStackError(&result);
}

}  // namespace
}  // namespace pairreg_test
