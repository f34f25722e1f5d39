// stack_error_test.cpp -- a stack's error against a demo stack's truths: the shared affine map taken out, per-section offsets seen as error and drift.
#include <pairreg/demostack.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pairreg/picfile.h>

#include "program_run.h"
#include "specimen_slices.h"
#include "temp_dir.h"

namespace {

using pairreg_test::RunToEnd;
using pairreg_test::TempDir;

constexpr int kSections = 6, kSide = 128, kLost = 2, kNoise = 4;
constexpr double kRadians = M_PI / 180.0;

// An affine map: x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5].
struct Affine {
  double m[6];
};
constexpr Affine kIdentity = {{1, 0, 0, 0, 1, 0}};

// Six sections of 128 pixels: z 2 lost, z 4 noise; z 3 folded unless the
// stack is `still`: no section moved, turned or deformed, so that all
// truths are the same grid and an offset of one section moves the shared
// map by exactly its share.
void WriteStack(const TempDir &dir, bool still = false) {
  const std::vector<int> missing = {kLost};
  DemoStackOptions options;
  DemoStackDefaults(kSections, kSide, 5, &options);
  options.missing = missing.data();
  options.missingCount = 1;
  options.noiseSection = kNoise;
  options.fold = still ? -1 : 3;
  if (still) options.maxOffset = options.maxRotation = options.maxDisplacement = 0.0;
  char error[4096];
  ASSERT_EQ(WriteDemoStack(&options, dir.path().c_str(), error), 1) << error;
  std::filesystem::create_directories(dir.path() / "out" / "maps");
}

std::string SectionName(int z) {
  char name[32];
  std::snprintf(name, sizeof name, "section-%04d", z);
  return name;
}

// Writes section z's stack map: its truth's specimen positions through
// `frame`, then moved by (shiftX, shiftY) pixels.
void WriteMapFromTruth(const TempDir &dir, int z, const Affine &frame, double shiftX = 0,
                       double shiftY = 0) {
  char error[4096];
  MapElement *nodes;
  int level, width, height, ox, oy;
  const std::string name = SectionName(z);
  ASSERT_EQ(ReadMap(dir.File("truth/" + name + ".map").c_str(), &nodes, &level, &width, &height,
                    &ox, &oy, nullptr, nullptr, error), 1) << error;
  const double spacing = std::ldexp(1.0, level);
  for (int k = 0; k < width * height; ++k) {
    const double x = nodes[k].x * spacing, y = nodes[k].y * spacing;
    const double *m = frame.m;
    nodes[k].x = static_cast<float>((m[0] * x + m[1] * y + m[2] + shiftX) / spacing);
    nodes[k].y = static_cast<float>((m[3] * x + m[4] * y + m[5] + shiftY) / spacing);
  }
  const int written = WriteMap(dir.File("out/maps/" + name + ".map").c_str(), nodes, level, width,
                               height, ox, oy, (name + ".pgm").c_str(), "stack", 0, error);
  std::free(nodes);
  ASSERT_EQ(written, 1) << error;
}

bool HasTruth(int z) { return z != kLost && z != kNoise; }

StackError Measure(const TempDir &dir) {
  StackError result;
  char error[4096];
  EXPECT_EQ(MeasureStackError(dir.path().c_str(), dir.File("out").c_str(), &result, error), 1) << error;
  return result;
}

TEST(StackError, TakesOutTheSharedAffineMapAndDescribesIt) {
  const double shear = std::tan(2.0 * kRadians);
  const double c = std::cos(3.0 * kRadians), s = std::sin(3.0 * kRadians);
  struct Case { const char *name; Affine frame; double largest, smallest, shearDegrees, rotationDegrees; };
  const Case cases[] = {
      {"the specimen's frame", kIdentity, 1.0, 1.0, 0.0, 0.0},
      {"turned 3 degrees, grown 2 %, moved", {{1.02 * c, -1.02 * s, 40, 1.02 * s, 1.02 * c, -25}}, 1.02, 1.02, 0.0, 3.0},
      {"stretched along x", {{1.03, 0, 0, 0, 0.99, 0}}, 1.03, 0.99, 90.0 - 2.0 * std::atan(0.99 / 1.03) / kRadians, 0.0},
      {"sheared 2 degrees", {{1, shear, 0, 0, 1, 0}}, 0.5 * (shear + std::sqrt(shear * shear + 4)),
       0.5 * (std::sqrt(shear * shear + 4) - shear), 2.0, NAN},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    WriteStack(dir);
    for (int z = 0; z < kSections; ++z)
      if (HasTruth(z)) WriteMapFromTruth(dir, z, k.frame);
    StackError result = Measure(dir);
    EXPECT_LT(result.whole.largest, 0.01);
    EXPECT_LT(result.driftLargest, 0.01);
    EXPECT_NEAR(result.scaleLargest, k.largest, 1e-4);
    EXPECT_NEAR(result.scaleSmallest, k.smallest, 1e-4);
    EXPECT_NEAR(result.shearDegrees, k.shearDegrees, 0.01);
    if (!std::isnan(k.rotationDegrees)) {
      EXPECT_NEAR(result.rotationDegrees, k.rotationDegrees, 0.01);
    }
    FreeStackError(&result);
  }
}

TEST(StackError, AnOffsetSectionShowsAsItsErrorAsDriftAndAsAdjacentMisalignment) {
  constexpr double kShift = 3.0;
  constexpr int kMeasured = 4;  // z 0, 1, 3 and 5
  struct Case { int shifted; double firstToLast; };
  const Case cases[] = {{5, kShift}, {1, 0.0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.shifted);
    TempDir dir;
    WriteStack(dir, true);
    for (int z = 0; z < kSections; ++z)
      if (HasTruth(z)) WriteMapFromTruth(dir, z, kIdentity, z == k.shifted ? kShift : 0.0, 0.0);
    StackError result = Measure(dir);
    ASSERT_EQ(result.measured, kMeasured);
    // The shared map absorbs the shift's mean over the sections (and a trace of it as scale).
    for (int z = 0; z < kSections; ++z) {
      if (!HasTruth(z)) continue;
      const StackSectionError &section = result.sections[z];
      const double expected = z == k.shifted ? kShift * (1 - 1.0 / kMeasured) : kShift / kMeasured;
      EXPECT_NEAR(section.error.rms, expected, 0.01) << z;
      EXPECT_NEAR(std::fabs(section.meanX), expected, 0.01) << z;
      EXPECT_NEAR(section.meanY, 0.0, 0.01) << z;
      // Each pair with the previous measured section: the shift where it is one of the two.
      const int previous = z == 0 ? -1 : z == 3 ? 1 : z == 5 ? 3 : 0;
      EXPECT_EQ(section.adjacentTo, previous);
      if (previous < 0) continue;
      const bool moved = z == k.shifted || previous == k.shifted;
      EXPECT_NEAR(section.adjacent.rms, moved ? kShift : 0.0, 0.01) << z;
    }
    EXPECT_NEAR(result.driftFirstLast, k.firstToLast, 0.01);
    EXPECT_NEAR(result.driftLargest, kShift, 0.01);
    EXPECT_EQ(result.adjacentPairs, kMeasured - 1);
    EXPECT_NEAR(result.sections[result.adjacentWorst].adjacent.rms, kShift, 0.01);
    FreeStackError(&result);
  }
}

TEST(StackError, ListsLostNoiseAndUnmappedSectionsWithoutCountingThem) {
  TempDir dir;
  WriteStack(dir);
  for (int z : {0, 3, 5}) WriteMapFromTruth(dir, z, kIdentity, z == 5 ? 1.0 : 0.0);
  StackError result = Measure(dir);
  ASSERT_EQ(result.sectionCount, kSections);
  const StackSectionStatus expected[kSections] = {
      STACK_SECTION_MEASURED, STACK_SECTION_NO_MAP,   STACK_SECTION_MISSING,
      STACK_SECTION_MEASURED, STACK_SECTION_NO_TRUTH, STACK_SECTION_MEASURED};
  for (int z = 0; z < kSections; ++z) EXPECT_EQ(result.sections[z].status, expected[z]) << z;
  EXPECT_EQ(result.measured, 3);
  // Every node is measured or, where no neighbouring section shows it, left out.
  EXPECT_EQ(result.whole.nodes + result.whole.leftOut, 3 * (kSide / 32 + 1) * (kSide / 32 + 1));
  EXPECT_GT(result.whole.nodes, result.whole.leftOut);
  FreeStackError(&result);
}

TEST(StackErrorProgram, PrintsEachSectionAndTheStack) {
  TempDir dir;
  WriteStack(dir);
  for (int z : {0, 1, 3, 5}) WriteMapFromTruth(dir, z, {{1.03, 0, 0, 0, 0.99, 0}});
  const auto run = RunToEnd(PAIRREG_STACK_ERROR_PROGRAM, {".", "out"}, dir.path().string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(pairreg_test::CountLines(run.out, "\tmeasured\t"), 4);
  EXPECT_EQ(pairreg_test::CountLines(run.out, "2\tmissing\tmissing"), 1);
  EXPECT_EQ(pairreg_test::CountLines(run.out, "4\tsection-0004\tno-truth"), 1);
  EXPECT_EQ(pairreg_test::CountLines(run.out, "drift along z: first to last section 0.000 px"), 1) << run.out;
  EXPECT_EQ(pairreg_test::CountLines(run.out, "scale 1.0300 / 0.9900"), 1) << run.out;
  EXPECT_EQ(pairreg_test::CountLines(run.out, "adjacent misalignment: 3 pairs"), 1) << run.out;
  EXPECT_EQ(pairreg_test::CountLines(run.out, "RMS 0.000 px, p95 0.000 px, largest 0.000 px; worst pair"), 1)
      << run.out;
}

// Inputs it cannot measure end with status 1 and one line; a command line
// it cannot use with status 2 and a second line that points to the help.
TEST(StackErrorProgram, RefusesInOneLine) {
  struct Case { const char *name; std::vector<std::string> args; bool removeTruths; int status; };
  const Case cases[] = {
      {"no such folder", {"nowhere", "out"}, false, 1},
      {"no truth", {".", "out"}, true, 1},
      {"no maps at all", {".", "out"}, false, 1},
      {"one argument", {"."}, false, 2},
      {"no undistorted run's report", {".", "out", "--against", "nowhere"}, false, 1},
      {"--against without its folder", {".", "out", "--against"}, false, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    WriteStack(dir);
    if (k.removeTruths) {
      WriteMapFromTruth(dir, 0, kIdentity);
      std::filesystem::remove_all(dir.path() / "truth");
    }
    const auto run = RunToEnd(PAIRREG_STACK_ERROR_PROGRAM, k.args, dir.path().string());
    EXPECT_EQ(run.exitStatus, k.status);
    EXPECT_TRUE(run.out.empty()) << run.out;
    const std::vector<std::string> lines = pairreg_test::Lines(run.err);
    ASSERT_EQ(lines.size(), k.status == 2 ? 2u : 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("pairreg_stack_error: ", 0), 0u) << run.err;
    if (k.status == 2) {
      EXPECT_EQ(lines[1], "Try 'pairreg_stack_error --help' for more information.");
    }
  }
}

// A run on distorted real slices against a run on the undistorted ones:
// four slices of 192 pixels, each section distorted; the undistorted run's
// maps, named slice-z, put each slice in its frame with an error of its
// own, a shift and a slight turn growing with z.
constexpr int kSliceCount = 4, kSliceSide = 192;

struct AgainstStack {
  TempDir slices, dir;  // dir holds the distorted stack, out/ and against/
};

void WriteAgainstStack(AgainstStack *stack) {
  for (int k = 0; k < kSliceCount; ++k)
    ASSERT_TRUE(pairreg_test::WriteSlice(stack->slices.File(std::to_string(k) + ".pgm"), k, kSliceSide, kSliceSide));
  DemoStackOptions options;
  DemoStackDefaults(kSliceCount, kSliceSide, 3, &options);
  options.specimenFolder = stack->slices.path().c_str();
  options.maxOffset = 8;
  options.maxRotation = 2;
  options.maxDisplacement = 6;
  char error[4096];
  ASSERT_EQ(WriteDemoStack(&options, stack->dir.path().c_str(), error), 1) << error;
  std::filesystem::create_directories(stack->dir.path() / "out" / "maps");
  std::filesystem::create_directories(stack->dir.path() / "against" / "maps");
  std::string report = "# frame 220 220\nz\tsection\tstatus\n";
  for (int z = 0; z < kSliceCount; ++z) report += std::to_string(z) + "\tslice-" + std::to_string(z) + ".pgm\tsolved\n";
  stack->dir.Write("against/stack.tsv", report);
}

// The undistorted run's frame position of slice z's pixel (x, y).
void UndistortedRun(int z, double x, double y, double *fx, double *fy) {
  const double turn = 0.004 * z;
  *fx = x - turn * y + 12 + 2 * z;
  *fy = y + turn * x - 7 + z;
}

// Writes the maps of a map file's grid over a section of kSliceSide pixels,
// node (i, j) at place(i, j).
template <typename Place>
void WriteGridMap(const std::string &path, int level, int width, int height, Place place) {
  const double spacing = std::ldexp(1.0, level);
  std::vector<MapElement> nodes;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      double x, y;
      place(i, j, &x, &y);
      nodes.push_back(MapElement{static_cast<float>(x / spacing), static_cast<float>(y / spacing), 1.0f});
    }
  char error[4096];
  ASSERT_EQ(WriteMap(path.c_str(), nodes.data(), level, width, height, 0, 0, "section", "stack", 0, error), 1)
      << error;
}

// The undistorted run's maps, and the distorted run's as that run would
// have them were it consistent with it (its truth composed into them),
// section `shifted` moved by (shift, 0).
void WriteRuns(const AgainstStack &stack, int shifted, double shift) {
  const int nodes = kSliceSide / 32 + 1;
  for (int z = 0; z < kSliceCount; ++z) {
    WriteGridMap(stack.dir.File("against/maps/slice-" + std::to_string(z) + ".map"), 5, nodes, nodes,
                 [&](int i, int j, double *x, double *y) { UndistortedRun(z, 32.0 * i, 32.0 * j, x, y); });
    MapElement *truth;
    int level, width, height, ox, oy;
    char error[4096];
    ASSERT_EQ(ReadMap(stack.dir.File("truth/" + SectionName(z) + ".map").c_str(), &truth, &level, &width, &height,
                      &ox, &oy, nullptr, nullptr, error), 1) << error;
    WriteGridMap(stack.dir.File("out/maps/" + SectionName(z) + ".map"), level, width, height,
                 [&](int i, int j, double *x, double *y) {
                   const MapElement &node = truth[j * width + i];
                   UndistortedRun(z, 32.0 * node.x, 32.0 * node.y, x, y);
                   if (z == shifted) *x += shift;
                 });
    std::free(truth);
  }
}

StackError MeasureAgainst(const AgainstStack &stack) {
  StackError result;
  char error[4096];
  EXPECT_EQ(MeasureStackErrorAgainst(stack.dir.path().c_str(), stack.dir.File("out").c_str(),
                                     stack.dir.File("against").c_str(), &result, error), 1) << error;
  return result;
}

TEST(StackErrorAgainst, ARunConsistentWithTheUndistortedRunScoresZero) {
  AgainstStack stack;
  WriteAgainstStack(&stack);
  WriteRuns(stack, -1, 0.0);
  StackError result = MeasureAgainst(stack);
  ASSERT_EQ(result.measured, kSliceCount);
  EXPECT_LT(result.whole.largest, 0.01);
  EXPECT_EQ(result.adjacentPairs, kSliceCount - 1);
  EXPECT_LT(result.adjacent.largest, 0.01);
  // Slice positions within a cell of the slice's edge are not measured,
  // which leaves about the middle 3 x 3 nodes of each section and more.
  EXPECT_GT(result.whole.leftOut, 0);
  EXPECT_GE(result.whole.nodes, 9 * kSliceCount);
  FreeStackError(&result);
}

TEST(StackErrorAgainst, ASectionMovedAgainstTheUndistortedRunShowsInItsErrorAndItsTwoPairs) {
  constexpr double kShift = 3.0;
  constexpr int kShifted = 2;
  AgainstStack stack;
  WriteAgainstStack(&stack);
  WriteRuns(stack, kShifted, kShift);
  StackError result = MeasureAgainst(stack);
  ASSERT_EQ(result.measured, kSliceCount);
  for (int z = 0; z < kSliceCount; ++z) {
    const StackSectionError &section = result.sections[z];
    // The shared map takes about a quarter of the shift off every section.
    EXPECT_NEAR(section.error.rms, z == kShifted ? 0.75 * kShift : 0.25 * kShift, 0.3) << z;
    if (z == 0) continue;
    const bool moved = z == kShifted || z - 1 == kShifted;
    EXPECT_NEAR(section.adjacent.rms, moved ? kShift : 0.0, 0.15) << z;
  }
  FreeStackError(&result);
}

}  // namespace
