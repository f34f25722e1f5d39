// registration_test.cpp -- CPUAlign on a generated pair: far closer to the true deformation than the identity, and reproducible.
#include <pairreg/demopair.h>
#include <pairreg/hostalign.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The finest map handed to the callback.
struct FinestMap {
  std::vector<MapElement> nodes;
  int level = -1, width = 0, height = 0, calls = 0;
};

// Successive calls overwrite the same FinestMap, so after a coarse-to-fine run the last level
// remains. The nodes are copied, so later reads don't depend on the map pointer, and calls counts
// the levels delivered.
void KeepMap(void *user, MapElement *map, int level, int width, int height, int, int) {
  FinestMap &finest = *static_cast<FinestMap *>(user);
  finest.nodes.assign(map, map + width * height);
  finest.level = level;
  finest.width = width;
  finest.height = height;
  ++finest.calls;
}

class GeneratedPair : public ::testing::Test {
 protected:
  static constexpr int kSize = 256;

  // A failed assertion here skips the test body but TearDown still runs, which is why pair_ and
  // identity_ start out zeroed and null.
  void SetUp() override {
    char error[4096];
    ASSERT_EQ(1, MakeDemoPair(kSize, 11, DEMO_PAIR_MAX_DISPLACEMENT, &pair_, error)) << error;
    identity_ = DemoIdentityMap(kSize, &level_, &width_, &height_);
    ASSERT_NE(nullptr, identity_);
  }
  void TearDown() override {
    FreeDemoPair(&pair_);
    std::free(identity_);
  }

  // Both mask arguments are null. The search draws from the process-wide drand48 state, so the
  // result depends on whatever was seeded or drawn before.
  FinestMap Align() {
    FinestMap finest;
    CPUAlign(kSize, kSize, pair_.image, nullptr, kSize, kSize, pair_.reference, nullptr, level_,
             width_, height_, 0, 0, identity_, KeepMap, &finest);
    return finest;
  }

  // Uses EXPECT because a fatal ASSERT cannot return from a non-void function; if the comparison
  // fails, the test is already marked failed.
  MapError ErrorOf(const MapElement *map, int level, int width, int height) {
    MapError result{};
    char error[4096];
    EXPECT_EQ(1, CompareWithTruth(pair_.truth, pair_.truthLevel, pair_.truthWidth,
                                  pair_.truthHeight, 0, 0, map, level, width, height, 0, 0,
                                  &result, error)) << error;
    return result;
  }

  DemoPair pair_{};
  MapElement *identity_ = nullptr;
  int level_ = 0, width_ = 0, height_ = 0;
};

TEST_F(GeneratedPair, RegisteredMapIsFarCloserToTheTruthThanTheIdentity) {
  const FinestMap finest = Align();
  ASSERT_EQ(3, finest.calls);  // levels 8, 7, 6
  ASSERT_EQ(6, finest.level);
  // Level 6 spaces nodes 64 pixels apart, so 256 / 64 + 1 = 5 per side.
  ASSERT_EQ(5, finest.width);
  ASSERT_EQ(5, finest.height);
  const MapError registered = ErrorOf(finest.nodes.data(), 6, 5, 5);
  const MapError identity = ErrorOf(identity_, level_, width_, height_);
  std::printf("identity:   rms %.3f px, largest %.3f px\n", identity.rms, identity.largest);
  std::printf("registered: rms %.3f px, largest %.3f px\n", registered.rms, registered.largest);
  // Guards the relative bounds below: the pair must be visibly deformed. With an identity RMS of 8
  // px, the registered RMS must stay under 2 px.
  EXPECT_GT(identity.rms, 5.0);
  EXPECT_LT(registered.rms, 0.25 * identity.rms);
  EXPECT_LT(registered.largest, 0.5 * identity.largest);
}

TEST_F(GeneratedPair, SameInputsAndRandomStateGiveTheSameMap) {
  unsigned short start[3] = {0x1234, 0xabcd, 0x0042};
  seed48(start);
  const FinestMap first = Align();
  // Drawn before reseeding; an equal draw after the second run shows that both runs consumed
  // equally many random numbers.
  const double after = drand48();
  seed48(start);
  const FinestMap second = Align();
  EXPECT_EQ(after, drand48());
  ASSERT_EQ(first.nodes.size(), second.nodes.size());
  // Compares bits, with no tolerance for rounding differences.
  EXPECT_EQ(0, std::memcmp(first.nodes.data(), second.nodes.data(),
                           first.nodes.size() * sizeof(MapElement)));

  // Another state draws other proposals: the search really used drand48.
  unsigned short other[3] = {1, 2, 3};
  seed48(other);
  const FinestMap third = Align();
  EXPECT_NE(0, std::memcmp(first.nodes.data(), third.nodes.data(),
                           first.nodes.size() * sizeof(MapElement)));
}

}  // namespace
