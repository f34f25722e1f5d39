// pair_checks.cpp -- the size, map and name requirements of a registration, each with its reason.
#include "pair_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Judges a registration's inputs before it runs and its map afterwards, answering with an empty
// string or one line of reason. For an initial map, CheckUsableInitialMap runs the grid, reach and
// node checks in that order, because the node check relies on the limits the first two set. Nodes
// are stored row by row, node (i, j) at j * width + i. Nothing here keeps state or takes ownership
// of the nodes.
bool IsPowerOfTwoFrom64(int side) { return side >= 64 && (side & (side - 1)) == 0; }

std::string NodeName(int i, int j) {
  return " (node " + std::to_string(i) + ", " + std::to_string(j) + ")";
}

}  // namespace

std::string CheckPairSize(int imageWidth, int imageHeight, int referenceWidth, int referenceHeight) {
  // Once all four sides are known to be equal, one test covers them: 256 passes as 256 & 255 is 0,
  // 96 fails as 96 & 95 is 64, and 32 is below the minimum.
  if (imageWidth == imageHeight && referenceWidth == imageWidth && referenceHeight == imageHeight &&
      IsPowerOfTwoFrom64(imageWidth))
    return "";
  return "the images must be square, of the same size, a power of two and at least 64 pixels wide "
         "(image " + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) + ", reference " +
         std::to_string(referenceWidth) + " x " + std::to_string(referenceHeight) + ")";
}

std::string CheckInitialMap(int width, int height) {
  if (width >= 2 && height >= 2) return "";
  return "the initial map must have at least 2 x 2 nodes (it has " + std::to_string(width) + " x " +
         std::to_string(height) + ")";
}

std::string CheckInitialMapReach(int level, int offsetX, int offsetY) {
  constexpr int kOffsetLimit = 1000000;
  if (level >= 0 && level <= 30 && offsetX >= -kOffsetLimit && offsetX <= kOffsetLimit &&
      offsetY >= -kOffsetLimit && offsetY <= kOffsetLimit)
    return "";
  return "the initial map does not reach the image (level " + std::to_string(level) +
         ", offsets " + std::to_string(offsetX) + ", " + std::to_string(offsetY) + ")";
}

// The first pass finds the centres of grid and map, so a plain shift drops out; the second sums
// the products around them. The result is the determinant of the fitted affine part: on a 2 x 2
// grid with x = 2i and y = 2j, uu and vv are 1, xu and yv are 2, and the ratio is 4. A single row
// or column would make the divisor 0, so both sides must be at least 2.
double MapAreaRatio(const MapElement *nodes, int width, int height) {
  double pi = 0, pj = 0, qx = 0, qy = 0;
  const double count = static_cast<double>(width) * height;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const MapElement &n = nodes[static_cast<long>(j) * width + i];
      pi += i, pj += j, qx += n.x, qy += n.y;
    }
  pi /= count, pj /= count, qx /= count, qy /= count;
  double uu = 0, uv = 0, vv = 0, xu = 0, xv = 0, yu = 0, yv = 0;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const MapElement &n = nodes[static_cast<long>(j) * width + i];
      const double u = i - pi, v = j - pj, x = n.x - qx, y = n.y - qy;
      uu += u * u, uv += u * v, vv += v * v;
      xu += x * u, xv += x * v, yu += y * u, yv += y * v;
    }
  // The affine part is the cross-covariance over the grid's own covariance.
  return (xu * yv - xv * yu) / (uu * vv - uv * uv);
}

std::string CheckInitialMapNodes(const MapElement *nodes, int level, int width, int height,
                                 int offsetX, int offsetY, int imageSide) {
  // Node values count in node steps of 2^level pixels. At level 5 with a 1024 pixel side, the
  // limit of 4096 pixels is 128 steps.
  const double pixelsPerUnit = std::ldexp(1.0, level);
  const double farthest = 4.0 * imageSide;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const MapElement &node = nodes[static_cast<long>(j) * width + i];
      // Tested before the distance, since a comparison with NaN is false and would let the node
      // through.
      if (!std::isfinite(node.x) || !std::isfinite(node.y))
        return "the initial map has a node that is not a finite number" + NodeName(i, j);
      // A node that moves nothing holds its own grid position plus the offset. The larger of the
      // two axis distances counts, not the straight-line one.
      const double moved =
          std::max(std::fabs(node.x - (i + offsetX)), std::fabs(node.y - (j + offsetY)));
      if (moved * pixelsPerUnit > farthest)
        return "the initial map sends a point more than 4 image sides away" + NodeName(i, j);
    }
  constexpr double kLeastAreaRatio = 0.01;
  // The absolute value lets mirrored maps pass. Shrinking both axes to a tenth gives about 0.01,
  // the edge of what is accepted.
  if (std::fabs(MapAreaRatio(nodes, width, height)) < kLeastAreaRatio)
    return "the initial map is degenerate: it folds the image onto a line or a point";
  return "";
}

std::string CheckUsableInitialMap(const MapElement *nodes, int level, int width, int height,
                                  int offsetX, int offsetY, int imageSide) {
  std::string problem = CheckInitialMap(width, height);
  if (problem.empty()) problem = CheckInitialMapReach(level, offsetX, offsetY);
  if (problem.empty())
    problem = CheckInitialMapNodes(nodes, level, width, height, offsetX, offsetY, imageSide);
  return problem;
}

std::string CheckRegistration(float correlation, const MapElement *nodes, int count) {
  // The aligners' value for a correlation they could not form.
  constexpr float kNoCorrelation = -1000000.0f;
  // Written as a negated comparison so that a NaN correlation is refused as well.
  if (!(correlation > kNoCorrelation)) return "no usable contrast";
  for (int k = 0; k < count; ++k)
    if (!std::isfinite(nodes[k].x) || !std::isfinite(nodes[k].y) || !std::isfinite(nodes[k].c))
      return "the registration gave a map with a value that is not a finite number";
  return "";
}

std::string CheckStorableName(const char *name) {
  const std::size_t length = std::strlen(name);
  if (length == 0) return "an empty name cannot be stored in a map file";
  if (length > 4095) return "a name longer than 4095 characters cannot be stored in a map file";
  // The cast is needed because isspace is undefined for negative values, which bytes above 127
  // become where char is signed.
  for (const char *c = name; *c != '\0'; ++c)
    if (std::isspace(static_cast<unsigned char>(*c)))
      return "a name with white space cannot be stored in a map file: \"" + std::string(name) + "\"";
  return "";
}
