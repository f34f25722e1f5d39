// mesh_system_test.cpp -- the sparse solve of a mesh's normal equations against Eigen's dense LDL^T, and its refusal of a system with a negative diagonal.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "mesh_system.h"
#include "worker_pool.h"

namespace {

using pairreg::MeshSystem;

// Random couplings between nodes within reach, made positive definite by
// a dominant diagonal; added to both the sparse system and a dense copy
// (none when null).
void FillBoth(int nodesX, int nodesY, unsigned seed, MeshSystem *system, Eigen::MatrixXd *dense) {
  const int n = 2 * nodesX * nodesY;
  if (dense) *dense = Eigen::MatrixXd::Zero(n, n);
  srand48(seed);
  const auto add = [&](int i, int j, double v) {
    system->Add(i, j, v);
    if (!dense) return;
    (*dense)(i, j) += v;
    if (i != j) (*dense)(j, i) += v;
  };
  for (int node = 0; node < nodesX * nodesY; ++node)
    for (int other = node; other < nodesX * nodesY; ++other) {
      const int di = other % nodesX - node % nodesX, dj = other / nodesX - node / nodesX;
      if (di < -3 || di > 3 || dj > 3) continue;
      for (int c = 0; c < 2; ++c)
        for (int c2 = 0; c2 < 2; ++c2)
          if (other != node || c2 >= c) add(2 * node + c, 2 * other + c2, drand48() - 0.5);
    }
  for (int i = 0; i < n; ++i) add(i, i, 100.0 + drand48());
}

TEST(MeshSystem, SolvesAsTheDenseFactorisationDoesAndAgainAfterClearing) {
  const int shapes[][2] = {{2, 2}, {5, 4}, {9, 7}};
  for (const auto &shape : shapes) {
    MeshSystem system(shape[0], shape[1]);
    ASSERT_EQ(2 * shape[0] * shape[1], system.Unknowns());
    // The second round checks that clearing leaves no trace of the first.
    for (unsigned round = 0; round < 2; ++round) {
      system.Clear();
      Eigen::MatrixXd dense;
      FillBoth(shape[0], shape[1], 11 + round, &system, &dense);
      const Eigen::VectorXd b = Eigen::VectorXd::LinSpaced(dense.rows(), -1.0, 2.0);
      const Eigen::VectorXd expected = dense.ldlt().solve(b);
      std::vector<double> x(b.data(), b.data() + b.size());
      ASSERT_TRUE(system.Solve(&x));
      for (int i = 0; i < b.size(); ++i)
        EXPECT_NEAR(expected[i], x[i], 1e-12) << shape[0] << " x " << shape[1] << ", " << i;
      EXPECT_DOUBLE_EQ(dense(3, 3), system.Diagonal(3));
    }
  }
}

// A looser tolerance stops the iteration early, still close to the solution.
TEST(MeshSystem, ALooserToleranceStaysWithinItsShareOfTheSolution) {
  MeshSystem system(9, 7, 1e-6);
  Eigen::MatrixXd dense;
  FillBoth(9, 7, 5, &system, &dense);
  const Eigen::VectorXd b = Eigen::VectorXd::LinSpaced(dense.rows(), -1.0, 2.0);
  const Eigen::VectorXd expected = dense.ldlt().solve(b);
  std::vector<double> x(b.data(), b.data() + b.size());
  ASSERT_TRUE(system.Solve(&x));
  const Eigen::Map<const Eigen::VectorXd> found(x.data(), static_cast<Eigen::Index>(x.size()));
  EXPECT_LE((found - expected).norm(), 1e-5 * expected.norm());
}

// Blocks added whole equal their entries added one by one.
TEST(MeshSystem, ABlockIsItsFourEntriesAndTheirMirror) {
  MeshSystem blocks(4, 3), entries(4, 3);
  for (MeshSystem *s : {&blocks, &entries})
    for (int i = 0; i < s->Unknowns(); ++i) s->Add(i, i, 10.0);
  blocks.AddBlock(5, 7, 1.0, 2.0, 3.0, 4.0);
  blocks.AddBlock(6, 6, 1.5, 0.5, 0.5, 2.5);
  entries.Add(10, 14, 1.0);
  entries.Add(10, 15, 2.0);
  entries.Add(11, 14, 3.0);
  entries.Add(11, 15, 4.0);
  entries.Add(12, 12, 1.5);
  entries.Add(12, 13, 0.5);
  entries.Add(13, 13, 2.5);
  std::vector<double> a(blocks.Unknowns()), b(entries.Unknowns());
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = b[i] = std::sin(1.0 + i);
  ASSERT_TRUE(blocks.Solve(&a));
  ASSERT_TRUE(entries.Solve(&b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(11.5, blocks.Diagonal(12));
}

// A mesh of many blocks, solved on one thread and on pools of every size:
// the same solution to the bit.
TEST(MeshSystem, TheSolutionDoesNotDependOnThePool) {
  const int nodesX = 61, nodesY = 47;
  MeshSystem system(nodesX, nodesY, 1e-8);
  FillBoth(nodesX, nodesY, 3, &system, nullptr);
  std::vector<double> alone(system.Unknowns());
  for (std::size_t i = 0; i < alone.size(); ++i) alone[i] = std::cos(0.1 * i);
  const std::vector<double> rhs = alone;
  ASSERT_TRUE(system.Solve(&alone));
  EXPECT_NE(rhs, alone);
  for (const int workers : {1, 2, 5}) {
    pairreg::WorkerPool pool(workers);
    std::vector<double> x = rhs;
    ASSERT_TRUE(system.Solve(&x, &pool));
    EXPECT_EQ(alone, x) << workers << " workers";
  }
}

TEST(MeshSystem, RefusesASystemWithANegativeDiagonal) {
  MeshSystem system(3, 3);
  for (int i = 0; i < system.Unknowns(); ++i) system.Add(i, i, i == 7 ? -1.0 : 1.0);
  std::vector<double> rhs(system.Unknowns(), 1.0);
  EXPECT_FALSE(system.Solve(&rhs));
}

}  // namespace
