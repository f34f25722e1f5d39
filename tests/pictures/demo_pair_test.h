// demo_pair_test.h -- the picture tests' fixture: a 256 x 256 demo pair and a temporary folder, and shifted identity maps.
#ifndef PAIRREG_TESTS_DEMO_PAIR_TEST_H
#define PAIRREG_TESTS_DEMO_PAIR_TEST_H

#include <gtest/gtest.h>

#include <vector>

#include <pairreg/demopair.h>

#include "temp_dir.h"

namespace pairreg_test {

class DemoPairTest : public ::testing::Test {
 public:
  static constexpr int kSize = 256;

 protected:
  void SetUp() override {
    char error[4096];
    ASSERT_EQ(1, MakeDemoPair(kSize, 11, 20.0, &pair_, error)) << error;
  }
  void TearDown() override { FreeDemoPair(&pair_); }

  DemoPair pair_{};
  TempDir dir_;
};

// Identity map nodes, columns x rows at level `level`, every one moved by
// (shiftX, shiftY) full-resolution pixels.
inline std::vector<MapElement> ShiftedIdentity(int columns, int rows, int level, double shiftX,
                                               double shiftY) {
  const double spacing = 1 << level;
  std::vector<MapElement> map;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      map.push_back({static_cast<float>(i + shiftX / spacing),
                     static_cast<float>(j + shiftY / spacing), 1.0f});
  return map;
}

// The same for a square grid of nodes x nodes.
inline std::vector<MapElement> ShiftedIdentity(int nodes, int level, double shiftX,
                                               double shiftY) {
  return ShiftedIdentity(nodes, nodes, level, shiftX, shiftY);
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_DEMO_PAIR_TEST_H
