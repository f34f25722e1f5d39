// mesh_terms.cpp -- building the terms: bilinear taps for a matched point, first and second differences along a mesh's rows and columns.
#include "mesh_terms.h"

#include <algorithm>
#include <cmath>

namespace pairreg {

namespace {

// The residual is P(to) - P(from) - target, so the target is the wanted offset from `from` to
// `to`. Swapping the nodes would mean negating the target.
SolveTerm Difference(int from, int to, double targetX, double targetY, double weight) {
  SolveTerm term;
  term.count = 2;
  term.node[0] = to;
  term.c[0] = 1;
  term.node[1] = from;
  term.c[1] = -1;
  term.targetX = targetX;
  term.targetY = targetY;
  term.weight = weight;
  return term;
}

// The targets keep their zero default: P(before) - 2 P(centre) + P(after) vanishes when the three
// nodes are evenly spaced on a line, whatever the spacing or direction.
SolveTerm SecondDifference(int before, int centre, int after, double weight) {
  SolveTerm term;
  term.count = 3;
  term.node[0] = before;
  term.node[1] = centre;
  term.node[2] = after;
  term.c[0] = 1;
  term.c[1] = -2;
  term.c[2] = 1;
  term.weight = weight;
  return term;
}

// A fold or a crack parts the tissue: a mesh there holds on only weakly.
constexpr double kLooseShare = 1e-3;

// Whether the edge from node (i, k) to the next along the axis borders a
// loose cell (k counts across the axis).
bool LooseEdge(const StackSection &section, bool alongRows, int i, int k) {
  // An empty mask means that no cell of this mesh is loose.
  if (section.loose.empty()) return false;
  const int cellsX = section.nodesX - 1, cellsY = section.nodesY - 1;
  // The edge lies between cells k - 1 and k across the axis. On the mesh's border one of them is
  // outside the grid, and the range test below skips it.
  for (int side : {k - 1, k}) {
    const int cx = alongRows ? i : side, cy = alongRows ? side : i;
    if (cx >= 0 && cy >= 0 && cx < cellsX && cy < cellsY &&
        section.loose[static_cast<std::size_t>(cy) * cellsX + cx])
      return true;
  }
  return false;
}

// One axis of the mesh: `step` nodes apart in the block, `dx`, `dy` pixels.
void AppendAxis(const StackSection &section, int first, int step, double dx, double dy,
                bool alongRows, const StackSolveSettings &settings, std::vector<SolveTerm> *terms) {
  // Only the linear part is used, since the translation a[0], a[3] cancels in the difference of
  // two nodes.
  const StackAffine &c = section.coarse;
  const double targetX = c.a[1] * dx + c.a[2] * dy;
  const double targetY = c.a[4] * dx + c.a[5] * dy;
  const int along = alongRows ? section.nodesX : section.nodesY;
  const int across = alongRows ? section.nodesY : section.nodesX;
  for (int k = 0; k < across; ++k)
    for (int i = 0; i + 1 < along; ++i) {
      // Nodes are numbered row by row. Along columns with first = 10, nodesX = 4, i = 2 and k = 1,
      // the node is 10 + 2 * 4 + 1 = 19, and a step of 4 leads to 23 below it.
      const int node = first + (alongRows ? k * section.nodesX + i : i * section.nodesX + k);
      const bool loose = LooseEdge(section, alongRows, i, k);
      terms->push_back(Difference(node, node + step, targetX, targetY,
                                  settings.stretch * (loose ? kLooseShare : 1.0)));
      if (i + 2 < along && settings.bending > 0) {
        // The bend spans edges i and i + 1, so either one being loose weakens it.
        const bool looseBend = loose || LooseEdge(section, alongRows, i + 1, k);
        terms->push_back(SecondDifference(node, node + step, node + 2 * step,
                                          settings.bending * (looseBend ? kLooseShare : 1.0)));
      }
    }
}

}  // namespace

void CoarsePlace(const StackAffine &coarse, double px, double py, double *x, double *y) {
  *x = coarse.a[0] + coarse.a[1] * px + coarse.a[2] * py;
  *y = coarse.a[3] + coarse.a[4] * px + coarse.a[5] * py;
}

void AppendMeshTerms(const StackSection &section, int first, const StackSolveSettings &settings,
                     std::vector<SolveTerm> *terms) {
  const double s = settings.spacing;
  AppendAxis(section, first, 1, s, 0, true, settings, terms);
  AppendAxis(section, first, section.nodesX, 0, s, false, settings, terms);
  // Stretch and bending do not change when the whole mesh shifts; the anchor ties each node to its
  // coarse place and so settles where the mesh lies.
  for (int j = 0; j < section.nodesY; ++j)
    for (int i = 0; i < section.nodesX; ++i) {
      SolveTerm term;
      term.count = 1;
      term.node[0] = first + j * section.nodesX + i;
      term.c[0] = 1;
      CoarsePlace(section.coarse, i * s, j * s, &term.targetX, &term.targetY);
      term.weight = settings.anchor;
      terms->push_back(term);
    }
}

// Must follow the loops and the bending condition of AppendMeshTerms. A mesh of 4 by 3 nodes has 3
// * 3 + 4 * 2 = 17 edges, 3 * 2 + 4 * 1 = 10 bends and 12 anchors, 39 terms in all. Clamping at
// zero comes before the unsigned conversion, which would otherwise wrap.
std::size_t MeshTermCount(const StackSection &section, const StackSolveSettings &settings) {
  // Edges along rows and columns, and the middles of three nodes in a line.
  const auto beyond = [](int nodes, int skip) -> std::size_t { return std::max(0, nodes - skip); };
  const std::size_t x = beyond(section.nodesX, 0), y = beyond(section.nodesY, 0);
  const std::size_t stretch = y * beyond(section.nodesX, 1) + x * beyond(section.nodesY, 1);
  const std::size_t bending =
      settings.bending > 0 ? y * beyond(section.nodesX, 2) + x * beyond(section.nodesY, 2) : 0;
  return stretch + bending + x * y;
}

bool CorrespondenceTerm(const StackCorrespondence &match, const StackSection &a, int firstA,
                        const StackSection &b, int firstB, double spacing, double weight,
                        SolveTerm *term) {
  const double u = match.qx / spacing;
  const double v = match.qy / spacing;
  // Written as a negated test so that a NaN coordinate is refused too; `term` is then left
  // untouched.
  if (!(u >= 0 && v >= 0 && u <= b.nodesX - 1 && v <= b.nodesY - 1)) return false;
  // A point on the last column takes the cell before it: with nodesX = 5 and u = 4, i0 is 3 and fu
  // is 1, so the right-hand taps stay in their row.
  const int i0 = std::min(static_cast<int>(u), b.nodesX - 2);
  const int j0 = std::min(static_cast<int>(v), b.nodesY - 2);
  const double fu = u - i0;
  const double fv = v - j0;
  term->count = 5;
  term->node[0] = firstA + match.nodeJ * a.nodesX + match.nodeI;
  term->c[0] = 1;
  const int corner = firstB + j0 * b.nodesX + i0;
  const int taps[4] = {corner, corner + 1, corner + b.nodesX, corner + b.nodesX + 1};
  // The shares sum to one, so shifting both sections together leaves the residual as it was. With
  // fu = 0.25 and fv = 0.5 they are 0.375, 0.125, 0.375 and 0.125.
  const double share[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
  for (int t = 0; t < 4; ++t) {
    term->node[t + 1] = taps[t];
    term->c[t + 1] = -share[t];
  }
  term->targetX = term->targetY = 0;
  term->weight = weight;
  return true;
}

StackAffine RigidFitOf(const StackSection &section, int first, double spacing,
                       const std::vector<double> &x, const std::vector<double> &y) {
  const int count = section.nodesX * section.nodesY;
  double px = 0, py = 0, qx = 0, qy = 0;
  for (int n = 0; n < count; ++n) {
    px += (n % section.nodesX) * spacing;
    py += (n / section.nodesX) * spacing;
    qx += x[first + n];
    qy += y[first + n];
  }
  // Centring both point sets separates the rotation from the translation.
  px /= count, py /= count, qx /= count, qy /= count;
  double cross = 0, dot = 0;
  for (int n = 0; n < count; ++n) {
    const double ux = (n % section.nodesX) * spacing - px, uy = (n / section.nodesX) * spacing - py;
    const double vx = x[first + n] - qx, vy = y[first + n] - qy;
    cross += ux * vy - uy * vx;
    dot += ux * vx + uy * vy;
  }
  // No angle is defined here, for instance when all nodes have collapsed onto one position.
  if (cross == 0 && dot == 0) return section.coarse;
  const double angle = std::atan2(cross, dot), c = std::cos(angle), s = std::sin(angle);
  StackAffine rigid;
  rigid.a[1] = c, rigid.a[2] = -s, rigid.a[4] = s, rigid.a[5] = c;
  // The translation carries the grid's centroid onto the centroid of the positions.
  rigid.a[0] = qx - (c * px - s * py);
  rigid.a[3] = qy - (s * px + c * py);
  return rigid;
}

// The weight is not applied; the result is the plain offset in the units of the positions.
void TermResidual(const SolveTerm &term, const std::vector<double> &x, const std::vector<double> &y,
                  double *rx, double *ry) {
  double sx = -term.targetX;
  double sy = -term.targetY;
  for (int i = 0; i < term.count; ++i) {
    sx += term.c[i] * x[term.node[i]];
    sy += term.c[i] * y[term.node[i]];
  }
  *rx = sx;
  *ry = sy;
}

}  // namespace pairreg
