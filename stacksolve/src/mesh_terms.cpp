// mesh_terms.cpp -- building the terms: bilinear taps for a matched point, first and second differences along a mesh's rows and columns.
#include "mesh_terms.h"

#include <algorithm>

namespace pairreg {

namespace {

// Strong enough that the mean shape sits at the coarse mean to a
// millionth, weak enough not to spoil the conjugate gradient.
constexpr double kGaugeWeight = 1e6;

// One axis of the mesh: neighbours `step` nodes apart, their difference
// held to `length` times the linear node `shape`.
void AppendAxis(const StackSection &section, int first, int step, int shape, bool alongRows,
                const StackSolveSettings &settings, TermPool *pool) {
  const int along = alongRows ? section.nodesX : section.nodesY;
  const int across = alongRows ? section.nodesY : section.nodesX;
  const double stretch[3] = {1, -1, -settings.spacing};
  const double bend[3] = {1, -2, 1};
  for (int k = 0; k < across; ++k)
    for (int i = 0; i + 1 < along; ++i) {
      const int node = first + (alongRows ? k * section.nodesX + i : i * section.nodesX + k);
      const int edge[3] = {node + step, node, shape};
      pool->Add(edge, stretch, 3, 0, 0, settings.stretch);
      const int line[3] = {node, node + step, node + 2 * step};
      if (i + 2 < along && settings.bending > 0) pool->Add(line, bend, 3, 0, 0, settings.bending);
    }
}

}  // namespace

void TermPool::Add(const int *nodes, const double *c, int count, double targetX, double targetY,
                   double weight) {
  terms_.push_back({static_cast<int>(node_.size()), count, targetX, targetY, weight});
  node_.insert(node_.end(), nodes, nodes + count);
  c_.insert(c_.end(), c, c + count);
}

void TermPool::Residual(const Term &t, const std::vector<double> &x, const std::vector<double> &y,
                        double *rx, double *ry) const {
  double sx = -t.targetX;
  double sy = -t.targetY;
  for (int i = 0; i < t.count; ++i) {
    sx += c_[t.first + i] * x[node_[t.first + i]];
    sy += c_[t.first + i] * y[node_[t.first + i]];
  }
  *rx = sx;
  *ry = sy;
}

void CoarsePlace(const StackAffine &coarse, double px, double py, double *x, double *y) {
  *x = coarse.a[0] + coarse.a[1] * px + coarse.a[2] * py;
  *y = coarse.a[3] + coarse.a[4] * px + coarse.a[5] * py;
}

void AppendCoarseNodes(const StackSection &section, double spacing, std::vector<double> *x,
                       std::vector<double> *y) {
  for (int j = 0; j < section.nodesY; ++j)
    for (int i = 0; i < section.nodesX; ++i) {
      double px, py;
      CoarsePlace(section.coarse, i * spacing, j * spacing, &px, &py);
      x->push_back(px);
      y->push_back(py);
    }
  const double *a = section.coarse.a;
  x->push_back(a[1]);
  y->push_back(a[4]);
  x->push_back(a[2]);
  y->push_back(a[5]);
}

void AppendMeshTerms(const StackSection &section, int first, const StackSolveSettings &settings,
                     TermPool *pool) {
  const int shapeX = first + section.nodesX * section.nodesY;
  AppendAxis(section, first, 1, shapeX, true, settings, pool);
  AppendAxis(section, first, section.nodesX, shapeX + 1, false, settings, pool);
  const double one = 1;
  for (int j = 0; j < section.nodesY; ++j)
    for (int i = 0; i < section.nodesX; ++i) {
      double x, y;
      CoarsePlace(section.coarse, i * settings.spacing, j * settings.spacing, &x, &y);
      const int node = first + j * section.nodesX + i;
      pool->Add(&node, &one, 1, x, y, settings.anchor);
    }
}

void AppendGauge(const std::vector<const StackSection *> &sections, const std::vector<int> &firsts,
                 TermPool *pool) {
  if (sections.empty()) return;
  const double share = 1.0 / sections.size();
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<int> nodes;
    double meanX = 0, meanY = 0;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const StackSection &section = *sections[s];
      nodes.push_back(firsts[s] + section.nodesX * section.nodesY + axis);
      meanX += share * section.coarse.a[1 + axis];
      meanY += share * section.coarse.a[4 + axis];
    }
    const std::vector<double> c(nodes.size(), share);
    pool->Add(nodes.data(), c.data(), static_cast<int>(nodes.size()), meanX, meanY, kGaugeWeight);
  }
}

bool AppendCorrespondence(const StackCorrespondence &match, const StackSection &a, int firstA,
                          const StackSection &b, int firstB, double spacing, double weight,
                          TermPool *pool) {
  const double u = match.qx / spacing;
  const double v = match.qy / spacing;
  if (!(u >= 0 && v >= 0 && u <= b.nodesX - 1 && v <= b.nodesY - 1)) return false;
  const int i0 = std::min(static_cast<int>(u), b.nodesX - 2);
  const int j0 = std::min(static_cast<int>(v), b.nodesY - 2);
  const double fu = u - i0;
  const double fv = v - j0;
  const int corner = firstB + j0 * b.nodesX + i0;
  const int nodes[5] = {firstA + match.nodeJ * a.nodesX + match.nodeI, corner, corner + 1,
                        corner + b.nodesX, corner + b.nodesX + 1};
  const double c[5] = {1, -(1 - fu) * (1 - fv), -fu * (1 - fv), -(1 - fu) * fv, -fu * fv};
  pool->Add(nodes, c, 5, 0, 0, weight);
  return true;
}

}  // namespace pairreg
