/* map_types.h -- the map node and the map update callback shared by pairreg's libraries.
 *
 * A map grid is a row-major array of width x height MapElement (top row
 * first) with a level m and offsets (ox, oy): node (i, j) stands at the
 * full-resolution position ((i + ox) * 2^m, (j + oy) * 2^m) of the moving
 * image, and its x, y are the reference position it maps to, in units of
 * 2^m pixels. The identity map holds (i + ox, j + oy) at node (i, j).
 */
#ifndef PAIRREG_MAP_TYPES_H
#define PAIRREG_MAP_TYPES_H

#ifdef __cplusplus
extern "C" {
#endif

/* One map node: three single-precision floats, 12 bytes, no padding. */
typedef struct MapElement {
  float x;
  float y;
  float c; /* confidence; the engines ignore it and hand out 1.0 */
} MapElement;

/* Receives the refined map of one level. The array belongs to the caller of
 * the callback and is freed when the callback returns: copy what you keep. */
typedef void (*MapUpdateCallback)(void *userData, MapElement *map, int level,
                                  int width, int height, int offsetX,
                                  int offsetY);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_MAP_TYPES_H */
