// drawing.cpp -- one-pixel lines clipped to the picture, arrows and node marks.
#include "drawing.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

// Narrows the parameter range [t0, t1] of p + t d to where the coordinate
// stays within [low, high] (Liang-Barsky); false when nothing is left.
bool ClipAxis(double p, double d, double low, double high, double &t0, double &t1) {
  if (d == 0.0) return p >= low && p <= high;
  double enter = (low - p) / d, leave = (high - p) / d;
  if (enter > leave) std::swap(enter, leave);
  t0 = std::max(t0, enter);
  t1 = std::min(t1, leave);
  return t0 <= t1;
}

}  // namespace

void DrawLine(RgbPicture &picture, Point from, Point to, Rgb colour) {
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
      !std::isfinite(to.y)) {
    return;
  }
  const double dx = to.x - from.x, dy = to.y - from.y;
  // Clipping first keeps the step count bounded by the picture's size
  // however far a wild map throws an end.
  double t0 = 0.0, t1 = 1.0;
  if (!ClipAxis(from.x, dx, -1.0, picture.width(), t0, t1) ||
      !ClipAxis(from.y, dy, -1.0, picture.height(), t0, t1)) {
    return;
  }
  const double length = std::max(std::fabs(dx), std::fabs(dy)) * (t1 - t0);
  const int steps = static_cast<int>(std::ceil(length));
  for (int step = 0; step <= steps; ++step) {
    const double t = steps == 0 ? t0 : t0 + (t1 - t0) * step / steps;
    picture.Set(static_cast<int>(std::lround(from.x + t * dx)),
                static_cast<int>(std::lround(from.y + t * dy)), colour);
  }
}

void DrawArrow(RgbPicture &picture, Point from, Point to, Rgb colour) {
  DrawLine(picture, from, to, colour);
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (!(length >= 1.0) || !std::isfinite(length)) return;
  const double head = std::min(6.0, 0.4 * length);
  const double ux = dx / length, uy = dy / length;
  for (double side : {-0.5, 0.5}) {
    const Point barb{to.x - head * ux - side * head * uy, to.y - head * uy + side * head * ux};
    DrawLine(picture, to, barb, colour);
  }
}

void DrawMark(RgbPicture &picture, Point centre, Rgb colour) {
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
  const double limit = 1e6;  // far off any picture; keeps the casts defined
  const int cx = static_cast<int>(std::lround(std::clamp(centre.x, -limit, limit)));
  const int cy = static_cast<int>(std::lround(std::clamp(centre.y, -limit, limit)));
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x) picture.Set(x, y, colour);
}

}  // namespace pictures
