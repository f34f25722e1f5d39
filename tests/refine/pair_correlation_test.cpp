// pair_correlation_test.cpp -- MeshCorrelation: masks that leave every pixel usable give the unmasked value to the bit, and masked pixels do not count.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pair_correlation.h"
#include "worker_pool.h"

namespace {

using pairreg::PixelMesh;

// A multiple of the mesh spacing, so the last node falls on the far edge: 256 / 64 + 1 = 5 nodes a
// side.
constexpr int kSide = 256;

// A pure translation, nodes stored row by row: with shift 5.5, node (1, 2) maps to (69.5, 125.25).
PixelMesh ShiftedMesh(double shift) {
  PixelMesh mesh;
  mesh.spacing = 64;
  mesh.nodesX = mesh.nodesY = kSide / mesh.spacing + 1;
  for (int j = 0; j < mesh.nodesY; ++j)
    for (int i = 0; i < mesh.nodesX; ++i) {
      mesh.x.push_back(i * mesh.spacing + shift);
      mesh.y.push_back(j * mesh.spacing - 0.5 * shift);
    }
  return mesh;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class PairCorrelation : public ::testing::Test {
 protected:
  void SetUp() override {
    char error[4096];
    ASSERT_EQ(1, MakeDemoPairOfKind(kSide, 9, 6.0, DEMO_PAIR_SECTIONS, &pair_, error)) << error;
  }
  void TearDown() override { FreeDemoPair(&pair_); }

  // Null means no mask. The image is read and the reference converted afresh on each call, so
  // edits to pair_ show in the next one.
  double Correlation(const unsigned char *imageMask, const unsigned char *referenceMask,
                     const PixelMesh &mesh) {
    const pairreg::PlaneView image{pair_.image, imageMask, kSide, kSide};
    const pairreg::Plane reference =
        pairreg::FloatPlane({pair_.reference, nullptr, kSide, kSide}, pool_);
    return pairreg::MeshCorrelation(image, reference, referenceMask, mesh, pool_);
  }

  // Zeroed because TearDown runs even when the assertion in SetUp fails.
  DemoPair pair_{};
  pairreg::WorkerPool pool_{2};
};

TEST_F(PairCorrelation, UsableMasksGiveTheUnmaskedValueToTheBit) {
  const std::vector<unsigned char> usable(kSide * kSide, 255);
  for (const double shift : {0.0, 5.5, -9.0}) {  // shifted: pixels mapped off the reference
    SCOPED_TRACE(shift);
    const PixelMesh mesh = ShiftedMesh(shift);
    const double plain = Correlation(nullptr, nullptr, mesh);
    EXPECT_GT(plain, -1.0);
    EXPECT_TRUE(SameBits(plain, Correlation(usable.data(), nullptr, mesh)));
    EXPECT_TRUE(SameBits(plain, Correlation(nullptr, usable.data(), mesh)));
    EXPECT_TRUE(SameBits(plain, Correlation(usable.data(), usable.data(), mesh)));
  }
}

// Pixels scribbled over and masked out leave the value where it was
// without the scribble, which would otherwise pull it down.
TEST_F(PairCorrelation, MaskedPixelsDoNotCount) {
  const PixelMesh mesh = ShiftedMesh(0.0);
  // 0 excludes a pixel, 255 keeps it; the excluded band is 80 full rows of 256.
  std::vector<unsigned char> mask(kSide * kSide, 255);
  for (int y = 40; y < 120; ++y)
    for (int x = 0; x < kSide; ++x) mask[y * kSide + x] = 0;
  // Taken before the scribble, as the baseline for both checks below.
  const double masked = Correlation(mask.data(), nullptr, mesh);
  // A fixed pattern, such as (10 * 37 + 40 * 11) % 256 = 42 at x = 10, y = 40.
  for (int y = 40; y < 120; ++y)
    for (int x = 0; x < kSide; ++x) pair_.image[y * kSide + x] = static_cast<unsigned char>((x * 37 + y * 11) % 256);
  EXPECT_TRUE(SameBits(masked, Correlation(mask.data(), nullptr, mesh)));
  // Without this drop, the equality above would also hold for a scribble too weak to matter.
  EXPECT_LT(Correlation(nullptr, nullptr, mesh), masked - 0.05);
}

}  // namespace
