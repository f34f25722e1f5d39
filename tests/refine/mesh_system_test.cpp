// mesh_system_test.cpp -- the sparse solve of a mesh's normal equations against Eigen's dense LDL^T, and its refusal of a system with a negative diagonal.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cstdlib>
#include <vector>

#include "mesh_system.h"

namespace {

using pairreg::MeshSystem;

// Random couplings between nodes within reach, made positive definite by
// a dominant diagonal; added to both the sparse system and a dense copy.
void FillBoth(int nodesX, int nodesY, unsigned seed, MeshSystem *system, Eigen::MatrixXd *dense) {
  const int n = 2 * nodesX * nodesY;
  *dense = Eigen::MatrixXd::Zero(n, n);
  srand48(seed);
  const auto add = [&](int i, int j, double v) {
    system->Add(i, j, v);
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

TEST(MeshSystem, RefusesASystemWithANegativeDiagonal) {
  MeshSystem system(3, 3);
  for (int i = 0; i < system.Unknowns(); ++i) system.Add(i, i, i == 7 ? -1.0 : 1.0);
  std::vector<double> rhs(system.Unknowns(), 1.0);
  EXPECT_FALSE(system.Solve(&rhs));
}

}  // namespace
