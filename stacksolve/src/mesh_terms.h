// mesh_terms.h -- the energy's terms over a block's nodes: correspondences, each mesh's stretch and bending, and the anchor.
#ifndef PAIRREG_STACKSOLVE_MESH_TERMS_H
#define PAIRREG_STACKSOLVE_MESH_TERMS_H

#include <vector>

#include <pairreg/stacksolve.h>

namespace pairreg {

// A squared residual weight * |sum c[i] P(node[i]) - target|^2, the same
// coefficients for the x and the y of the positions; `node` indexes the
// block's nodes.
struct SolveTerm {
  int count = 0;
  int node[5] = {0, 0, 0, 0, 0};
  double c[5] = {0, 0, 0, 0, 0};
  double targetX = 0;
  double targetY = 0;
  double weight = 0;
};

// Stretch, bending and anchor terms of one mesh whose first node is `first`.
void AppendMeshTerms(const StackSection &section, int first, const StackSolveSettings &settings,
                     std::vector<SolveTerm> *terms);

// How many terms AppendMeshTerms appends for the section.
std::size_t MeshTermCount(const StackSection &section, const StackSolveSettings &settings);

// The correspondence's term, node a's first node `firstA` and b's `firstB`;
// false when q lies outside b's mesh, where no node says where it goes.
bool CorrespondenceTerm(const StackCorrespondence &match, const StackSection &a, int firstA,
                        const StackSection &b, int firstB, double spacing, double weight,
                        SolveTerm *term);

// The residual's two components at positions x, y.
void TermResidual(const SolveTerm &term, const std::vector<double> &x, const std::vector<double> &y,
                  double *rx, double *ry);

// The rigid transform that carries the mesh's pixel grid (nodes `spacing`
// apart) closest to the positions of its nodes from `first` on, by least
// squares; the coarse transform when they do not fix one.
StackAffine RigidFitOf(const StackSection &section, int first, double spacing,
                       const std::vector<double> &x, const std::vector<double> &y);

// Where the coarse transform puts pixel (px, py).
void CoarsePlace(const StackAffine &coarse, double px, double py, double *x, double *y);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_MESH_TERMS_H
