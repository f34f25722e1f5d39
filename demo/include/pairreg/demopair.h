/* demopair.h -- realistic test pairs with a known deformation, and how far a map lies from it.
 *
 * MakeDemoPair draws a grayscale scene with structure at several scales
 * (cells outlined by thin dark membranes, small vesicles as rings and
 * blobs, band-limited texture), takes it as the reference, and makes the
 * moving image by looking the same scene up through a known smooth
 * deformation, with a contrast change and noise on both. A pair of the
 * kind DEMO_PAIR_SECTIONS imitates consecutive sections instead: the two
 * images share the larger structures but not the finest texture, and carry
 * heavier noise and another contrast and brightness change. The deformation is
 * stored as a map grid of level 6 (a node every 64 pixels), in the units of
 * pairreg's map files: node (i, j) at the moving image's position
 * (64 i, 64 j) holds the reference position it shows, divided by 64.
 *
 * The pair depends only on the size, the seed and the kind; no process-wide random
 * sequence (drand48 in particular) is touched.
 *
 * Functions that can fail return 1 on success, or 0 after writing one line
 * into `error`, which must hold 4096 characters.
 */
#ifndef PAIRREG_DEMOPAIR_H
#define PAIRREG_DEMOPAIR_H

#include <pairreg/map_types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DemoPair {
  int size;                 /* S: both images are S x S pixels */
  unsigned char *image;     /* moving image, S x S bytes, row-major */
  unsigned char *reference; /* reference image, S x S bytes */
  int truthLevel;           /* 6 */
  int truthWidth;           /* nodes per row: S / 64 + 1 */
  int truthHeight;          /* node rows: S / 64 + 1 */
  MapElement *truth;        /* the true deformation, c = 1 */
} DemoPair;

/* Largest displacement of the default deformation, in pixels. */
#define DEMO_PAIR_MAX_DISPLACEMENT 20.0

typedef enum DemoPairKind {
  /* The same scene in both images, noise of sigma 6 gray levels on both,
   * the moving image's contrast times 0.8 and brightness plus 30. */
  DEMO_PAIR_EASY = 0,
  /* Consecutive sections: the scene's cells, membranes, vesicles and
   * coarser texture in both images, but the finest texture (the grain)
   * drawn anew for the moving image; noise of sigma 15 on both, the moving
   * image's contrast times 1.25 and brightness minus 40. */
  DEMO_PAIR_SECTIONS = 1
} DemoPairKind;

/* Makes a pair of the given kind, of `size` x `size` pixels (a power of
 * two from 64 to 8192), whose deformation moves no point by more than
 * `maxDisplacement` pixels (0 to 64). Fills `pair` with blocks from malloc
 * that FreeDemoPair releases; on failure nothing is left allocated. */
int MakeDemoPairOfKind(int size, unsigned long seed, double maxDisplacement,
                       DemoPairKind kind, DemoPair *pair, char *error);

/* MakeDemoPairOfKind for DEMO_PAIR_EASY. */
int MakeDemoPair(int size, unsigned long seed, double maxDisplacement,
                 DemoPair *pair, char *error);

/* Releases the blocks of a pair made by MakeDemoPairOfKind and nulls them. */
void FreeDemoPair(DemoPair *pair);

/* The identity initial map of a pair of `size` pixels: level min(8, log2
 * size), (size >> level) + 1 nodes per side, offsets 0, 0. Stores the
 * level and the node counts and returns a malloc block of nodes (null
 * when out of memory) that the caller frees. */
MapElement *DemoIdentityMap(int size, int *level, int *width, int *height);

/* Writes a pair into the existing folder `folder`: image.pgm,
 * reference.pgm, truth.map (the true deformation), cmaps/identity.map (the
 * identity initial map; the folder cmaps is created) and pairs.lst naming
 * the three, so that the folder is ready for pairalign and pairreg_host. */
int WriteDemoPair(const DemoPair *pair, const char *folder, char *error);

/* The reference position, in full-resolution pixels, that a map grid
 * gives for the full-resolution position (x, y) of the moving image:
 * bilinear between the four nodes around it, extrapolated linearly from
 * the nearest edge cell beyond the grid. The grid needs at least 2 x 2
 * nodes. */
void MapPositionAt(const MapElement *map, int level, int width, int height,
                   int offsetX, int offsetY, double x, double y,
                   double *referenceX, double *referenceY);

typedef struct MapError {
  double rms;     /* root mean square distance, pixels */
  double p95;     /* 95th percentile of the distances (nearest rank), pixels */
  double largest; /* largest distance, pixels */
  int nodes;      /* nodes compared */
} MapError;

/* Compares `map` with the true deformation `truth` at the truth's nodes:
 * the distance, in full-resolution pixels, between the reference positions
 * the two give for each node's position. `map` needs at least 2 x 2 nodes
 * and `truth` at least one. The 95th percentile is the distance that
 * ceil(0.95 n) of the n distances do not exceed. */
int CompareWithTruth(const MapElement *truth, int truthLevel, int truthWidth,
                     int truthHeight, int truthOffsetX, int truthOffsetY,
                     const MapElement *map, int level, int width, int height,
                     int offsetX, int offsetY, MapError *result, char *error);

/* Reads a dense displacement field of `width` x `height` pixels (from
 * 2 x 2 to 65536 x 65536) as other registration programs export one: float32 (dx, dy)
 * pairs in the machine's byte order, one per moving-image pixel (x, y),
 * row-major, such that the point (x + 0.5, y + 0.5) of the moving image
 * lies at (x + 0.5 + dx, y + 0.5 + dy) of the reference. The file must
 * hold exactly that many pairs. Stores a malloc block of 2 * width *
 * height floats in `field`, which the caller frees. */
int ReadDisplacementField(const char *path, int width, int height, float **field,
                          char *error);

/* CompareWithTruth for a dense displacement field as ReadDisplacementField
 * gives it: at each truth node's position, a pixel corner, the field is
 * interpolated bilinearly between the pixel centres around it; in the
 * half pixel beyond the outermost centres it is extrapolated linearly. */
int CompareFieldWithTruth(const MapElement *truth, int truthLevel, int truthWidth,
                          int truthHeight, int truthOffsetX, int truthOffsetY,
                          const float *field, int width, int height, MapError *result,
                          char *error);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_DEMOPAIR_H */
