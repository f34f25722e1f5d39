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

/* Two panels side by side in the reference's frame, each as large as the
 * reference (a picture of 2 * referenceWidth x referenceHeight pixels, or
 * shrunk by a whole factor to at most 2048 pixels wide and high): the
 * reference in one colour channel and the moving image warped through
 * `before` (left) and `after` (right) in another, so aligned structure
 * turns grey and misalignment shows as colour fringes; each map's mesh is
 * drawn over its panel. The maps are grids over the moving image (of its
 * own size) whose values are reference positions. Sides are 1 to 65536
 * pixels; the picture's work holds no full-size copy of either image. */
int WriteOverlayPngOf(const char *path, const unsigned char *image, int imageWidth,
                      int imageHeight, const unsigned char *reference, int referenceWidth,
                      int referenceHeight, const MapGrid *before, const MapGrid *after,
                      char *error);

/* WriteOverlayPngOf for a pair of two size x size images. */
int WriteOverlayPng(const char *path, const unsigned char *image,
                    const unsigned char *reference, int size, const MapGrid *before,
                    const MapGrid *after, char *error);

/* The image (width x height, drawn dimmed, shrunk like the overlay to at
 * most 2048 pixels a side) with, at each node of `truth`, an arrow from
 * the true reference position to the one `map` gives, scaled by
 * `arrowScale` so that sub-pixel errors can be seen, and a colour that
 * grows with the error's length. The image is the reference, or any image
 * in its frame. */
int WriteErrorPlotPngOf(const char *path, const unsigned char *image, int width, int height,
                        const MapGrid *truth, const MapGrid *map, double arrowScale,
                        char *error);

/* WriteErrorPlotPngOf for a size x size image. */
int WriteErrorPlotPng(const char *path, const unsigned char *image, int size,
                      const MapGrid *truth, const MapGrid *map, double arrowScale,
                      char *error);

/* One section of a stack, for the stack's plot. */
typedef struct StackPlotRow {
  int z;
  int state; /* 0 solved, 1 missing, 2 left out (no usable match) */
  double rms, p95, largest; /* residuals, px; NaN when none */
  double meanDisplacement;  /* px, the section's mean node displacement from
                               its coarse pre-alignment; NaN when none */
  /* Added later, at the end, so that rows filled by position keep their
   * meaning: a row that leaves these zero has no quality figures. */
  int quality;                /* 1 when the four fields below are given */
  double nccBefore, nccAfter; /* its correlation with the previous present
                                 section before and after the solve; NaN
                                 when none */
  double pairRms;             /* px, the residual RMS of that pair's
                                 correspondences after the solve; NaN when
                                 none */
  int suspect;                /* 0 none, 1 the section is suspect, 2 a break
                                 between it and the previous section */
} StackPlotRow;

/* A plot of a stack's sections in z order, `count` of them (1 to 100000),
 * in two panels sharing the z axis: the residual RMS, p95 and largest per
 * section above, the mean displacement below, with a legend and numbered
 * ticks; missing sections on a grey band, left-out ones on a red band. The
 * plot is max(600, min(count, 1600)) columns wide (the picture 90 more)
 * and the picture 544 pixels high; where sections outnumber the columns,
 * each column shows the largest values of the sections it holds, red if
 * any was left out, else grey if any is missing. When any row has quality
 * figures, the pair RMS joins the residuals and a third panel below, 156
 * pixels more, shows the NCC before and after from 0 to 1 (the smallest of
 * a column's sections), suspects on an amber band and breaks on a violet
 * one (a suspect outranks a break). */
int WriteStackPlotPng(const char *path, const StackPlotRow *rows, int count, char *error);

/* Lines through the middle of a stack's frame, one of each kind a
 * section, for its reslice. */
typedef struct StackReslice {
  int count;         /* sections in z order, 1 to 100000 */
  int width, height; /* the frame's sides as the lines give them, 1 to 65536 */
  const unsigned char *present; /* count flags; 0 for a missing section, whose
                                   lines are not read */
  /* count x width bytes each, a section's line after another's: its middle
   * row, placed by its pre-alignment alone (before) and through its solved
   * map (after); 0 where it does not reach */
  const unsigned char *xzBefore, *xzAfter;
  const unsigned char *yzBefore, *yzAfter; /* count x height bytes each: its
                                              middle column, alike */
} StackReslice;

/* The stack cut along z through the middle of its frame, so that a person
 * sees whether the tissue runs on from section to section: four panels on
 * white, "XZ before" and "XZ after" side by side above "YZ before" and
 * "YZ after", each under its label, z running down. Panels are 8 pixels
 * apart and from the edges, each below a 12-pixel strip holding its label.
 * The lines are shrunk by the smallest whole factor that brings the longer
 * of width and height to at most 1012 pixels; each section takes
 * min(4, 1000 / count) rows, at least 1, so that the picture is at most
 * 2048 pixels a side; beyond 1000 sections ceil(count / 1000) of them share
 * a row, the mean of those present. A missing section's rows (a row whose
 * sections are all missing) are grey (205, 205, 205). */
int WriteStackReslicePng(const char *path, const StackReslice *reslice, char *error);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_PICTURES_H */
