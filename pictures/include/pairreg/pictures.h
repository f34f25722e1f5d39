/* pictures.h -- PNG pictures that let a person judge a registration at a glance.
 *
 * Functions return 1 on success, or 0 after writing one line (ending in a
 * line feed) into `error`, which must hold 4096 characters; on failure
 * nothing is left allocated and no file is left at `path`. Files are
 * written through a temporary name in the same folder and renamed.
 */
#ifndef PAIRREG_PICTURES_H
#define PAIRREG_PICTURES_H

#include <pairreg/warp.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Two panels side by side, each `size` x `size` pixels (a picture of
 * 2 * size x size, or scaled down to at most 2048 pixels wide): the
 * reference in one colour channel and the moving image warped through
 * `before` (left) and `after` (right) in another, so aligned structure
 * turns grey and misalignment shows as colour fringes; each map's mesh is
 * drawn over its panel. Both images are size x size. */
int WriteOverlayPng(const char *path, const unsigned char *image,
                    const unsigned char *reference, int size, const MapGrid *before,
                    const MapGrid *after, char *error);

/* The image (size x size, drawn dimmed) with, at each node of `truth`, an
 * arrow from the true reference position to the one `map` gives, scaled by
 * `arrowScale` so that sub-pixel errors can be seen, and a colour that
 * grows with the error's length. */
int WriteErrorPlotPng(const char *path, const unsigned char *image, int size,
                      const MapGrid *truth, const MapGrid *map, double arrowScale,
                      char *error);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_PICTURES_H */
