// section_canvas_test.cpp -- the canvas a pair of sections works on, and strips on their own rectangles against the truth.
#include <pairreg/demopair.h>
#include <pairreg/refine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

TEST(SectionCanvas, APairFarFromSquareWorksOnItsPowerOfTwoRectangle) {
  struct Case {
    const char *name;
    int width, height, refWidth, refHeight;
    int canvasWidth, canvasHeight;
  };
  const Case kCases[] = {
      {"power-of-two square", 1024, 1024, 1024, 1024, 1024, 1024},
      {"camera", 1000, 700, 1000, 700, 1024, 1024},
      {"the smallest canvas", 64, 64, 70, 64, 128, 128},
      {"twice as wide keeps its square", 2048, 1024, 2048, 1024, 2048, 2048},
      {"under twice as wide, sides a power apart", 1100, 600, 1100, 600, 2048, 2048},
      {"strip", 4100, 256, 4100, 256, 8192, 256},
      {"short strip", 1100, 128, 1100, 128, 2048, 128},
      {"standing strip", 128, 1100, 128, 1100, 128, 2048},
      {"strip under 64 rows of canvas", 300, 40, 300, 40, 512, 64},
      {"four times as wide", 256, 64, 256, 64, 256, 64},
      {"strip on a taller reference", 4100, 256, 4100, 1000, 8192, 1024},
      {"strip on a standing reference", 4100, 256, 256, 4100, 8192, 8192},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const SectionImage image = {c.width, c.height, nullptr, nullptr};
    const SectionImage reference = {c.refWidth, c.refHeight, nullptr, nullptr};
    int width = 0, height = 0;
    SectionCanvasSize(&image, &reference, &width, &height);
    EXPECT_EQ(c.canvasWidth, width);
    EXPECT_EQ(c.canvasHeight, height);
  }
}

// The last map a callback was handed.
struct LastMap {
  int level = 0, width = 0, height = 0;
  std::vector<MapElement> nodes;
};

void Record(void *last, MapElement *map, int level, int width, int height, int, int) {
  *static_cast<LastMap *>(last) = {
      level, width, height,
      std::vector<MapElement>(map, map + static_cast<std::size_t>(width) * height)};
}

// The top-left width x height pixels of a side x side image.
std::vector<unsigned char> Cut(const unsigned char *pixels, int side, int width, int height) {
  std::vector<unsigned char> cut;
  for (int y = 0; y < height; ++y)
    cut.insert(cut.end(), pixels + static_cast<std::size_t>(y) * side,
               pixels + static_cast<std::size_t>(y) * side + width);
  return cut;
}

// The error of the map AlignSectionPair hands over last for the pair's
// top-left width x height cuts, at the truth's nodes over the cut.
MapError CutError(const DemoPair &pair, int width, int height) {
  const std::vector<unsigned char> image = Cut(pair.image, pair.size, width, height);
  const std::vector<unsigned char> reference = Cut(pair.reference, pair.size, width, height);
  const SectionImage moving = {width, height, image.data(), nullptr};
  const SectionImage fixed = {width, height, reference.data(), nullptr};
  const int nodes = (std::max(width, height) + 255) / 256 + 1;
  std::vector<MapElement> start;
  for (int j = 0; j < nodes; ++j)
    for (int i = 0; i < nodes; ++i) start.push_back({float(i), float(j), 1.0f});
  const AlignChoice choice = {1, 2, nullptr, nullptr};
  LastMap last;
  SeedRandom48(11);
  AlignSectionPair(&choice, &moving, &fixed, 8, nodes, nodes, 0, 0, start.data(), Record, &last);
  MapError error{};
  EXPECT_EQ(SectionMapNodes(width, last.level), last.width);
  EXPECT_EQ(SectionMapNodes(height, last.level), last.height);
  if (last.nodes.empty()) return error;
  // The truth's nodes on the cut, up to its far edges.
  const int across = width / 64 + 1, down = height / 64 + 1;
  std::vector<MapElement> truth;
  for (int j = 0; j < down; ++j)
    truth.insert(truth.end(), pair.truth + static_cast<std::size_t>(j) * pair.truthWidth,
                 pair.truth + static_cast<std::size_t>(j) * pair.truthWidth + across);
  char message[4096];
  EXPECT_EQ(1, CompareWithTruth(truth.data(), pair.truthLevel, across, down, 0, 0,
                                last.nodes.data(), last.level, last.width, last.height, 0, 0,
                                &error, message))
      << message;
  return error;
}

// The median of the values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// A strip works on its own rectangle, lying or standing, and lands about as
// close to the truth as the square cut of the same scenes does.
TEST(SectionCanvas, StripsOnTheirRectanglesLandAboutAsCloseToTheTruthAsTheirSquares) {
  struct Case {
    const char *name;
    int width, height;
  };
  const Case kCases[] = {{"square", 1024, 1024}, {"lying", 1100, 256}, {"standing", 256, 1100}};
  std::vector<double> rms[3];
  for (unsigned long seed = 1; seed <= 4; ++seed) {
    DemoPair pair{};
    char message[4096];
    ASSERT_EQ(1, MakeDemoPairOfKind(1152, seed, DEMO_PAIR_MAX_DISPLACEMENT, DEMO_PAIR_SECTIONS,
                                    &pair, message))
        << message;
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(kCases[k].name);
      const MapError error = CutError(pair, kCases[k].width, kCases[k].height);
      EXPECT_EQ((kCases[k].width / 64 + 1) * (kCases[k].height / 64 + 1), error.nodes);
      rms[k].push_back(error.rms);
      if (k > 0) {
        EXPECT_LE(error.largest, 2.0) << "scene " << seed;
      }
    }
    FreeDemoPair(&pair);
  }
  const double square = Median(rms[0]);
  for (int k = 1; k < 3; ++k) {
    SCOPED_TRACE(kCases[k].name);
    // Two of a strip's five rows of nodes lie on its long edges, against 2
    // of 17 of the square's: close, not as close.
    EXPECT_LE(Median(rms[k]), 2.5 * square) << Median(rms[k]) << " px against " << square;
  }
}

}  // namespace
