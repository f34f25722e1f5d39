/* hostalign.h -- CPUAlign: elastic registration of an image pair on the host's cores.
 *
 * CPUAlign takes the sixteen arguments of pairreg's aligner entry and runs
 * the mesh search over image pyramids with a multi-threaded host evaluator
 * of the similarity sums. Both images must be S x S pixels with S a power
 * of two and at least 64; other sizes end the process with a message on
 * standard error and an abort.
 *
 * The caller's images and initial map are only read. The callback is
 * called on the calling thread once per map level, from the top level down
 * to level 6, with a fresh array of (S >> L) + 1 squared nodes (c = 1.0,
 * offsets 0, 0) that is freed when the callback returns.
 *
 * Random proposals come from the process-wide drand48 sequence, which the
 * call never seeds: the same inputs and drand48 state give the same maps.
 *
 * Returns the global correlation after the last sweep of level 6, or
 * -1000000 when that last evaluation was invalid.
 */
#ifndef PAIRREG_HOSTALIGN_H
#define PAIRREG_HOSTALIGN_H

#include <pairreg/map_types.h>

#ifdef __cplusplus
extern "C" {
#endif

float CPUAlign(int imageWidth, int imageHeight, const unsigned char *image,
               const unsigned char *imageAux, int referenceWidth,
               int referenceHeight, const unsigned char *reference,
               const unsigned char *referenceAux, int initialMapLevel,
               int initialMapWidth, int initialMapHeight,
               int initialMapOffsetX, int initialMapOffsetY,
               const MapElement *initialMap, MapUpdateCallback mapCallback,
               void *userData);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_HOSTALIGN_H */
