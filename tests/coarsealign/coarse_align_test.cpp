// coarse_align_test.cpp -- CoarseAlign finds known shifts and turns between sections, and PlacementMap states them as a map grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <pairreg/coarsealign.h>
#include <pairreg/demopair.h>

namespace {

using pairreg::CoarseAlign;
using pairreg::CoarseImage;
using pairreg::CoarseMatch;
using pairreg::CoarseSettings;
using pairreg::RigidPlacement;

struct Scene {
  DemoPair pair{};
  explicit Scene(unsigned long seed) {
    char error[4096];
    // No deformation between the two: they differ as consecutive sections
    // do (grain, noise, contrast), and the placement is all there is.
    EXPECT_EQ(1, MakeDemoPairOfKind(1024, seed, 0.0, DEMO_PAIR_SECTIONS, &pair, error)) << error;
  }
  ~Scene() { FreeDemoPair(&pair); }
};

// A width x height image whose point p shows `source` (side x side) at
// placement(p): what a section placed that way on the source looks like.
std::vector<unsigned char> Placed(const unsigned char *source, int side,
                                  const RigidPlacement &placement, int width, int height) {
  std::vector<unsigned char> out(static_cast<std::size_t>(width) * height, 0);
  const double c = std::cos(placement.angle), s = std::sin(placement.angle);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = x + 0.5 - placement.cx, dy = y + 0.5 - placement.cy;
      const double u = c * dx - s * dy + placement.cx + placement.tx - 0.5;
      const double v = s * dx + c * dy + placement.cy + placement.ty - 0.5;
      const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
      if (i < 0 || j < 0 || i + 1 >= side || j + 1 >= side) continue;
      const double fu = u - i, fv = v - j;
      const unsigned char *p = source + static_cast<std::size_t>(j) * side + i;
      const double value = (1 - fv) * ((1 - fu) * p[0] + fu * p[1]) +
                           fv * ((1 - fu) * p[side] + fu * p[side + 1]);
      out[static_cast<std::size_t>(y) * width + x] = static_cast<unsigned char>(std::lround(value));
    }
  return out;
}

TEST(CoarseAlign, FindsTheShiftAndTurnOfASectionPlacedOnItsNeighbour) {
  const Scene scene(3);
  struct Case {
    int width, height;
    double degrees, tx, ty;
  };
  const Case cases[] = {{1024, 1024, 0.0, 0.0, 0.0},
                        {768, 768, 3.0, 200.0, -150.0},
                        {700, 500, -4.5, -180.0, 260.0},
                        {900, 640, 1.25, 60.0, 240.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.degrees << " deg");
    RigidPlacement truth;
    truth.angle = c.degrees * M_PI / 180.0;
    truth.cx = c.width / 2.0;
    truth.cy = c.height / 2.0;
    // Placed about the reference's middle, so the two overlap.
    truth.tx = c.tx + (1024 - c.width) / 2.0;
    truth.ty = c.ty + (1024 - c.height) / 2.0;
    // The moving section shows the other section of the pair, so the two
    // differ as consecutive sections do (grain, noise, contrast).
    const std::vector<unsigned char> moving =
        Placed(scene.pair.reference, 1024, truth, c.width, c.height);
    const CoarseImage image{moving.data(), nullptr, c.width, c.height};
    const CoarseImage reference{scene.pair.image, nullptr, 1024, 1024};
    CoarseMatch match;
    ASSERT_EQ("", CoarseAlign(image, reference, CoarseSettings(), &match));
    // Where the found placement puts the image's nodes, against the truth.
    int nx, ny;
    const std::vector<MapElement> found = pairreg::PlacementMap(match.placement, c.width, c.height, 8, &nx, &ny);
    const std::vector<MapElement> expected = pairreg::PlacementMap(truth, c.width, c.height, 8, &nx, &ny);
    double worst = 0;
    for (std::size_t k = 0; k < found.size(); ++k)
      worst = std::max(worst, 256.0 * std::hypot(found[k].x - expected[k].x,
                                                 found[k].y - expected[k].y));
    EXPECT_LE(worst, 3.0);
    EXPECT_NEAR(c.degrees, match.placement.angle * 180 / M_PI, 0.2);
    EXPECT_GT(match.peak, 0.02);
  }
}

TEST(CoarseAlign, UnrelatedImagesPeakFarLowerThanNeighbours) {
  const Scene scene(5), other(6);
  const CoarseImage a{scene.pair.image, nullptr, 1024, 1024};
  const CoarseImage b{scene.pair.reference, nullptr, 1024, 1024};
  const CoarseImage unrelated{other.pair.reference, nullptr, 1024, 1024};
  CoarseMatch neighbours, strangers;
  ASSERT_EQ("", CoarseAlign(a, b, CoarseSettings(), &neighbours));
  ASSERT_EQ("", CoarseAlign(a, unrelated, CoarseSettings(), &strangers));
  EXPECT_GT(neighbours.peak, 4 * strangers.peak);
}

// A weak neighbour may lose to a chance peak on the peak's height; the
// plain correlation at each candidate and its significance against
// placements that cannot be right tell them apart, searched over turns of
// 30 degrees either way.
TEST(CoarseCandidates, TheTruePlacementIsAmongThemAndOnlyItStandsOut) {
  const Scene scene(5), other(6);
  const CoarseImage a{scene.pair.image, nullptr, 1024, 1024};
  const CoarseImage b{scene.pair.reference, nullptr, 1024, 1024};
  const CoarseImage unrelated{other.pair.reference, nullptr, 1024, 1024};
  CoarseSettings wide;
  wide.largestAngle = 30;
  wide.angleStep = 2;
  std::vector<CoarseMatch> candidates;
  ASSERT_EQ("", pairreg::CoarseCandidates(a, b, wide, 3, &candidates));
  ASSERT_FALSE(candidates.empty());
  double best = -1;
  RigidPlacement chosen;
  std::vector<RigidPlacement> placements;
  for (const CoarseMatch &c : candidates) placements.push_back(c.placement);
  const std::vector<double> fits = pairreg::CoarseCorrelations(a, b, placements);
  for (std::size_t k = 0; k < fits.size(); ++k)
    if (fits[k] > best) best = fits[k], chosen = placements[k];
  const double bestSignificance = pairreg::CorrelationSignificance(a, b, chosen);
  CoarseMatch narrow;
  ASSERT_EQ("", CoarseAlign(a, b, CoarseSettings(), &narrow));
  EXPECT_NEAR(chosen.angle, narrow.placement.angle, 0.5 * M_PI / 180);
  EXPECT_GT(bestSignificance, 8.0);

  ASSERT_EQ("", pairreg::CoarseCandidates(a, unrelated, wide, 3, &candidates));
  for (const CoarseMatch &c : candidates)
    EXPECT_LT(pairreg::CorrelationSignificance(a, unrelated, c.placement), 4.0);
  EXPECT_EQ("at least one candidate must be asked for",
            pairreg::CoarseCandidates(a, b, wide, 0, &candidates));
}

TEST(CoarseAlign, RefusesWhatItCannotPlace) {
  const std::vector<unsigned char> flat(300 * 200, 90);
  const CoarseImage flatImage{flat.data(), nullptr, 300, 200};
  const CoarseImage empty{nullptr, nullptr, 0, 0};
  CoarseMatch match;
  EXPECT_EQ("no usable contrast", CoarseAlign(flatImage, flatImage, CoarseSettings(), &match));
  EXPECT_EQ("the image is empty", CoarseAlign(empty, flatImage, CoarseSettings(), &match));
  CoarseSettings wrong;
  wrong.angleStep = 0;
  EXPECT_EQ("the angle steps must be positive",
            CoarseAlign(flatImage, flatImage, wrong, &match));
}

TEST(PlacementMap, StatesThePlacementAtEveryNode) {
  RigidPlacement shifted;
  shifted.tx = 64;
  shifted.ty = -32;
  int nx, ny;
  const std::vector<MapElement> map = pairreg::PlacementMap(shifted, 300, 200, 6, &nx, &ny);
  ASSERT_EQ(6, nx);
  ASSERT_EQ(5, ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      EXPECT_FLOAT_EQ(i + 1.0f, map[j * nx + i].x);
      EXPECT_FLOAT_EQ(j - 0.5f, map[j * nx + i].y);
    }
  RigidPlacement quarterTurn;
  quarterTurn.angle = M_PI / 2;
  const std::vector<MapElement> turned = pairreg::PlacementMap(quarterTurn, 128, 128, 6, &nx, &ny);
  // About the centre (0, 0): node (2, 1) at (128, 64) turns to (-64, 128).
  EXPECT_NEAR(-1.0, turned[1 * nx + 2].x, 1e-6);
  EXPECT_NEAR(2.0, turned[1 * nx + 2].y, 1e-6);
}

}  // namespace
