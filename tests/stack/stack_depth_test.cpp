// stack_depth_test.cpp -- pairreg_stack on 16-bit sections of different brightness: the volume keeps 16 bits unless told 8, one gray mapping for the whole stack (or the user's, or each section's own), a resume that redoes the pre-alignment when the mapping moves, and 8-bit stacks untouched by it all.
#include <pairreg/picfile.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deep_pgm.h"
#include "stack_fixture.h"

namespace pairreg_test {
namespace {

constexpr int kDeepSections = 4, kDeepSide = 128;
// Each section's gain and offset over the demo's 8-bit tissue.
constexpr double kGain[kDeepSections] = {40, 70, 110, 160};
constexpr double kOffset[kDeepSections] = {2000, 900, 4000, 300};

struct Volume {
  uint16_t bits = 0;
  std::vector<std::vector<uint16_t>> pages;  // 8-bit pages widened
};

Volume ReadVolume(const std::string &path) {
  Volume volume;
  TIFF *tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return volume;
  do {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &volume.bits);
    std::vector<unsigned char> row(TIFFScanlineSize(tiff));
    std::vector<uint16_t> page;
    for (uint32_t y = 0; y < height; ++y) {
      if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) break;
      for (uint32_t x = 0; x < width; ++x) {
        uint16_t wide = row[x];
        if (volume.bits == 16) std::memcpy(&wide, row.data() + 2 * x, 2);
        page.push_back(wide);
      }
    }
    volume.pages.push_back(page);
  } while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return volume;
}

// The least-squares slope of an 8-bit page against the 16-bit page of the
// same section, over the pixels the section reaches, unclipped.
double Slope(const std::vector<uint16_t> &deep, const std::vector<uint16_t> &narrow) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < deep.size(); ++i) {
    if (deep[i] == 0 || narrow[i] < 8 || narrow[i] > 247) continue;
    n += 1, sx += deep[i], sy += narrow[i], sxx += double(deep[i]) * deep[i];
    sxy += double(deep[i]) * narrow[i];
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

class DeepStack : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoStackOptions options;
    DemoStackDefaults(kDeepSections, kDeepSide, 5, &options);
    char error[4096];
    ASSERT_EQ(WriteDemoStack(&options, dir_.path().c_str(), error), 1) << error;
    std::string list;
    for (int z = 0; z < kDeepSections; ++z) {
      char name[32];
      std::snprintf(name, sizeof name, "section-%04d.pgm", z);
      unsigned char *pixels = nullptr;
      int width = 0, height = 0;
      ASSERT_EQ(1, ReadPgmImage(dir_.File(name).c_str(), &pixels, &width, &height, error));
      std::vector<uint16_t> deep;
      for (int i = 0; i < width * height; ++i)
        deep.push_back(static_cast<uint16_t>(kOffset[z] + kGain[z] * pixels[i]));
      std::free(pixels);
      const std::string deepName = "deep-" + std::to_string(z) + ".pgm";
      ASSERT_TRUE(WriteDeepPgm(dir_.File(deepName), width, height, deep));
      list += deepName + "\n";
    }
    dir_.Write("deep.lst", list);
  }

  // pairreg_stack on the deep list into `outdir`, with `more` options.
  ProgramRun Run(const std::string &outdir, std::vector<std::string> more) {
    std::vector<std::string> args = {"deep.lst", outdir};
    args.insert(args.end(), more.begin(), more.end());
    ProgramRun run = RunToEnd(kStack, args, dir_.path().string());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    return run;
  }

  // The 16-bit volume's pages against the 8-bit one's of the same maps:
  // the slope of each section's mapping.
  std::vector<double> Slopes(const std::string &deepVolume, const std::string &narrowVolume) {
    const Volume deep = ReadVolume(dir_.File(deepVolume));
    const Volume narrow = ReadVolume(dir_.File(narrowVolume));
    EXPECT_EQ(16, deep.bits);
    EXPECT_EQ(8, narrow.bits);
    std::vector<double> slopes;
    if (deep.pages.size() != kDeepSections || narrow.pages.size() != kDeepSections) return slopes;
    for (int z = 0; z < kDeepSections; ++z) slopes.push_back(Slope(deep.pages[z], narrow.pages[z]));
    return slopes;
  }

  TempDir dir_;
};

double Spread(const std::vector<double> &values) {
  if (values.empty()) return NAN;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return *high / *low;
}

TEST_F(DeepStack, VolumeKeepsSixteenBitsAndOneMappingServesTheWholeStack) {
  Run("out", {"--volume", "deep.tif", "--render", "renders"});
  EXPECT_EQ(16, ReadVolume(dir_.File("deep.tif")).bits);
  EXPECT_EQ(16, ReadVolume(dir_.File("renders/deep-1.tif")).bits);
  const StackReport report = ReadReport(dir_, "out");
  double low = 0, high = 0;
  char how[16] = "";
  ASSERT_EQ(3, std::sscanf(report.gray.c_str(), "%lf %lf %15s", &low, &high, how)) << report.gray;
  EXPECT_STREQ("stack", how);
  // The stack's percentiles span the darkest and the brightest section.
  EXPECT_LT(low, kOffset[3] + 255 * kGain[3] / 2);
  EXPECT_GT(high, kOffset[2] + 255 * kGain[2] / 2);
  // OME-Zarr keeps the depth as the BigTIFF does.
  Run("out", {"--volume", "deep.zarr"});
  EXPECT_NE(std::string::npos, dir_.Read(dir_.File("deep.zarr/0/.zarray")).find("\"dtype\": \"<u2\""));
  Run("out", {"--volume", "narrow.zarr", "--depth", "8"});
  EXPECT_NE(std::string::npos, dir_.Read(dir_.File("narrow.zarr/0/.zarray")).find("\"dtype\": \"|u1\""));
  // The same maps (the run resumed), the volume now in 8 bits: every
  // section through one line, its slope the report's.
  Run("out", {"--volume", "narrow.tif", "--depth", "8", "--render", "narrow"});
  EXPECT_EQ(8, ReadVolume(dir_.File("narrow/deep-1.tif")).bits);
  const std::vector<double> slopes = Slopes("deep.tif", "narrow.tif");
  ASSERT_EQ(static_cast<std::size_t>(kDeepSections), slopes.size());
  for (int z = 0; z < kDeepSections; ++z)
    EXPECT_NEAR(255 / (high - low), slopes[z], 0.01 * slopes[z]) << z;
  // Each section stretched on its own: the slopes follow the gains.
  Run("out", {"--volume", "own.tif", "--depth", "8", "--normalise", "section"});
  EXPECT_EQ("section", ReadReport(dir_, "out").gray);
  EXPECT_GT(Spread(Slopes("deep.tif", "own.tif")), 2.0);
}

TEST_F(DeepStack, AGivenRangeWinsAndAMovedMappingRedoesThePreAlignment) {
  Run("out", {});
  const ProgramRun ranged =
      Run("out", {"--range", "0", "45000", "--volume", "ranged.tif", "--depth", "8"});
  EXPECT_NE(std::string::npos, ranged.err.find("pre-alignment redone: changed: --range"))
      << ranged.err;
  EXPECT_EQ("0 45000 range", ReadReport(dir_, "out").gray);
  Run("out", {"--volume", "deep.tif", "--depth", "16"});
  const std::vector<double> slopes = Slopes("deep.tif", "ranged.tif");
  ASSERT_EQ(static_cast<std::size_t>(kDeepSections), slopes.size());
  for (double slope : slopes) EXPECT_NEAR(255.0 / 45000, slope, 0.01 * slope);
  const ProgramRun own = Run("out", {"--normalise", "section"});
  EXPECT_NE(std::string::npos, own.err.find("pre-alignment redone: changed: --range")) << own.err;
  const ProgramRun again = Run("out", {"--normalise", "section"});
  EXPECT_NE(std::string::npos, again.err.find("pre-alignment kept")) << again.err;
}

// 8-bit sections pass through as read: whatever --normalise says, the same
// maps, byte for byte, and an 8-bit volume.
TEST(EightBitStack, MapsAndVolumeAreTheSameWhicheverNormalisation) {
  TempDir dir;
  DemoStackOptions options;
  DemoStackDefaults(kDeepSections, kDeepSide, 5, &options);
  char error[4096];
  ASSERT_EQ(WriteDemoStack(&options, dir.path().c_str(), error), 1) << error;
  for (const char *how : {"stack", "section"}) {
    const ProgramRun run = RunToEnd(
        kStack, {"sections.lst", how, "--normalise", how, "--volume", std::string(how) + ".tif"},
        dir.path().string());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ("as read", ReadReport(dir, how).gray);
    EXPECT_EQ(8, ReadVolume(dir.File(std::string(how) + ".tif")).bits);
  }
  EXPECT_EQ(MapsIn(dir, "stack"), MapsIn(dir, "section"));
  EXPECT_EQ(dir.Read(dir.File("stack.tif")), dir.Read(dir.File("section.tif")));
}

}  // namespace
}  // namespace pairreg_test
