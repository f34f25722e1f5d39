// test_level.h -- levels for the evaluator tests: structured images, a reference, maps of chosen shape, and bitwise comparison.
#ifndef PAIRREG_TESTS_EVALUATOR_TEST_LEVEL_H
#define PAIRREG_TESTS_EVALUATOR_TEST_LEVEL_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "similarity_evaluator.h"

namespace pairreg {

// A level of cellsX x cellsY cells of `spacing` pixels (image and reference
// of the same size) with its own buffers.
struct TestLevel {
  std::vector<float> image, reference;
  std::vector<MeshNode> map;
  std::vector<float> imageWeight, referenceWeight;
  EvalLevel level{};

  TestLevel(int cellsX, int cellsY, float spacing = 64.0f) {
    const int s = static_cast<int>(spacing);
    level.mapLevel = 6;
    level.imageLevel = 0;
    level.width = cellsX * s;
    level.height = cellsY * s;
    level.refWidth = level.width;
    level.refHeight = level.height;
    level.nodesX = cellsX + 1;
    level.nodesY = cellsY + 1;
    level.tilesX = level.width / 32;
    level.tilesY = level.height / 32;
    level.spacing = spacing;
    level.limitX = static_cast<float>(cellsX);
    level.limitY = static_cast<float>(cellsY);
    image.resize(static_cast<size_t>(level.width) * level.height);
    reference.resize(image.size());
    // Values 0 .. 255 with fine structure and fractions, so sums round.
    for (int y = 0; y < level.height; ++y) {
      for (int x = 0; x < level.width; ++x) {
        const size_t i = static_cast<size_t>(y) * level.width + x;
        image[i] = static_cast<float>((x * 37 + y * 91 + (x * y) % 23) % 256) +
                   0.25f * static_cast<float>((x + 3 * y) % 4);
        reference[i] = 127.5f + 100.0f * std::sin(0.11f * x) * std::cos(0.07f * y) +
                       static_cast<float>((x * 13 + y * 7) % 17);
      }
    }
    level.image = image.data();
    level.reference = reference.data();
    map.resize(static_cast<size_t>(level.nodesX) * level.nodesY);
    SetMap([](int i, int j) { return MeshNode{float(i), float(j)}; });
  }

  void SetMap(const std::function<MeshNode(int, int)> &node) {
    for (int j = 0; j < level.nodesY; ++j)
      for (int i = 0; i < level.nodesX; ++i)
        map[static_cast<size_t>(j) * level.nodesX + i] = node(i, j);
  }

  // Weight planes for the image and the reference from weight(x, y); a
  // null function leaves that plane out.
  using Weight = std::function<float(int, int)>;
  void SetWeights(const Weight &image, const Weight &reference) {
    level.imageWeight = Fill(image, level.width, level.height, &imageWeight);
    level.referenceWeight = Fill(reference, level.refWidth, level.refHeight, &referenceWeight);
  }

  size_t SumCount() const {
    return static_cast<size_t>(6) * level.tilesX * level.tilesY;
  }

 private:
  static const float *Fill(const Weight &weight, int width, int height,
                           std::vector<float> *plane) {
    plane->clear();
    if (!weight) return nullptr;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) plane->push_back(weight(x, y));
    return plane->data();
  }
};

// A smooth, non-identity warp of up to about a third of a cell.
inline MeshNode SmoothWarp(int i, int j) {
  return MeshNode{i + 0.3f * std::sin(0.9f * j + 0.4f) + 0.05f * i,
                  j + 0.25f * std::cos(1.1f * i) - 0.03f * j};
}

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Bitwise equality of two sum arrays, naming the first tile and sum that differ.
inline ::testing::AssertionResult SameBits(const std::vector<float> &expected,
                                           const std::vector<float> &actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "sizes " << expected.size()
                                         << " and " << actual.size();
  for (size_t i = 0; i < expected.size(); ++i) {
    if (Bits(expected[i]) != Bits(actual[i])) {
      return ::testing::AssertionFailure()
             << "tile " << i / 6 << " sum " << i % 6 << ": expected "
             << expected[i] << " got " << actual[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pairreg

#endif  // PAIRREG_TESTS_EVALUATOR_TEST_LEVEL_H
