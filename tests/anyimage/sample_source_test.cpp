// sample_source_test.cpp -- a caller's samples read exactly as a file of the same samples, in every reader.
#include <gtest/gtest.h>
#include <pairreg/anyimage.h>

#include <memory>

#include "held_samples.h"
#include "section_fixtures.h"
#include "temp_dir.h"

namespace {

using anyimage_test::Samples;

// The fixture's values as a caller's samples of `bits`.
std::shared_ptr<pairreg_test::HeldSamples> Held(const Samples &samples, int bits) {
  // Each call makes a new source, so two calls with equal samples give two objects that share
  // nothing but their contents.
  return std::make_shared<pairreg_test::HeldSamples>(samples.width, samples.height, bits,
                                                     samples.values);
}

// Tissue-like 16-bit values with a saturated spot, so that the stretch
// steps over a saturation level.
Samples Tissue() {
  // The spot is 400 of 81000 pixels, about 0.5 %, so the 99.9th percentile falls on 65535 itself.
  // The other values run from 9000 to at most 31999.
  return anyimage_test::Gray(300, 270, [](int x, int y) {
    if (x < 20 && y < 20) return 65535u;
    return static_cast<uint32_t>(9000 + (x * 37 + y * 91 + x * y) % 23000);
  });
}

struct Case {
  int bits, scale;
};

class ReadAlike : public testing::TestWithParam<Case> {};

// Runs the same samples through each reader twice, once from a PGM and once from memory, and asks
// for equal results. The file serves as the reference, so no expected pixels are written out here.
TEST_P(ReadAlike, EveryReaderGivesTheFilesPixels) {
  const Case c = GetParam();
  pairreg_test::TempDir dir;
  const Samples samples = c.bits == 16 ? Tissue() : anyimage_test::Pattern8(300, 270);
  // A maximum of 65535 makes the PGM store two bytes a sample, which gives the file the depth of
  // the source.
  const std::string file = dir.Write("s.pgm", anyimage_test::PgmBytes(samples, c.bits == 16 ? 65535 : 255));
  const pairreg::ImageInput held("section 3 (s.pgm)", Held(samples, c.bits));
  // The empty range leaves the deep samples to the automatic stretch, whose limits are compared
  // through the reports.
  const pairreg::ImageReadOptions options{{}, c.scale};

  pairreg::GrayImage fromFile, fromSource;
  pairreg::ImageReadReport fileReport, sourceReport;
  ASSERT_EQ(pairreg::ReadSectionImage(file, options, &fromFile, &fileReport), "");
  ASSERT_EQ(pairreg::ReadSectionImage(held, options, &fromSource, &sourceReport), "");
  EXPECT_EQ(fromSource.pixels, fromFile.pixels);
  EXPECT_EQ((std::pair(sourceReport.low, sourceReport.high)),
            (std::pair(fileReport.low, fileReport.high)));
  // Only the presence of a warning is compared, because its text begins with the input's name and
  // the two names differ.
  EXPECT_EQ(sourceReport.warning.empty(), fileReport.warning.empty());

  pairreg::GrayValues fileValues, sourceValues;
  ASSERT_EQ(pairreg::ReadGrayValues(file, c.scale, &fileValues), "");
  ASSERT_EQ(pairreg::ReadGrayValues(held, c.scale, &sourceValues), "");
  EXPECT_EQ(sourceValues.values, fileValues.values);
  EXPECT_EQ(sourceValues.bits, c.bits);

  int width = 0, height = 0, bits = 0;
  ASSERT_EQ(pairreg::ReadImageFileSize(held, &width, &height, &bits), "");
  // The outer parentheses are needed: braces do not shield commas from the preprocessor, which
  // would split the vector into several macro arguments.
  EXPECT_EQ((std::vector{width, height, bits}), (std::vector{300, 270, c.bits}));
}

// Each depth is read at full size and reduced. At scale 2 the height leaves a partial block, 270 =
// 67 * 4 + 2.
INSTANTIATE_TEST_SUITE_P(DepthsAndScales, ReadAlike,
                         testing::Values(Case{8, 0}, Case{8, 1}, Case{16, 0}, Case{16, 2}));

TEST(SampleSource, AMaskOfSamplesReducesAsAMaskFile) {
  pairreg_test::TempDir dir;
  // The slanted edge cuts through the 4 x 4 blocks, so the reduced mask holds partial shares and
  // not just 0 and 255.
  const Samples mask = anyimage_test::Gray(300, 270, [](int x, int y) { return x + y > 90 ? 255u : 0u; });
  const std::string file = dir.Write("m.pgm", anyimage_test::PgmBytes(mask, 255));
  const pairreg::ImageInput held("the mask of section 3", Held(mask, 8));
  std::vector<unsigned char> fromFile, fromSource;
  ASSERT_EQ(pairreg::ReadSectionMask(file, "s", 300, 270, 2, &fromFile), "");
  ASSERT_EQ(pairreg::ReadSectionMask(held, "s", 300, 270, 2, &fromSource), "");
  EXPECT_EQ(fromSource, fromFile);
}

// Two sources built apart from equal samples must agree, so the fingerprint has to come from the
// contents and not from the object.
TEST(SampleSource, ItsFailureIsNamedAndItsFingerprintFollowsEverySample) {
  Samples samples = Tissue();
  const auto source = Held(samples, 16);
  std::string before, same, after;
  ASSERT_EQ(source->Fingerprint(&before), "");
  ASSERT_EQ(Held(samples, 16)->Fingerprint(&same), "");
  // A change of one in the very last sample catches a fingerprint that stops early or skips
  // values.
  samples.values.back() += 1;
  ASSERT_EQ(Held(samples, 16)->Fingerprint(&after), "");
  EXPECT_EQ(before, same);
  EXPECT_NE(before, after);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // width, height and bits.
  EXPECT_EQ(before.rfind("samples:300x270x16:", 0), 0u) << before;

  // From here the source reports this failure, and the reader must put the input's name before the
  // reason.
  source->Fail("the store is offline");
  pairreg::GrayImage image;
  EXPECT_EQ(pairreg::ReadSectionImage(pairreg::ImageInput("section 3 (s.pgm)", source), {}, &image),
            "section 3 (s.pgm): the store is offline");
}

}  // namespace
