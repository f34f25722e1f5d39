// demo_stack_test.cpp -- demo stacks: reproducible from the seed, sections that share the specimen where their truths say.
#include <pairreg/demostack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "specimen_slices.h"
#include "temp_dir.h"

namespace {

constexpr int kSide = 256;
// The deepest section asked for is 46, from start 16 plus distance 30 in the correlation test, so
// this must stay above that when starts or distances change.
constexpr int kSections = 48;

// unique_ptr calls its deleter only for a non-null pointer, so an empty SpecimenPtr never reaches
// FreeDemoSpecimen.
struct SpecimenDeleter {
  void operator()(DemoSpecimen *specimen) const { FreeDemoSpecimen(specimen); }
};
using SpecimenPtr = std::unique_ptr<DemoSpecimen, SpecimenDeleter>;

// A section that frees itself.
struct Section : DemoSection {
  // The braces give the base defined values, so the destructor has something valid to hand to
  // FreeDemoSection even if the section was never filled.
  Section() : DemoSection{} {}
  ~Section() { FreeDemoSection(this); }
  // A copy would hold the same pointers, and both destructors would free them.
  Section(const Section &) = delete;
  Section &operator=(const Section &) = delete;
};

DemoStackOptions Options(unsigned long seed) {
  DemoStackOptions options;
  DemoStackDefaults(kSections, kSide, seed, &options);
  return options;
}

// Uses EXPECT because ASSERT can only stand in a function returning void. After a failure the
// caller goes on with whatever pointer was left, null unless the call set it.
SpecimenPtr MakeSpecimen(const DemoStackOptions &options) {
  char error[4096];
  DemoSpecimen *specimen = nullptr;
  EXPECT_EQ(MakeDemoSpecimen(&options, &specimen, error), 1) << error;
  return SpecimenPtr(specimen);
}

// Returns void so that ASSERT can be used. A failure ends this helper only, not the test that
// called it.
void MakeSection(const DemoSpecimen *specimen, int z, Section *section) {
  char error[4096];
  ASSERT_EQ(MakeDemoSection(specimen, z, section, error), 1) << error;
}

// The sizes are compared first so that memcmp reads the same number of bytes from both images.
// Both sections must have an image, which a lost one has not.
bool SameImage(const DemoSection &a, const DemoSection &b) {
  return a.size == b.size && std::memcmp(a.image, b.image, static_cast<std::size_t>(a.size) * a.size) == 0;
}

// Nodes are compared bit for bit, so even a rounding difference counts as another truth. Both
// sections must carry one, so lost and noise sections cannot be passed.
bool SameTruth(const DemoSection &a, const DemoSection &b) {
  return a.truthWidth == b.truthWidth &&
         std::memcmp(a.truth, b.truth, sizeof(MapElement) * a.truthWidth * a.truthHeight) == 0;
}

// z 2 lost, z 3 noise, z 5 folded.
const int kLost[] = {2};
// The options point at kLost instead of copying it, which is why the array stands at namespace
// scope and outlives every options value returned here.
DemoStackOptions MarkedOptions(unsigned long seed) {
  DemoStackOptions options = Options(seed);
  options.missing = kLost;
  options.missingCount = 1;
  options.noiseSection = 3;
  options.fold = 5;
  return options;
}

TEST(DemoStack, SectionsComeFromTheSeedAloneAndAreUnmovedByTheOthersKinds) {
  const DemoStackOptions marked = MarkedOptions(7);
  struct Case { const char *name; DemoStackOptions options; int z; bool same; };
  const Case cases[] = {
      {"the same seed", Options(7), 1, true},
      {"lost, noise and folded sections elsewhere", marked, 1, true},
      {"another seed", Options(8), 1, false},
  };
  // One base serves all cases, and section z is made from it anew each time. In every case z 1 is
  // ordinary tissue, so a difference can only come from the seed or from the kinds given to other
  // sections.
  const SpecimenPtr base = MakeSpecimen(Options(7));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SpecimenPtr other = MakeSpecimen(c.options);
    Section first, second;
    MakeSection(base.get(), c.z, &first);
    MakeSection(other.get(), c.z, &second);
    EXPECT_EQ(SameImage(first, second), c.same);
    EXPECT_EQ(SameTruth(first, second), c.same);
  }
}

// A folded section keeps the tissue kind and its truth; only the mask sets it apart. Noise has an
// image but no truth, since it shows no specimen position.
TEST(DemoStack, EachKindOfSectionHasItsImageMaskAndTruth) {
  const SpecimenPtr specimen = MakeSpecimen(MarkedOptions(3));
  struct Case { int z; DemoSectionKind kind; bool image, mask, truth; };
  const Case cases[] = {
      {1, DEMO_SECTION_TISSUE, true, false, true},   {2, DEMO_SECTION_MISSING, false, false, false},
      {3, DEMO_SECTION_NOISE, true, false, false},   {5, DEMO_SECTION_TISSUE, true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.z);
    Section section;
    MakeSection(specimen.get(), c.z, &section);
    EXPECT_EQ(section.kind, c.kind);
    EXPECT_EQ(section.image != nullptr, c.image);
    EXPECT_EQ(section.mask != nullptr, c.mask);
    EXPECT_EQ(section.truth != nullptr, c.truth);
  }
}

TEST(DemoStack, WritesTheListImagesMaskAndTruthsAndLeavesNoStaleTruth) {
  pairreg_test::TempDir dir;
  char error[4096];
  DemoStackOptions plain = Options(3);
  // Six sections are the fewest that still include the fold at z 5.
  plain.sections = 6;
  ASSERT_EQ(WriteDemoStack(&plain, dir.path().c_str(), error), 1) << error;
  DemoStackOptions marked = MarkedOptions(3);
  marked.sections = 6;
  // The second stack goes into the same folder on purpose: the plain one had tissue at z 2 and 3,
  // so their truth files exist until this call has to remove them.
  ASSERT_EQ(WriteDemoStack(&marked, dir.path().c_str(), error), 1) << error;
  // A lost section keeps its place in the list, so that the position of a line remains the
  // section's z.
  EXPECT_EQ(dir.Read("sections.lst"),
            "section-0000.pgm\nsection-0001.pgm\nmissing\nsection-0003.pgm\nsection-0004.pgm\n"
            "section-0005.pgm masks/section-0005.pbm\n");
  const std::string truths[] = {"section-0000", "section-0001", "section-0004", "section-0005"};
  for (const std::string &name : truths) EXPECT_TRUE(std::filesystem::exists(dir.File("truth/" + name + ".map"))) << name;
  EXPECT_FALSE(std::filesystem::exists(dir.File("truth/section-0002.map")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("truth/section-0003.map")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("masks/section-0005.pbm")));
}

// The specimen position a section's truth gives for its image position (x, y).
void TruthAt(const DemoSection &s, double x, double y, double *sx, double *sy) {
  MapPositionAt(s.truth, s.truthLevel, s.truthWidth, s.truthHeight, 0, 0, x, y, sx, sy);
}

// Where section `b` shows the specimen position (sx, sy): Newton steps
// through its truth, starting from its coarse pose undone.
void ImagePositionOf(const DemoSection &b, double sx, double sy, double *x, double *y) {
  // The pose turns about the image centre and then adds the offset, so undoing it subtracts the
  // offset first and turns back by the transposed matrix. With no rotation, offset (5, 0) and size
  // 256, specimen position (133, 128) gives image position (128, 128).
  const double angle = b.rotation * M_PI / 180.0, c = 0.5 * b.size;
  *x = c + std::cos(angle) * (sx - b.offsetX - c) + std::sin(angle) * (sy - b.offsetY - c);
  *y = c - std::sin(angle) * (sx - b.offsetX - c) + std::cos(angle) * (sy - b.offsetY - c);
  // The pose leaves out the local deformation, which these steps make up for. Their number is
  // fixed and convergence is not tested; a smooth, nearly rigid truth needs few.
  for (int step = 0; step < 8; ++step) {
    double px, py, ax, ay, bx, by;
    TruthAt(b, *x, *y, &px, &py);
    TruthAt(b, *x + 1, *y, &ax, &ay);
    TruthAt(b, *x, *y + 1, &bx, &by);
    // Differences over one pixel serve as the Jacobian: j00 and j10 are the change of the specimen
    // position per step in x, j01 and j11 per step in y.
    const double j00 = ax - px, j10 = ay - py, j01 = bx - px, j11 = by - py;
    // The 2 x 2 system is solved by Cramer's rule. The determinant is near 1 for a nearly rigid
    // truth; a truth that collapsed an area would bring it to zero and spoil the division.
    const double det = j00 * j11 - j01 * j10, rx = sx - px, ry = sy - py;
    *x += (j11 * rx - j01 * ry) / det;
    *y += (-j10 * rx + j00 * ry) / det;
  }
}

// The mean of the 3 x 3 pixels around (x, y): less noise, the structure kept.
double Smoothed(const DemoSection &s, double x, double y) {
  double sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      // Truncation turns a pixel index and its centre into the same pixel: 10 and 10.5 both give
      // 10. Clamping repeats the edge pixels, so there are nine terms at the border too.
      const int px = std::clamp(static_cast<int>(x) + dx, 0, s.size - 1);
      const int py = std::clamp(static_cast<int>(y) + dy, 0, s.size - 1);
      sum += s.image[py * s.size + px];
    }
  return sum / 9;
}

// Pearson correlation of the pixels of `a` with what `b` shows of the same
// specimen position (`throughTruth`), moved by `miss` pixels, or at the same pixel.
double Correlation(const DemoSection &a, const DemoSection &b, bool throughTruth, double missX = 0,
                   double missY = 0) {
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = 0; y < a.size; y += 2)
    for (int x = 0; x < a.size; x += 2) {
      double bx = x + 0.5, by = y + 0.5;
      if (throughTruth) {
        double sx, sy;
        TruthAt(a, x + 0.5, y + 0.5, &sx, &sy);
        // The miss is added in specimen coordinates, before the way back into b, so it is a shift
        // of the specimen and not of b's pixels.
        ImagePositionOf(b, sx + missX, sy + missY, &bx, &by);
      }
      // Positions b does not show are left out of all the sums, so both means and variances cover
      // the same set of pixels.
      if (bx < 0 || by < 0 || bx >= b.size || by >= b.size) continue;
      const double va = Smoothed(a, x, y), vb = Smoothed(b, bx, by);
      n += 1, sa += va, sb += vb, saa += va * va, sbb += vb * vb, sab += va * vb;
    }
  // Covariance and variances are all left as sums over n, since the factor cancels in the
  // quotient. The result ignores gain and offset, so sections of different brightness compare
  // fairly.
  const double cov = sab - sa * sb / n;
  return cov / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

// Mean correlation of sections z and z + distance, for a few z.
double MeanCorrelation(const DemoSpecimen *specimen, int distance, bool throughTruth, double missX = 0,
                       double missY = 0) {
  // The largest start plus the distance must stay below kSections, and the divisor at the end is
  // the number of entries here.
  const int zs[] = {4, 10, 16};
  double sum = 0;
  for (int z : zs) {
    Section a, b;
    MakeSection(specimen, z, &a);
    MakeSection(specimen, z + distance, &b);
    sum += Correlation(a, b, throughTruth, missX, missY);
  }
  return sum / 3;
}

TEST(DemoStack, TruthsLineUpTheSpecimenAndItChangesGraduallyAlongZ) {
  const SpecimenPtr specimen = MakeSpecimen(Options(11));
  const double near = MeanCorrelation(specimen.get(), 1, true);
  const double raw = MeanCorrelation(specimen.get(), 1, false);
  const double distant = MeanCorrelation(specimen.get(), 30, true);
  std::printf("through the truths: next %.3f, 30 sections on %.3f; raw next %.3f\n", near, distant, raw);
  EXPECT_GT(near, 0.5);
  EXPECT_LT(raw, near - 0.3);
  EXPECT_LT(distant, near - 0.3);
  // The truths line the sections up best where they say, not a few pixels beside.
  const double misses[][2] = {{4, 0}, {-4, 0}, {0, 4}, {0, -4}};
  // All four directions are tried because a truth with a constant bias would correlate better on
  // one side, which a single shift could overlook.
  for (const auto &miss : misses) {
    const double missed = MeanCorrelation(specimen.get(), 1, true, miss[0], miss[1]);
    std::printf("%g, %g px beside: %.3f\n", miss[0], miss[1], missed);
    EXPECT_LT(missed, near - 0.03);
  }
}

// A specimen folder of tiny slices: slice k is named kNames[k], so that
// natural order, not the bytes', puts 2 before 10; and a file that is no image.
constexpr int kSliceSide = 128;
// The index is also the pattern number written into the file, so section z must show pattern z.
// Sorted by bytes, 10.pgm would come second and section 1 would show pattern 2.
const char *const kSliceNames[] = {"1.pgm", "2.pgm", "10.pgm"};
constexpr int kSlices = 3;

void WriteSlices(const pairreg_test::TempDir &dir) {
  for (int k = 0; k < kSlices; ++k)
    ASSERT_TRUE(pairreg_test::WriteSlice(dir.File(kSliceNames[k]), k, kSliceSide, kSliceSide));
  dir.Write("README", "not a slice");
}

DemoStackOptions SpecimenOptions(const pairreg_test::TempDir &slices, int size, double offset, double rotation,
                                 double deform) {
  DemoStackOptions options;
  DemoStackDefaults(kSlices, size, 7, &options);
  options.specimenFolder = slices.path().c_str();
  options.maxOffset = offset;
  options.maxRotation = rotation;
  options.maxDisplacement = deform;
  return options;
}

TEST(DemoStackSpecimen, UndistortedSectionsAreTheSlicesWithIdentityTruths) {
  pairreg_test::TempDir slices;
  WriteSlices(slices);
  // The smaller size shows that a section is cut from the slice's top left corner, not its middle:
  // pixel (x, y) is compared with slice pixel (x, y).
  for (int size : {kSliceSide, 96}) {
    SCOPED_TRACE(size);
    const SpecimenPtr specimen = MakeSpecimen(SpecimenOptions(slices, size, 0, 0, 0));
    for (int z = 0; z < kSlices; ++z) {
      Section section;
      MakeSection(specimen.get(), z, &section);
      const std::vector<unsigned char> slice = pairreg_test::SlicePixels(z, kSliceSide, kSliceSide);
      // Counting gives one failure with the number of wrong pixels instead of one message for
      // each.
      int differing = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) differing += section.image[y * size + x] != slice[y * kSliceSide + x];
      EXPECT_EQ(differing, 0) << z;
      for (int j = 0; j < section.truthHeight; ++j)
        for (int i = 0; i < section.truthWidth; ++i) {
          const MapElement &node = section.truth[j * section.truthWidth + i];
          // Exact comparison is meant: node indices are small whole numbers, which a float holds
          // without rounding.
          ASSERT_EQ(node.x, i);
          ASSERT_EQ(node.y, j);
        }
    }
  }
}

// The mean absolute difference between a section's pixels and the slice
// at the positions its truth gives, moved by `miss`, where those lie well
// inside the slice; and the largest distance from the slice's mean where
// they lie well beyond it.
struct Resampled {
  // The first is a mean, the second a maximum, which stays 0 if no pixel lies beyond the slice.
  double inside, outside;
};

Resampled ResampleThroughTruth(const DemoSection &section, int z, double miss) {
  const std::vector<unsigned char> slice = pairreg_test::SlicePixels(z, kSliceSide, kSliceSide);
  double mean = 0;
  for (unsigned char v : slice) mean += v;
  mean /= slice.size();
  double sum = 0, outside = 0;
  int inside = 0;
  for (int y = 0; y < section.size; ++y)
    for (int x = 0; x < section.size; ++x) {
      double sx, sy;
      TruthAt(section, x + 0.5, y + 0.5, &sx, &sy);
      sx += miss;
      const double gray = section.image[y * section.size + x];
      // Positions within 2 pixels of the slice's edge, on either side, count for neither figure,
      // because there gray values may blend slice and mean.
      if (sx < -2 || sy < -2 || sx > kSliceSide + 2 || sy > kSliceSide + 2)
        outside = std::max(outside, std::fabs(gray - mean));
      if (sx < 2 || sy < 2 || sx > kSliceSide - 2 || sy > kSliceSide - 2) continue;
      // Pixel k has its centre at k + 0.5, so half a pixel comes off before rounding: 10.3 becomes
      // 9.8 and then pixel 10. The margin above keeps the index from 2 to 126, inside the 128
      // pixels.
      const int px = static_cast<int>(std::lround(sx - 0.5)), py = static_cast<int>(std::lround(sy - 0.5));
      sum += std::fabs(gray - slice[py * kSliceSide + px]);
      ++inside;
    }
  return {sum / inside, outside};
}

TEST(DemoStackSpecimen, ADistortedSectionShowsItsSliceWhereItsTruthSaysAndTheMeanBeyond) {
  pairreg_test::TempDir slices;
  WriteSlices(slices);
  const SpecimenPtr specimen = MakeSpecimen(SpecimenOptions(slices, kSliceSide, 12, 3, 8));
  for (int z = 0; z < kSlices; ++z) {
    SCOPED_TRACE(z);
    Section section;
    MakeSection(specimen.get(), z, &section);
    const Resampled there = ResampleThroughTruth(section, z, 0), beside = ResampleThroughTruth(section, z, 3);
    std::printf("z %d: %.2f gray levels through the truth, %.2f 3 px beside, %.2f off the mean beyond\n", z,
                there.inside, beside.inside, there.outside);
    // The bound is relative because the nearest slice pixel stands in for an interpolated value,
    // which leaves some difference even at the right place. If 3 pixels beside gives 8 gray
    // levels, the truth must give less than 2.
    EXPECT_LT(there.inside, 0.25 * beside.inside);
    // Half a level is what rounding the mean to a whole gray value can cost: a mean of 100.3
    // stored as 100 is 0.3 off.
    EXPECT_LE(there.outside, 0.5);
  }
}

TEST(DemoStackSpecimen, FoldedAndNoiseSectionsWorkOnRealSlicesToo) {
  pairreg_test::TempDir slices;
  WriteSlices(slices);
  DemoStackOptions options = SpecimenOptions(slices, kSliceSide, 5, 1, 4);
  options.fold = 1;
  options.noiseSection = 2;
  const SpecimenPtr specimen = MakeSpecimen(options);
  Section folded, noise;
  MakeSection(specimen.get(), 1, &folded);
  MakeSection(specimen.get(), 2, &noise);
  // Stops the test here, since the count below reads through the mask.
  ASSERT_NE(folded.mask, nullptr);
  EXPECT_NE(std::count(folded.mask, folded.mask + kSliceSide * kSliceSide, 0), 0);
  EXPECT_NE(folded.truth, nullptr);
  EXPECT_EQ(noise.truth, nullptr);
}

TEST(DemoStackSpecimen, RefusesAWrongFolderInOneLine) {
  enum class Folder { kNone, kNoImage, kSlices, kOddSlice };
  struct Case { const char *name; Folder folder; int sections, size; const char *says; };
  const Case cases[] = {
      {"no such folder", Folder::kNone, kSlices, kSliceSide, "Cannot read the specimen folder"},
      {"a folder without images", Folder::kNoImage, kSlices, kSliceSide, "holds no image"},
      {"slices of different sizes", Folder::kOddSlice, kSlices, kSliceSide, "is 128 x 120, not 128 x 128"},
      {"more sections than slices", Folder::kSlices, kSlices + 1, kSliceSide, "4 sections need 4 slices"},
      {"sections larger than the slices", Folder::kSlices, kSlices, kSliceSide + 32, "do not fit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pairreg_test::TempDir dir;
    if (c.folder == Folder::kSlices || c.folder == Folder::kOddSlice) WriteSlices(dir);
    if (c.folder == Folder::kNoImage) dir.Write("notes.txt", "no image here");
    // Natural order puts 3.pgm between 2.pgm and 10.pgm, so the odd slice follows two of the
    // common size. It is 8 rows shorter, hence the 128 x 120 in the expected message.
    if (c.folder == Folder::kOddSlice) {
      ASSERT_TRUE(pairreg_test::WriteSlice(dir.File("3.pgm"), 3, kSliceSide, kSliceSide - 8));
    }
    DemoStackOptions options = SpecimenOptions(dir, c.size, 0, 0, 0);
    options.sections = c.sections;
    // Declared outside the condition so that the characters specimenFolder is given outlive the
    // call to MakeDemoSpecimen.
    const std::string nowhere = dir.File("nowhere");
    if (c.folder == Folder::kNone) options.specimenFolder = nowhere.c_str();
    char error[4096] = "";
    DemoSpecimen *specimen = nullptr;
    EXPECT_EQ(MakeDemoSpecimen(&options, &specimen, error), 0);
    EXPECT_EQ(specimen, nullptr);
    const std::string message = error;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // Exactly one newline means the message is a single finished line.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
}

}  // namespace
