// anymap_header.h -- the P4/P5/P6 header parser, over any source of single characters.
#ifndef PICFILE_ANYMAP_HEADER_H
#define PICFILE_ANYMAP_HEADER_H

namespace picfile {

// Returns the next character of `source` as an unsigned char value, or EOF
// (a negative value) at the end or on a read error: fgetc, gzgetc.
using NextCharacter = int (*)(void *source);

// Parses 'P', a kind '4', '5' or '6' (stored in `kind`), then the numbers
// width and height and, unless the kind is '4', maxval (not written for
// '4'). Before each number, spaces, tabs, line feeds and '#' comments (to
// and including the next line feed, or to the end) are skipped; a carriage
// return is not. A number is decimal digits without a sign; the one
// character that ends it is consumed, so the data begin right after it.
// A number larger than INT_MAX is rejected rather than wrapped.
// Returns 1 when a header was parsed, else 0; writes no message. Outputs
// may be partly written on failure.
int ParseAnymapHeader(NextCharacter next, void *source, char *kind,
                      int *width, int *height, int *maxval);

}  // namespace picfile

#endif  // PICFILE_ANYMAP_HEADER_H
