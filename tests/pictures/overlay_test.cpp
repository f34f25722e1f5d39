// overlay_test.cpp -- WriteOverlayPng read back: grey where a pair agrees, fringes and a moved mesh where it does not, the size cap.
#include <pairreg/pictures.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "block_image.h"
#include "demo_pair_test.h"
#include "png_reading.h"
#include "temp_dir.h"

namespace {

using pairreg_test::Blocks;
using pairreg_test::DemoPairTest;
using pairreg_test::Pixel;
using pairreg_test::PngPicture;
using pairreg_test::ReadPng;
using pairreg_test::ShiftedIdentity;
using pairreg_test::TempDir;

// Draws two-panel pictures with WriteOverlayPng, reads the PNG back and compares pixels with
// values worked out from the input. The fixture tests pass the same picture as both images, so
// colour away from the mesh can come only from the maps: green carries the reference, red and blue
// the moving image. The left panel is drawn through the first map and the right one through the
// second. The size test stands apart from the fixture and uses block images, whose values survive
// shrinking.
constexpr int kSize = DemoPairTest::kSize;
constexpr int kLevel = 6;  // mesh lines every 64 pixels
// 256 / 64 + 1 = 5 nodes a side, at 0, 64, 128, 192 and 256; the last closes the final cell just
// past pixel 255.
constexpr int kNodes = kSize / 64 + 1;

// The grid points into the vector without owning it, so the vector must outlive the grid.
MapGrid Grid(const std::vector<MapElement> &nodes, int level, int side) {
  return {nodes.data(), level, side, side, 0, 0};
}

// Only the vertical lines move, since the maps shift in x alone: with a shift of 8, the line of x
// = 64 is found at 72.
bool OnMeshLine(int x, int y, int shiftX) {
  return (x - shiftX) % 64 == 0 || y % 64 == 0;
}

// Both panels of a pair seen through identity maps, or with the right one
// through a map that puts every point `shiftX` pixels further right.
class OverlayTest : public DemoPairTest {
 protected:
  PngPicture Overlay(int shiftX) {
    const std::vector<MapElement> identity = ShiftedIdentity(kNodes, kLevel, 0, 0);
    const std::vector<MapElement> shifted = ShiftedIdentity(kNodes, kLevel, shiftX, 0);
    return Overlay(Grid(identity, kLevel, kNodes), Grid(shifted, kLevel, kNodes));
  }

  PngPicture Overlay(const MapGrid &before, const MapGrid &after) {
    char error[4096] = "";
    const std::string path = dir_.File("overlay.png");
    // EXPECT, because ASSERT cannot be used in a function that returns a value. Callers assert
    // picture.read before they look at pixels.
    EXPECT_EQ(1, WriteOverlayPng(path.c_str(), pair_.reference, pair_.reference, kSize, &before,
                                 &after, error))
        << error;
    return ReadPng(path);
  }

  int Reference(int x, int y) const { return pair_.reference[y * kSize + x]; }
};

TEST_F(OverlayTest, AlignedPairIsGreyUnderAMeshOfOneColour) {
  const PngPicture picture = Overlay(0);
  ASSERT_TRUE(picture.read);
  EXPECT_EQ(2 * kSize, picture.width);
  EXPECT_EQ(kSize, picture.height);
  EXPECT_EQ(static_cast<png_uint_32>(PNG_FORMAT_RGB), picture.storedFormat);
  // Column 64 is a mesh line and row 100 is not, so this samples the colour of a vertical line.
  const Pixel mesh = picture.At(64, 100);
  EXPECT_FALSE(mesh.r == mesh.g && mesh.g == mesh.b) << "the mesh must not look like image";
  int notGrey = 0, notMesh = 0;
  for (int panel = 0; panel < 2; ++panel)
    for (int y = 0; y < kSize; ++y)
      for (int x = 1; x < kSize - 1; ++x) {  // the outer columns make the separator
        const Pixel p = picture.At(panel * kSize + x, y);
        if (OnMeshLine(x, y, 0)) {
          notMesh += !(p == mesh);
        } else {
          // Green must equal the reference exactly, while red and blue, which come through the
          // map, may be off by one from rounding.
          notGrey += p.r != p.b || std::abs(p.r - p.g) > 1 || p.g != Reference(x, y);
        }
      }
  EXPECT_EQ(0, notGrey);
  EXPECT_EQ(0, notMesh);
}

TEST_F(OverlayTest, MisalignedPanelShowsFringesTheMovedImageAndItsMesh) {
  const int shift = 8;
  const PngPicture picture = Overlay(shift);
  ASSERT_TRUE(picture.read);
  const Pixel mesh = picture.At(64, 100);
  int coloured = 0, wrongMoving = 0, compared = 0;
  for (int y = 1; y < kSize; ++y)
    for (int x = shift + 1; x < kSize - 1; ++x) {
      if (OnMeshLine(x, y, shift)) continue;
      const Pixel p = picture.At(kSize + x, y);
      coloured += std::abs(p.r - p.g) > 32;
      // The moving image lies 8 pixels further right, so red at x = 100 shows the reference at x =
      // 92.
      wrongMoving += std::abs(p.r - Reference(x - shift, y)) > 1 || p.b != p.r;
      ++compared;
    }
  EXPECT_EQ(0, wrongMoving);
  // Differences above 32 cannot be rounding; a tenth of the compared pixels must show them for the
  // shift to be visible as fringes.
  EXPECT_GT(coloured, compared / 10);
  // These rows are no multiples of 64, so a match can only be the vertical lines, at 72 and 136 in
  // the right panel.
  for (int y : {30, 100, 200}) {
    EXPECT_EQ(mesh, picture.At(kSize + 64 + shift, y));
    EXPECT_EQ(mesh, picture.At(kSize + 128 + shift, y));
  }
  // No point of the moving image reaches the left strip: only the
  // reference's green is left there.
  const Pixel uncovered = picture.At(kSize + shift / 2, 100);
  EXPECT_EQ(0, uncovered.r);
  EXPECT_EQ(0, uncovered.b);
  EXPECT_EQ(Reference(shift / 2, 100), uncovered.g);
}

TEST_F(OverlayTest, MeshOfANodeEvery4PixelsIsDrawnEvery16) {
  const int level = 2, nodes = kSize / 4 + 1;
  const std::vector<MapElement> dense = ShiftedIdentity(nodes, level, 0, 0);
  const PngPicture picture = Overlay(Grid(dense, level, nodes), Grid(dense, level, nodes));
  ASSERT_TRUE(picture.read);
  const Pixel mesh = picture.At(16, 100);
  EXPECT_FALSE(mesh.r == mesh.g && mesh.g == mesh.b);
  for (int x : {32, 48, kSize + 16}) EXPECT_EQ(mesh, picture.At(x, 101)) << x;
  // Columns 4, 8, 12 and 20 hold nodes but must carry no line, and row 101 keeps clear of the
  // horizontal ones.
  for (int x : {4, 8, 12, 20, kSize + 4}) EXPECT_FALSE(picture.At(x, 101) == mesh) << x;
}

TEST(OverlaySize, ShrinksPicturesWiderThan2048ByAWholeFactor) {
  struct Case { int size, width, height; };
  // Two panels of 1024 make exactly 2048 and stay whole. Two of 1500 make 3000, so the factor is 2
  // and the picture 1500 x 750.
  const Case cases[] = {{64, 128, 64}, {1024, 2048, 1024}, {1500, 1500, 750}, {2048, 2048, 1024}};
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<unsigned char> image = Blocks(c.size, c.size, 2);
    // Rounds up so that the nodes, 256 pixels apart, span the image: 1500 gives 1755 / 256 + 1 = 7
    // nodes, reaching 1536.
    const int nodes = (c.size + 255) / 256 + 1;
    const std::vector<MapElement> identity = ShiftedIdentity(nodes, 8, 0, 0);
    const MapGrid map{identity.data(), 8, nodes, nodes, 0, 0};
    char error[4096] = "";
    const std::string path = dir.File("overlay.png");
    ASSERT_EQ(1, WriteOverlayPng(path.c_str(), image.data(), image.data(), c.size, &map, &map,
                                 error))
        << error;
    const PngPicture picture = ReadPng(path);
    ASSERT_TRUE(picture.read);
    EXPECT_EQ(c.width, picture.width);
    EXPECT_EQ(c.height, picture.height);
    const int factor = 2 * c.size / c.width;
    for (int y : {5, 37, c.height - 3}) {
      const int x = c.height / 2 + 5;
      // For size 1500, y = 5 and x = 380 read image row 10, column 760. Blocks of side 2 match the
      // factor, so the shrunk pixel keeps the block's value, here (380 * 7 + 5 * 3) % 256 = 115.
      EXPECT_EQ(image[y * factor * c.size + x * factor], picture.At(x, y).g) << x << "," << y;
      EXPECT_EQ(image[y * factor * c.size + x * factor], picture.At(c.height + x, y).r);
    }
  }
}

}  // namespace
