// anymap_header.cpp -- the P4/P5/P6 header parser, over any source of single characters.
#include "anymap_header.h"

#include <climits>
#include <cstdio>

namespace picfile {
namespace {

// Skips blanks and comments; returns the first character that is neither.
int SkipToNumber(NextCharacter next, void *source) {
  int c = next(source);
  for (;;) {
    if (c == ' ' || c == '\t' || c == '\n') {
      c = next(source);
    } else if (c == '#') {
      do {
        c = next(source);
      } while (c != '\n' && c != EOF);
      if (c == EOF) return EOF;
      c = next(source);
    } else {
      return c;
    }
  }
}

bool ReadNumber(NextCharacter next, void *source, int *value) {
  int c = SkipToNumber(next, source);
  if (c < '0' || c > '9') return false;
  int number = 0;
  // The character that ends the number is consumed with the loop's last read.
  for (; c >= '0' && c <= '9'; c = next(source)) {
    const int digit = c - '0';
    if (number > (INT_MAX - digit) / 10) return false;
    number = number * 10 + digit;
  }
  *value = number;
  return true;
}

}  // namespace

int ParseAnymapHeader(NextCharacter next, void *source, char *kind,
                      int *width, int *height, int *maxval) {
  if (next(source) != 'P') return 0;
  const int c = next(source);
  if (c != '4' && c != '5' && c != '6') return 0;
  *kind = static_cast<char>(c);
  if (!ReadNumber(next, source, width)) return 0;
  if (!ReadNumber(next, source, height)) return 0;
  if (*kind == '4') return 1;
  return ReadNumber(next, source, maxval) ? 1 : 0;
}

}  // namespace picfile
