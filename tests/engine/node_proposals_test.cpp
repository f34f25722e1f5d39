// node_proposals_test.cpp -- neighbour distance tests and the drand48 draws of the proposals.
#include "node_proposals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "level_constants.h"
#include "search_fixtures.h"

namespace {

using pairreg::CandidateKeepsDistance;
using pairreg::DrawProposals;
using pairreg::LevelConstants;
using pairreg::MeshNode;
using pairreg_test::IdentityMesh;

// Places a candidate for node (x, y) just inside or just outside the limit
// around each of the eight neighbour positions and compares with whether
// that neighbour exists in the grid.
void CheckNeighbourTests(int w, int h, int x, int y) {
  const std::vector<MeshNode> map = IdentityMesh(w, h);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      SCOPED_TRACE(testing::Message() << "node " << x << "," << y << " neighbour " << dx << "," << dy);
      const bool exists = x + dx >= 0 && x + dx <= w && y + dy >= 0 && y + dy <= h;
      const bool diagonal = dx != 0 && dy != 0;
      const float limit = diagonal ? std::sqrt(0.5f) : 0.5f;
      // Approach from the neighbour's side away from (x, y), so no other
      // node is nearer than this one.
      const float ux = float(dx), uy = float(dy);
      const float norm = std::sqrt(ux * ux + uy * uy);
      const MeshNode inside = {float(x + dx) + ux / norm * limit * 0.98f,
                               float(y + dy) + uy / norm * limit * 0.98f};
      const MeshNode outside = {float(x + dx) + ux / norm * limit * 1.02f,
                                float(y + dy) + uy / norm * limit * 1.02f};
      EXPECT_EQ(!exists, CandidateKeepsDistance(map.data(), w, h, x, y, inside));
      if (exists && diagonal) {
        // Beyond 0.707 of a diagonal neighbour, still 0.5 from every side one.
        EXPECT_TRUE(CandidateKeepsDistance(map.data(), w, h, x, y, outside));
      }
    }
  }
}

TEST(NodeProposals, CornerBorderAndInnerNodesTestOnlyTheirNeighbours) {
  struct Case {
    const char *name;
    int x, y;
  };
  const Case kCases[] = {
      {"corner (0, 0)", 0, 0}, {"corner (3, 2)", 3, 2}, {"top border", 1, 0},
      {"left border", 0, 1},   {"right border", 3, 1},  {"bottom border", 2, 2},
      {"inner", 1, 1},         {"inner", 2, 1},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    CheckNeighbourTests(3, 2, c.x, c.y);
  }
}

TEST(NodeProposals, LimitsAreStrict) {
  // Exactly 0.5 from a side neighbour and 0.5 squared from the diagonal
  // one passes; a hair closer does not.
  const std::vector<MeshNode> map = IdentityMesh(1, 1);
  EXPECT_TRUE(CandidateKeepsDistance(map.data(), 1, 1, 0, 0, {0.5f, 0.0f}));
  EXPECT_FALSE(CandidateKeepsDistance(map.data(), 1, 1, 0, 0, {0.5001f, 0.0f}));
  EXPECT_TRUE(CandidateKeepsDistance(map.data(), 1, 1, 0, 0, {0.5f, 0.5f}));
  EXPECT_FALSE(CandidateKeepsDistance(map.data(), 1, 1, 0, 0, {0.5f, 0.5001f}));
}

// The first candidate for a node at `from`, replayed from the same draws.
MeshNode ReplayCandidate(MeshNode from, const LevelConstants &constants) {
  const float u = static_cast<float>(drand48());
  const float step = expf(u * constants.logStepRange + constants.logStepMin);
  const float theta = static_cast<float>(drand48() * 2.0 * M_PI);
  return {cosf(theta) * step + from.x, sinf(theta) * step + from.y};
}

TEST(NodeProposals, DrawsTwoNumbersPerTrialInRowOrderForTheClass) {
  const int w = 4, h = 4;
  const LevelConstants constants = pairreg::MakeLevelConstants(6, 256, 256);
  const std::vector<MeshNode> cur = IdentityMesh(w, h);
  for (int cls = 0; cls < 4; ++cls) {
    SCOPED_TRACE(cls);
    const int px = cls & 1, py = cls >> 1;
    std::vector<MeshNode> next(cur.size(), MeshNode{-9, -9});
    srand48(1234 + cls);
    DrawProposals(cur.data(), next.data(), w, h, px, py, constants);

    // Replay: on an identity mesh every candidate within half a cell keeps
    // its distance, so each node takes its first candidate.
    srand48(1234 + cls);
    for (int y = 0; y <= h; ++y) {
      for (int x = 0; x <= w; ++x) {
        const MeshNode &got = next[y * (w + 1) + x];
        if ((x & 1) == px && (y & 1) == py) {
          const MeshNode expected = ReplayCandidate(cur[y * (w + 1) + x], constants);
          EXPECT_EQ(expected.x, got.x);
          EXPECT_EQ(expected.y, got.y);
        } else {
          EXPECT_EQ(cur[y * (w + 1) + x].x, got.x);
          EXPECT_EQ(cur[y * (w + 1) + x].y, got.y);
        }
      }
    }
    // Both runs used the same number of draws.
    const double after = drand48();
    srand48(1234 + cls);
    DrawProposals(cur.data(), next.data(), w, h, px, py, constants);
    EXPECT_EQ(after, drand48());
  }
}

TEST(NodeProposals, NodeKeepsItsPlaceAfterAHundredRejections) {
  // A collapsed cell: every candidate lies within 0.5 of the diagonal node.
  const std::vector<MeshNode> cur(4, MeshNode{0.25f, 0.25f});
  std::vector<MeshNode> next(4);
  const LevelConstants constants = pairreg::MakeLevelConstants(6, 64, 64);
  srand48(99);
  DrawProposals(cur.data(), next.data(), 1, 1, 0, 0, constants);
  EXPECT_EQ(0.25f, next[0].x);
  EXPECT_EQ(0.25f, next[0].y);
  const double after = drand48();
  srand48(99);
  for (int i = 0; i < 200; ++i) drand48();
  EXPECT_EQ(drand48(), after);
}

TEST(NodeProposals, KeptCandidatesKeepTheirDistanceAndOtherClassesStay) {
  // A mesh squeezed to 0.6 map units a side: a step towards a side
  // neighbour often comes within 0.5 of it, so candidates are rejected and
  // drawn again. Nodes of one class are never neighbours, so each kept
  // candidate must clear the other classes' nodes as they stand.
  const int w = 4, h = 3;
  std::vector<MeshNode> cur;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) cur.push_back({0.6f * i, 0.6f * j});
  std::vector<MeshNode> next(cur.size());
  const LevelConstants constants = pairreg::MakeLevelConstants(6, 256, 192);
  srand48(7);
  int moved = 0;
  for (int round = 0; round < 50; ++round) {
    for (int cls = 0; cls < 4; ++cls) {
      const int px = cls & 1, py = cls >> 1;
      DrawProposals(cur.data(), next.data(), w, h, px, py, constants);
      for (int y = 0; y <= h; ++y) {
        for (int x = 0; x <= w; ++x) {
          SCOPED_TRACE(testing::Message() << "class " << cls << " node " << x << "," << y);
          const MeshNode &got = next[y * (w + 1) + x], &was = cur[y * (w + 1) + x];
          if ((x & 1) == px && (y & 1) == py) {
            EXPECT_TRUE(CandidateKeepsDistance(next.data(), w, h, x, y, got));
            moved += got.x != was.x || got.y != was.y;
          } else {
            EXPECT_TRUE(got.x == was.x && got.y == was.y);
          }
        }
      }
    }
  }
  EXPECT_GT(moved, 0);
}

}  // namespace
