// drawing.h -- one-pixel lines, arrows and node marks drawn into an RGB picture.
#ifndef PAIRREG_DRAWING_H
#define PAIRREG_DRAWING_H

#include "rgb_picture.h"

namespace pictures {

// Parts of a drawing off the picture, or at positions that are not finite
// (a diverged map), are left out.
void DrawLine(RgbPicture &picture, Point from, Point to, Rgb colour);

// A line from `from` to `to` with a head at `to`; an arrow shorter than a
// pixel has no room for a head and shows as its line alone.
void DrawArrow(RgbPicture &picture, Point from, Point to, Rgb colour);

// A 3 x 3 square around `centre`.
void DrawMark(RgbPicture &picture, Point centre, Rgb colour);

}  // namespace pictures

#endif  // PAIRREG_DRAWING_H
