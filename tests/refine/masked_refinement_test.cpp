// masked_refinement_test.cpp -- RefineMesh with per-pixel weights: weights of one change nothing, a masked band of unrelated texture is ignored, and nodes over masked cells follow their neighbours.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mesh_refinement.h"
#include "refinement_images.h"

namespace {

using pairreg::PixelMesh;
using pairreg::Plane;
using pairreg::RefinementImages;

// With the 64-pixel spacing that the tests below write out, 512 gives 512 / 64 + 1 = 9 nodes a
// side, the last one exactly on the border.
constexpr int kSide = 512;
constexpr float kSigma = 1.0f;

// Owns the generated pair and frees it on destruction, so a Demo must not be copied. A failed
// generation is reported here but does not stop the test.
struct Demo {
  Demo(unsigned long seed, double amplitude) {
    char error[4096];
    EXPECT_EQ(1, MakeDemoPairOfKind(kSide, seed, amplitude, DEMO_PAIR_SECTIONS, &pair, error))
        << error;
  }
  ~Demo() { FreeDemoPair(&pair); }
  DemoPair pair{};
};

// Nodes are stored row by row, so node (i, j) is element j * nodesX + i; RmsDistance and
// WorstSecondDifference index on that order.
PixelMesh IdentityMesh() {
  PixelMesh mesh;
  mesh.nodesX = mesh.nodesY = kSide / mesh.spacing + 1;
  for (int j = 0; j < mesh.nodesY; ++j)
    for (int i = 0; i < mesh.nodesX; ++i) {
      mesh.x.push_back(i * mesh.spacing);
      mesh.y.push_back(j * mesh.spacing);
    }
  return mesh;
}

// Each refinement starts from the same identity mesh, so two results can differ only through the
// images passed in.
PixelMesh Refined(const RefinementImages &images) {
  const PixelMesh start = IdentityMesh();
  PixelMesh mesh = start;
  pairreg::RefineMesh(images, pairreg::RefinementSettings(), 2, start, &mesh);
  return mesh;
}

// A null mask leaves the moving image unmasked; the reference is unmasked in every call made
// through here.
RefinementImages Images(const std::vector<unsigned char> &image, const unsigned char *mask,
                        const unsigned char *reference) {
  return pairreg::SmoothedPair(image.data(), mask, reference, nullptr, kSide, kSigma);
}

std::vector<unsigned char> Pixels(const unsigned char *p) {
  return std::vector<unsigned char>(p, p + kSide * kSide);
}

// Root mean square distance between two meshes' nodes, over the nodes `counts` picks.
template <typename Pick>
double RmsDistance(const PixelMesh &a, const PixelMesh &b, Pick counts) {
  double sum = 0.0;
  int n = 0;
  for (int j = 0; j < a.nodesY; ++j)
    for (int i = 0; i < a.nodesX; ++i) {
      if (!counts(i, j)) continue;
      const int k = j * a.nodesX + i;
      sum += std::pow(a.x[k] - b.x[k], 2) + std::pow(a.y[k] - b.y[k], 2);
      ++n;
    }
  // n counts nodes, not coordinates: a shift of (3, 4) at every node gives 5. If no node is picked
  // this is 0 / 0, a NaN, and the comparisons made with it fail.
  return std::sqrt(sum / n);
}

TEST(MaskedRefinement, WeightsOfOneGiveTheUnweightedMeshBitForBit) {
  const Demo demo(3, 6.0);
  const std::vector<unsigned char> image = Pixels(demo.pair.image);
  const RefinementImages plain = Images(image, nullptr, demo.pair.reference);
  RefinementImages ones = plain;
  ones.movingWeight = Plane(kSide, kSide);
  ones.movingWeight.values.assign(ones.movingWeight.values.size(), 1.0f);
  ones.referenceWeight = ones.movingWeight;
  const std::vector<unsigned char> usable(kSide * kSide, 255);
  const RefinementImages masked = pairreg::SmoothedPair(
      image.data(), usable.data(), demo.pair.reference, usable.data(), kSide, kSigma);
  const PixelMesh expected = Refined(plain);
  // Weights of one arrive by two routes, set by hand and derived from masks full of 255, and both
  // must equal the null-mask result with no tolerance.
  const RefinementImages *const variants[] = {&ones, &masked};
  for (const RefinementImages *images : variants) {
    const PixelMesh mesh = Refined(*images);
    EXPECT_EQ(expected.x, mesh.x);
    EXPECT_EQ(expected.y, mesh.y);
  }
}

TEST(MaskedRefinement, IgnoresAMaskedBandOfUnrelatedTexture) {
  const Demo demo(5, 6.0), unrelated(105, 6.0);
  const std::vector<unsigned char> clean = Pixels(demo.pair.image);
  std::vector<unsigned char> spoilt = clean;
  std::vector<unsigned char> mask(kSide * kSide, 255);
  // Rows 172 to 339, which is 20 pixels past node rows 3 and 5 on either side.
  const int bandFrom = 3 * 64 - 20, bandTo = 5 * 64 + 20;
  for (int y = bandFrom; y < bandTo; ++y)
    for (int x = 0; x < kSide; ++x) {
      spoilt[y * kSide + x] = unrelated.pair.image[y * kSide + x];
      mask[y * kSide + x] = 0;
    }
  // The yardstick is the mesh of the unspoilt image, not the true mapping, so only the band's
  // influence is measured.
  const PixelMesh expected = Refined(Images(clean, nullptr, demo.pair.reference));
  const PixelMesh masked = Refined(Images(spoilt, mask.data(), demo.pair.reference));
  const PixelMesh unmasked = Refined(Images(spoilt, nullptr, demo.pair.reference));
  // Nodes whose spline reaches no pixel of the band.
  const auto outside = [&](int, int j) {
    // A node reaches two cells, 128 pixels, each way. Of the 9 rows only 0 (128 <= 172) and 8 (384
    // >= 340) qualify; row 7 still reaches down to 320.
    return j * 64 + 128 <= bandFrom || j * 64 - 128 >= bandTo;
  };
  const double maskedError = RmsDistance(masked, expected, outside);
  const double unmaskedError = RmsDistance(unmasked, expected, outside);
  std::printf("outside the band: %.3f px masked, %.3f px unmasked\n", maskedError,
              unmaskedError);
  EXPECT_LT(maskedError, 0.25);
  // Shows that the band does pull the mesh when unmasked; otherwise the bound above could hold
  // without the mask doing anything.
  EXPECT_GT(unmaskedError, 4.0 * maskedError);
}

// Evenly spaced nodes give 0, whatever their shift or stretch; x values 0, 70, 128 give |0 - 140 +
// 128| = 12. Only neighbours along a row are compared, the direction that crosses the masked
// strips' upright edges.
double WorstSecondDifference(const PixelMesh &m) {
  double worst = 0.0;
  for (int j = 0; j < m.nodesY; ++j)
    for (int i = 1; i + 1 < m.nodesX; ++i) {
      const int k = j * m.nodesX + i;
      worst = std::max(worst, std::fabs(m.x[k - 1] - 2 * m.x[k] + m.x[k + 1]));
      worst = std::max(worst, std::fabs(m.y[k - 1] - 2 * m.y[k] + m.y[k + 1]));
    }
  return worst;
}

// A third of the cells masked, at the edge and in the middle: the nodes
// over them have little or no data and must be held by the bending terms,
// as smooth as the clean pair's mesh; between data on both sides they land
// near the clean pair's nodes, far nearer than where they started.
TEST(MaskedRefinement, NodesOverMaskedCellsFollowTheirNeighbours) {
  const Demo demo(7, 6.0);
  const std::vector<unsigned char> image = Pixels(demo.pair.image);
  const PixelMesh clean = Refined(Images(image, nullptr, demo.pair.reference));
  for (const int from : {0, kSide / 3}) {
    std::vector<unsigned char> mask(kSide * kSide, 255);
    for (int y = 0; y < kSide; ++y)
      for (int x = from; x < from + kSide / 3; ++x) mask[y * kSide + x] = 0;
    const PixelMesh masked = Refined(Images(image, mask.data(), demo.pair.reference));
    // Must come before the smoothness check: std::max(worst, NaN) keeps worst, so a NaN node would
    // go unnoticed there.
    for (std::size_t k = 0; k < masked.x.size(); ++k)
      ASSERT_TRUE(std::isfinite(masked.x[k]) && std::isfinite(masked.y[k])) << from;
    EXPECT_LE(WorstSecondDifference(masked), 1.5 * WorstSecondDifference(clean)) << from;
    // The strip at the left edge has data on one side only, so its nodes are held to smoothness
    // but not to a position.
    if (from == 0) continue;
    // For the middle strip, columns 170 to 339, this picks node columns 3, 4 and 5, at 192, 256
    // and 320.
    const auto underMask = [&](int i, int) { return i * 64 >= from && i * 64 < from + kSide / 3; };
    EXPECT_LT(RmsDistance(masked, clean, underMask),
              0.5 * RmsDistance(IdentityMesh(), clean, underMask));
  }
}

}  // namespace
