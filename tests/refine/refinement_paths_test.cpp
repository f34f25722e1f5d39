// refinement_paths_test.cpp -- RefineMesh gives the same mesh to the bit on the vector and the portable path and on any number of threads or a shared pool, with and without masks, pixels mapped off the reference and cells of 32 and 64 pixels.
#include <pairreg/demopair.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mesh_refinement.h"
#include "refinement_images.h"
#include "row_sums.h"
#include "worker_pool.h"

namespace {

using pairreg::PixelMesh;
using pairreg::RefinementImages;

constexpr int kSide = 256;

PixelMesh ShiftedMesh(int spacing, double shift) {
  PixelMesh mesh;
  mesh.spacing = spacing;
  mesh.nodesX = mesh.nodesY = kSide / spacing + 1;
  for (int j = 0; j < mesh.nodesY; ++j)
    for (int i = 0; i < mesh.nodesX; ++i) {
      mesh.x.push_back(i * spacing + shift);
      mesh.y.push_back(j * spacing + 0.5 * shift);
    }
  return mesh;
}

bool SameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Moving weights of every kind (a masked band, fractions) and reference
// weights with lone zero texels and a masked column band.
std::vector<unsigned char> MovingMask() {
  std::vector<unsigned char> mask(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      mask[y * kSide + x] = y >= 100 && y < 120 ? 0 : static_cast<unsigned char>(128 + (x * 7 + y) % 128);
  return mask;
}
std::vector<unsigned char> ReferenceMask() {
  std::vector<unsigned char> mask(kSide * kSide, 255);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if ((x >= 60 && x < 66) || (x * 11 + y * 5) % 97 == 0) mask[y * kSide + x] = 0;
  return mask;
}

TEST(RefinementPaths, SameMeshOnEveryPathAndThreadCount) {
  DemoPair pair{};
  char error[4096];
  ASSERT_EQ(1, MakeDemoPairOfKind(kSide, 5, 6.0, DEMO_PAIR_SECTIONS, &pair, error)) << error;
  const std::vector<unsigned char> movingMask = MovingMask(), referenceMask = ReferenceMask();
  const struct {
    const char *name;
    bool masks;
    int spacing;
    double shift;  // pixels: a shifted start maps the pixels along two edges off the reference
  } kCases[] = {
      {"plain, 64-pixel cells", false, 64, 0.0},
      {"plain, 32-pixel cells, off the reference", false, 32, 9.0},
      {"masked, 64-pixel cells, off the reference", true, 64, -7.0},
      {"masked, 32-pixel cells", true, 32, 0.0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    const RefinementImages images = pairreg::SmoothedPair(
        pair.image, c.masks ? movingMask.data() : nullptr, pair.reference,
        c.masks ? referenceMask.data() : nullptr, kSide, 1.0f);
    const PixelMesh start = ShiftedMesh(c.spacing, c.shift);
    std::vector<PixelMesh> meshes;
    for (const bool vector : {true, false})
      for (const int threads : {1, 3}) {
        pairreg::RefinementSettings settings;
        settings.vectorPath = vector;
        PixelMesh mesh = start;
        pairreg::RefineMesh(images, settings, threads, start, &mesh);
        meshes.push_back(mesh);
      }
    // Stages of one alignment share a pool: one that has run a refinement
    // already gives the same mesh again.
    pairreg::WorkerPool shared(2);
    for (int stage = 0; stage < 2; ++stage) {
      PixelMesh mesh = start;
      pairreg::RefineMesh(images, pairreg::RefinementSettings(), shared, start, &mesh);
      meshes.push_back(mesh);
    }
    EXPECT_FALSE(SameBits(start.x, meshes[0].x));  // the descent moved the mesh
    for (std::size_t k = 1; k < meshes.size(); ++k) {
      EXPECT_TRUE(SameBits(meshes[0].x, meshes[k].x)) << "run " << k;
      EXPECT_TRUE(SameBits(meshes[0].y, meshes[k].y)) << "run " << k;
    }
  }
  FreeDemoPair(&pair);
}

bool SamePlane(const pairreg::Plane &a, const pairreg::Plane &b) {
  return a.width == b.width && a.height == b.height && a.values.size() == b.values.size() &&
         (a.values.empty() ||
          std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0);
}

TEST(RefinementPaths, SmoothedPlanesDoNotDependOnThePool) {
  DemoPair pair{};
  char error[4096];
  ASSERT_EQ(1, MakeDemoPairOfKind(kSide, 6, 6.0, DEMO_PAIR_SECTIONS, &pair, error)) << error;
  const std::vector<unsigned char> movingMask = MovingMask(), referenceMask = ReferenceMask();
  pairreg::WorkerPool pool(2);
  for (const bool masks : {false, true}) {
    SCOPED_TRACE(masks ? "masked" : "plain");
    const pairreg::PlaneView image{pair.image, masks ? movingMask.data() : nullptr, kSide, kSide};
    const pairreg::PlaneView reference{pair.reference, masks ? referenceMask.data() : nullptr,
                                       kSide, kSide};
    const RefinementImages alone = pairreg::SmoothedPair(image, reference, 1.0f);
    const RefinementImages pooled = pairreg::SmoothedPair(image, reference, 1.0f, &pool);
    EXPECT_TRUE(SamePlane(alone.moving, pooled.moving));
    EXPECT_TRUE(SamePlane(alone.reference, pooled.reference));
    EXPECT_TRUE(SamePlane(alone.gradX, pooled.gradX));
    EXPECT_TRUE(SamePlane(alone.gradY, pooled.gradY));
    EXPECT_TRUE(SamePlane(alone.movingWeight, pooled.movingWeight));
    EXPECT_TRUE(SamePlane(alone.referenceWeight, pooled.referenceWeight));
    EXPECT_EQ(masks, !pooled.referenceWeight.values.empty());
  }
  FreeDemoPair(&pair);
}

TEST(RefinementPaths, VectorPathWhereTheCpuHasIt) {
  const pairreg::Plane reference(kSide, kSide);
  EXPECT_EQ(pairreg::HasAvx2() ? &pairreg::RowSumsAvx2 : &pairreg::RowSumsPortable,
            pairreg::ChooseRowSums(true, reference, 64, 4));
  EXPECT_EQ(&pairreg::RowSumsPortable, pairreg::ChooseRowSums(false, reference, 64, 4));
  // A margin of no pixel needs the clamped texels only the portable path reads.
  EXPECT_EQ(&pairreg::RowSumsPortable, pairreg::ChooseRowSums(true, reference, 64, 0));
}

}  // namespace
