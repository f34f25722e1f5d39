/* refine.h -- RefinedAlign: pairalign's default search, the fixed mesh search finished by a deterministic refinement.
 *
 * RefinedAlign takes the sixteen arguments of the aligner entry. It runs
 * the randomised mesh search of CPUAlign (half its sweeps on meshes of 2
 * cells a side and more, a quarter from 16 cells; a pair of 1024 pixels
 * and more halves its one-cell top level too) down to map level 7 (level 8
 * for pairs of 1024 pixels and more) and hands its map to level 6. Then it
 * moves the level-6 nodes by a damped Gauss-Newton descent, first on the
 * pair at a quarter of the resolution (pairs of 256 pixels and more), then
 * at half, then at full resolution, on the squared
 * difference between the moving image and the reference seen through the
 * mesh (after a fitted gain and offset, both images lightly smoothed,
 * exact bilinear sampling of the reference), against a penalty on the
 * mesh's bending. Between its nodes the refined map is the Catmull-Rom
 * spline through them, so a smooth deformation is fitted at the nodes
 * without bias from its curvature. Pairs of 64 pixels, which have no level
 * 7, are searched at level 6 and then refined.
 *
 * The callback sees levels P to 7 as the search hands them over, then the
 * refined map as level 6 (the nodes) and as level 5 (the spline sampled
 * every 32 pixels, for readers that interpolate bilinearly). Same inputs
 * and drand48 state give the same maps, whatever the number of threads.
 * The two aux buffers, when not null, are masks of their images (255
 * usable, 0 unusable): masked pixels count neither in the search nor in
 * the refinement, and the bending that reaches into a masked cell is
 * weakened where the tissue on its two sides parted. Sizes and failures
 * are those of CPUAlign. The refinement stays within
 * half a cell of the search's map. Of the refined map, the search's and
 * the initial map, the one that correlates best with the unsmoothed pair
 * is handed over (in the same two levels); the refined map only when
 * neither other correlates better and, on a 64-pixel pair, when it
 * correlates at least 0.6. The search's map is handed over when the
 * search found no valid correlation, which is then returned (-1000000). On a 64-pixel pair whose search
 * correlates below 0.3, which a search of unrelated sections reaches nine
 * times in ten, the initial map is handed over instead (in the same two
 * levels), unrefined.
 * Otherwise returns the correlation of the two images through the map
 * handed over.
 */
#ifndef PAIRREG_REFINE_H
#define PAIRREG_REFINE_H

#include <pairreg/map_types.h>

#ifdef __cplusplus
extern "C" {
#endif

float RefinedAlign(int imageWidth, int imageHeight, const unsigned char *image,
                   const unsigned char *imageAux, int referenceWidth,
                   int referenceHeight, const unsigned char *reference,
                   const unsigned char *referenceAux, int initialMapLevel,
                   int initialMapWidth, int initialMapHeight,
                   int initialMapOffsetX, int initialMapOffsetY,
                   const MapElement *initialMap, MapUpdateCallback mapCallback,
                   void *userData);

/* How a tool registers a pair on the host: the refined search (1) or the
 * exact one (0), on `threads` threads (0: one per hardware thread). The
 * maps do not depend on the number of threads. */
typedef struct AlignChoice {
  int refined;
  int threads;
  /* Null, or asked with `stopContext` between the refinement's passes: a
   * nonzero answer ends the registration early, its map unfinished, for a
   * caller that gives it up (a program being interrupted). */
  int (*shouldStop)(void *stopContext);
  void *stopContext;
} AlignChoice;

/* RefinedAlign or CPUAlign, as `choice` says, with its threads. Where
 * those end the process for want of host memory, this throws
 * std::bad_alloc to a C++ caller instead, having freed what it held, so
 * that a tool can fail the one pair and go on. */
float AlignPair(const AlignChoice *choice, int imageWidth, int imageHeight,
                const unsigned char *image, const unsigned char *imageAux, int referenceWidth,
                int referenceHeight, const unsigned char *reference,
                const unsigned char *referenceAux, int initialMapLevel, int initialMapWidth,
                int initialMapHeight, int initialMapOffsetX, int initialMapOffsetY,
                const MapElement *initialMap, MapUpdateCallback mapCallback, void *userData);

/* One section as the tools hand it over: any width and height from 64 to
 * 65536 pixels, and an optional mask of the same size (255 usable, 0
 * unusable, values between weigh a pixel in part; null: every pixel
 * usable). */
typedef struct SectionImage {
  int width;
  int height;
  const unsigned char *pixels; /* width x height, row-major */
  const unsigned char *mask;   /* null, or width x height */
} SectionImage;

/* AlignPair for sections of any size and with masks. The refined search
 * places both images at the origin of their canvas (SectionCanvasSize)
 * and marks the padding unusable, so a padded or masked
 * pixel never counts in a correlation; every map the callback sees is in
 * the moving image's own pixel frame, its nodes covering the image and no
 * more (SectionMapNodes of its width by SectionMapNodes of its height). Two
 * equal power-of-two squares without masks give AlignPair's maps bit for
 * bit. The exact search takes only those and no masks; the caller checks
 * sizes (64 to 65536) before. */
float AlignSectionPair(const AlignChoice *choice, const SectionImage *image,
                       const SectionImage *reference, int initialMapLevel, int initialMapWidth,
                       int initialMapHeight, int initialMapOffsetX, int initialMapOffsetY,
                       const MapElement *initialMap, MapUpdateCallback mapCallback,
                       void *userData);

/* Which map the refined search hands over as its levels 6 and 5 (see
 * RefinedAlign): its refinement, the search's map the refinement started
 * from, or the initial map. */
typedef enum KeptMap { KEPT_REFINED_MAP, KEPT_SEARCHED_MAP, KEPT_INITIAL_MAP } KeptMap;

/* AlignSectionPair that also stores in *kept (when not null) which map the
 * refined search hands over, before it hands over level 6; the exact search
 * leaves *kept as it was. */
float AlignSectionPairReporting(const AlignChoice *choice, const SectionImage *image,
                                const SectionImage *reference, int initialMapLevel,
                                int initialMapWidth, int initialMapHeight, int initialMapOffsetX,
                                int initialMapOffsetY, const MapElement *initialMap,
                                MapUpdateCallback mapCallback, void *userData, KeptMap *kept);

/* The nodes a map grid of `level` needs along a side of `pixels` pixels:
 * ceil(pixels / 2^level) + 1, so that it covers the far edge too. */
int SectionMapNodes(int pixels, int level);

/* The canvas AlignSectionPair's refined search works on, stored in *width
 * and *height: the smallest power-of-two square, at least 64 a side, that
 * holds both images; but where that square is at least four times the
 * smallest power-of-two rectangle that holds them (sides of at least 64),
 * that rectangle, so that a pair far from square costs memory in
 * proportion to its pixels. A pair whose sides differ by less than a
 * factor of two always works on its square. */
void SectionCanvasSize(const SectionImage *image, const SectionImage *reference, int *width,
                       int *height);

/* The sweeps AlignSectionPair's refined search runs at map level `level`
 * of this pair (0 for the levels it refines instead of searching). */
int SectionSearchSweeps(const SectionImage *image, const SectionImage *reference, int level);

/* A map found on images read at 1 / 2^scale (offsets 0, 0), restated for
 * the full-resolution image of fullWidth x fullHeight pixels: a grid of the
 * same level, its spacing now in full-resolution pixels, with
 * SectionMapNodes(fullWidth, level) x SectionMapNodes(fullHeight, level) nodes,
 * each where the Catmull-Rom spline through the found map's nodes puts
 * that point. So a map made at any scale has the layout of a map made at
 * full resolution. Stores the node counts and returns a malloc block (null
 * when out of memory) that the caller frees. */
MapElement *FullResolutionMap(const MapElement *map, int level, int width, int height,
                              int scale, int fullWidth, int fullHeight, int *fullNodesX,
                              int *fullNodesY);

/* Seeds the process-wide drand48 sequence from a pair's names (their last
 * path components), so that a pair gets the same random sequence, and so
 * the same map, wherever and in whatever company it is registered. */
void SeedPairRandom(const char *imageName, const char *referenceName);

/* The 48-bit drand48 state SeedPairRandom sets for a pair's names. */
unsigned long long PairRandomSeed(const char *imageName, const char *referenceName);

/* Sets the drand48 state to the low 48 bits of `seed`, as SeedPairRandom
 * does with a pair's seed. */
void SeedRandom48(unsigned long long seed);

/* The sweeps RefinedAlign's search runs at map level `level` of a pair of
 * `size` pixels (0 for the levels it refines instead of searching); for
 * AlignSectionPair, `size` is the longer side of SectionCanvasSize. */
int RefinedSearchSweeps(int size, int level);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_REFINE_H */
