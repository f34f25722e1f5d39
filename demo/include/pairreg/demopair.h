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
 * (64 i, 64 j) holds the reference position it shows, divided by 64. The
 * grid covers the image: ceil(S / 64) + 1 nodes a side, the last ones
 * beyond the edge when S is not a multiple of 64.
 *
 * A pair may carry defects of real sections in its moving image: a fold (a
 * dark band where the tissue lies over itself, the tissue on its two sides
 * drawn toward each other) and a crack (a gap showing flat bright resin,
 * its two sides pushed apart). Registration must keep away from them
 * through the moving image's mask, which marks each band and 2 pixels
 * around it as unusable.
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

/* A defect's band across the moving image. Its middle line is the zero
 * set of DemoDefectDistance, a straight or gently curved line through
 * (pointX, pointY), where its unit normal is (normalX, normalY). */
typedef struct DemoDefect {
  int present;              /* 0: the pair has no such defect; the rest is 0 */
  double pointX, pointY;    /* a point of the middle line, pixels */
  double normalX, normalY;  /* the normal there, toward positive distances */
  double bend;              /* the line's bend, 1 / pixels (0: straight) */
  double width;             /* the band's width, pixels */
  /* How far, in pixels, the true map's reference positions jump along the
   * normal from the negative to the positive side: the band's width for a
   * fold, whose sides were drawn together over tissue that the band hides;
   * minus the gap's width for a crack, whose sides moved apart. */
  double jump;
} DemoDefect;

typedef struct DemoPair {
  int size;                 /* S: both images are S x S pixels */
  unsigned char *image;     /* moving image, S x S bytes, row-major */
  unsigned char *reference; /* reference image, S x S bytes */
  int truthLevel;           /* 6 */
  int truthWidth;           /* nodes per row: ceil(S / 64) + 1 */
  int truthHeight;          /* node rows: ceil(S / 64) + 1 */
  MapElement *truth;        /* the true deformation, c = 1 */
  /* The moving image's mask, S x S bytes: 255 usable, 0 unusable (a
   * defect's band and 2 pixels around it); null without defects. */
  unsigned char *mask;
  DemoDefect fold, crack;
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

/* Makes a pair of the given kind, of `size` x `size` pixels (64 to
 * 32768), whose deformation moves no point by more than `maxDisplacement`
 * pixels (0 to 64). Fills `pair` with blocks from malloc that FreeDemoPair
 * releases; on failure nothing is left allocated. Besides the scene it
 * needs 2 bytes a pixel (3 with defects). */
int MakeDemoPairOfKind(int size, unsigned long seed, double maxDisplacement,
                       DemoPairKind kind, DemoPair *pair, char *error);

/* Defects to put into the moving image; flags, combined with |. */
typedef enum DemoDefects {
  DEMO_DEFECTS_NONE = 0,
  /* A band about 3 % of the side wide (at least 12 pixels) through the
   * image's inner half at a random angle, dark and streaky along its
   * length; the tissue on its two sides moved toward each other by the
   * band's width in all. */
  DEMO_DEFECT_FOLD = 1,
  /* A gap of 6 to 15 pixels along another such line, filled with flat
   * bright resin: its two sides pushed apart by the gap's width. */
  DEMO_DEFECT_CRACK = 2
} DemoDefects;

/* MakeDemoPairOfKind with the `defects` asked for (DemoDefects flags). The
 * true map adds the defects' displacement to the smooth deformation: on
 * each side of a band half the jump, along the band's normal, and a node
 * inside a band takes the side of the middle line it lies on (the positive
 * side on the line). With no defects the pair is MakeDemoPairOfKind's; a
 * defect pair's scene and deformation differ from it, since the scene must
 * reach further beyond the image. Everything comes from the seed. */
int MakeDemoPairWithDefects(int size, unsigned long seed, double maxDisplacement,
                            DemoPairKind kind, unsigned defects, DemoPair *pair,
                            char *error);

/* The signed distance, in pixels, of the moving image's position (x, y)
 * from a defect's middle line: positive on the normal's side. Half the
 * band's width or less inside the band. */
double DemoDefectDistance(const DemoDefect *defect, double x, double y);

/* MakeDemoPairOfKind for DEMO_PAIR_EASY. */
int MakeDemoPair(int size, unsigned long seed, double maxDisplacement,
                 DemoPair *pair, char *error);

/* Releases the blocks of a pair made by MakeDemoPairOfKind and nulls them. */
void FreeDemoPair(DemoPair *pair);

/* The identity initial map of a pair of `size` pixels: level min(8,
 * floor(log2 size)), ceil(size / 2^level) + 1 nodes per side, offsets 0, 0. Stores the
 * level and the node counts and returns a malloc block of nodes (null
 * when out of memory) that the caller frees. */
MapElement *DemoIdentityMap(int size, int *level, int *width, int *height);

/* Writes a pair into the existing folder `folder`: image.pgm,
 * reference.pgm, truth.map (the true deformation), cmaps/identity.map (the
 * identity initial map; the folder cmaps is created) and pairs.lst naming
 * the three, so that the folder is ready for pairalign and pairreg_host.
 * A pair with a mask also gets mask.pbm, the moving image's mask as a
 * bitmap: black (a set bit) unusable, white usable. */
int WriteDemoPair(const DemoPair *pair, const char *folder, char *error);

/* The reference position, in full-resolution pixels, that a map grid
 * gives for the full-resolution position (x, y) of the moving image:
 * bilinear between the four nodes around it, extrapolated linearly from
 * the nearest edge cell beyond the grid. The grid needs at least 2 x 2
 * nodes. */
void MapPositionAt(const MapElement *map, int level, int width, int height,
                   int offsetX, int offsetY, double x, double y,
                   double *referenceX, double *referenceY);

/* The mask bitmap `name` (PBM or gzip PBM; set bits unusable) as bytes,
 * 255 usable and 0 unusable, width x height; NULL with a line in `error`.
 * Free it with free(). */
unsigned char *ReadMaskBytes(const char *name, int *width, int *height, char *error);

typedef struct MapError {
  double rms;     /* root mean square distance, pixels */
  double p95;     /* 95th percentile of the distances (nearest rank), pixels */
  double largest; /* largest distance, pixels */
  int nodes;      /* nodes compared */
  int leftOut;    /* nodes left out */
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

/* Which of a true map's nodes lie within `band` pixels (0 or more) of an
 * unusable pixel of a moving-image mask of `width` x `height` pixels (255
 * usable, 0 unusable): the distance from the node's position to the
 * nearest point of such a pixel's square. Returns a malloc block of one
 * byte a node, row-major, 1 for a node near the mask and 0 otherwise, that
 * the caller frees; null when out of memory. */
unsigned char *TruthNodesNearMask(int truthLevel, int truthWidth, int truthHeight,
                                  int truthOffsetX, int truthOffsetY,
                                  const unsigned char *mask, int width, int height,
                                  double band);

/* CompareWithTruth and CompareFieldWithTruth that leave out the truth's
 * nodes whose byte in `leaveOut` (one a node, row-major; null for none) is
 * not 0, counting them in the result's leftOut. Fails when every node is
 * left out. */
int CompareWithTruthLeavingOut(const MapElement *truth, int truthLevel, int truthWidth,
                               int truthHeight, int truthOffsetX, int truthOffsetY,
                               const unsigned char *leaveOut, const MapElement *map,
                               int level, int width, int height, int offsetX, int offsetY,
                               MapError *result, char *error);
int CompareFieldWithTruthLeavingOut(const MapElement *truth, int truthLevel, int truthWidth,
                                    int truthHeight, int truthOffsetX, int truthOffsetY,
                                    const unsigned char *leaveOut, const float *field,
                                    int width, int height, MapError *result, char *error);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_DEMOPAIR_H */
