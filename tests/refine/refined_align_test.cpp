// refined_align_test.cpp -- RefinedAlign on generated pairs: closer to the truth than the fixed search, the levels it hands over, repeatable.
#include <pairreg/demopair.h>
#include <pairreg/hostalign.h>
#include <pairreg/refine.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Level {
  int level, width, height;
  std::vector<MapElement> nodes;
};

void Record(void *levels, MapElement *map, int level, int width, int height, int, int) {
  static_cast<std::vector<Level> *>(levels)->push_back(
      {level, width, height, std::vector<MapElement>(map, map + width * height)});
}

using Aligner = float (*)(int, int, const unsigned char *, const unsigned char *, int, int,
                          const unsigned char *, const unsigned char *, int, int, int, int, int,
                          const MapElement *, MapUpdateCallback, void *);

struct Pair {
  Pair(int size, DemoPairKind kind, unsigned long seed) {
    char error[4096];
    EXPECT_EQ(1, MakeDemoPairOfKind(size, seed, 0.08 * size, kind, &demo, error)) << error;
    initial = DemoIdentityMap(size, &level, &width, &height);
  }
  ~Pair() {
    FreeDemoPair(&demo);
    std::free(initial);
  }
  std::vector<Level> Align(Aligner aligner, float *correlation = nullptr) const {
    std::vector<Level> levels;
    srand48(7);
    const int s = demo.size;
    const float c = aligner(s, s, demo.image, nullptr, s, s, demo.reference, nullptr, level, width,
                            height, 0, 0, initial, Record, &levels);
    if (correlation) *correlation = c;
    return levels;
  }
  MapError ErrorOf(const Level &map) const {
    MapError e{};
    char error[4096];
    EXPECT_EQ(1, CompareWithTruth(demo.truth, demo.truthLevel, demo.truthWidth, demo.truthHeight,
                                  0, 0, map.nodes.data(), map.level, map.width, map.height, 0, 0,
                                  &e, error)) << error;
    return e;
  }
  DemoPair demo{};
  MapElement *initial = nullptr;
  int level = 0, width = 0, height = 0;
};

TEST(RefinedAlign, LandsCloserToTheTruthThanTheFixedSearch) {
  for (const DemoPairKind kind : {DEMO_PAIR_EASY, DEMO_PAIR_SECTIONS}) {
    const Pair pair(256, kind, 5);
    const MapError exact = pair.ErrorOf(pair.Align(&CPUAlign).back());
    const MapError refined = pair.ErrorOf(pair.Align(&RefinedAlign).back());
    const char *name = kind == DEMO_PAIR_EASY ? "easy" : "sections";
    std::printf("256 x 256 %s pair: rms %.3f px (largest %.3f) refined, %.3f px (largest %.3f) "
                "with the fixed search\n",
                name, refined.rms, refined.largest, exact.rms, exact.largest);
    EXPECT_LT(refined.rms, 0.8 * exact.rms) << name << ": refined " << refined.rms
                                            << " px, fixed search " << exact.rms << " px";
    EXPECT_LT(refined.largest, exact.largest) << name;
  }
}

TEST(RefinedAlign, HandsOverTheSearchedLevelsThenTheRefinedMapTwice) {
  const Pair pair(256, DEMO_PAIR_EASY, 2);
  float correlation = 0.0f;
  const std::vector<Level> levels = pair.Align(&RefinedAlign, &correlation);
  ASSERT_EQ(4u, levels.size());
  const int expected[4][2] = {{8, 2}, {7, 3}, {6, 5}, {5, 9}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i][0], levels[i].level);
    EXPECT_EQ(expected[i][1], levels[i].width);
    EXPECT_EQ(expected[i][1], levels[i].height);
  }
  // Level 5 samples the same map: its even nodes are level 6's nodes.
  const Level &six = levels[2], &five = levels[3];
  for (int j = 0; j < six.height; ++j)
    for (int i = 0; i < six.width; ++i) {
      const MapElement &a = six.nodes[j * six.width + i];
      const MapElement &b = five.nodes[2 * j * five.width + 2 * i];
      EXPECT_FLOAT_EQ(a.x, 0.5f * b.x);
      EXPECT_FLOAT_EQ(a.y, 0.5f * b.y);
      EXPECT_EQ(1.0f, b.c);
    }
  EXPECT_GT(correlation, 0.8f);
  EXPECT_LE(correlation, 1.0f);
}

TEST(RefinedAlign, SameInputsGiveTheSameMapsAndAPairOf64Works) {
  const Pair pair(128, DEMO_PAIR_SECTIONS, 3);
  const std::vector<Level> first = pair.Align(&RefinedAlign);
  const std::vector<Level> second = pair.Align(&RefinedAlign);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(0, std::memcmp(first[i].nodes.data(), second[i].nodes.data(),
                             first[i].nodes.size() * sizeof(MapElement)));
  const Pair small(64, DEMO_PAIR_EASY, 1);
  const std::vector<Level> levels = small.Align(&RefinedAlign);
  ASSERT_EQ(2u, levels.size());  // the searched level 6 is handed over refined only
  EXPECT_EQ(6, levels[0].level);
  EXPECT_EQ(5, levels[1].level);
}

}  // namespace
