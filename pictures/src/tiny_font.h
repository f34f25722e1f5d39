// tiny_font.h -- a 5 x 7 pixel font of digits, the signs numbers need and the capitals of the plots' labels.
#ifndef PAIRREG_TINY_FONT_H
#define PAIRREG_TINY_FONT_H

#include <string>

#include "rgb_picture.h"

namespace pictures {

// Each character takes this many columns, its glyph and a space.
constexpr int kCharAdvance = 6;
constexpr int kCharHeight = 7;

// Draws `text` with its top-left corner at (left, top). Lower case is
// drawn as capitals; characters the font lacks leave a space.
void DrawText(RgbPicture &picture, int left, int top, const std::string &text, Rgb colour);

// How many columns `text` takes, the trailing space left out.
int TextWidth(const std::string &text);

}  // namespace pictures

#endif  // PAIRREG_TINY_FONT_H
