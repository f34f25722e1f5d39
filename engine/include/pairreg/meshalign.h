/* meshalign.h -- GPUAlign: elastic registration of an image pair with the similarity sums on the device.
 *
 * GPUAlign takes the sixteen arguments of pairreg's aligner entry and runs
 * the mesh search over image pyramids, evaluating every trial map with the
 * device kernel through the device runtime (a GPU, or the host emulation
 * of one). Both images must be S x S pixels with S a power of two and at
 * least 64. The caller's images and initial map are only read; the
 * callback is called on the calling thread once per map level, from the
 * top level down to level 6, with a fresh array of (S >> L) + 1 squared
 * nodes (c = 1.0, offsets 0, 0) that is freed when the callback returns.
 * Random proposals come from the process-wide drand48 sequence, never
 * seeded here: the same inputs and drand48 state give the same maps as
 * CPUAlign, bit for bit. Each call ends with a reset of the device.
 *
 * Every failure ends the process: a device failure with
 * "CUDA error at meshalign:<line>: <reason>" on standard output and exit
 * status 255, or with the engine's message on standard error and an abort.
 *
 * Returns the global correlation after the last sweep of level 6, or
 * -1000000 when that last evaluation was invalid.
 */
#ifndef PAIRREG_MESHALIGN_H
#define PAIRREG_MESHALIGN_H

#include <pairreg/map_types.h>

#ifdef __cplusplus
extern "C" {
#endif

float GPUAlign(int imageWidth, int imageHeight, const unsigned char *image,
               const unsigned char *imageAux, int referenceWidth,
               int referenceHeight, const unsigned char *reference,
               const unsigned char *referenceAux, int initialMapLevel,
               int initialMapWidth, int initialMapHeight,
               int initialMapOffsetX, int initialMapOffsetY,
               const MapElement *initialMap, MapUpdateCallback mapCallback,
               void *userData);

/* Chooses the device once, before any other device work: with two or more
 * devices the one with the most multiprocessors (the lowest index on a
 * tie) becomes current; with fewer the runtime's default stays. */
void GPUInit(void);

/* Print the printf-style message to standard error as it stands, flush it
 * and abort. CError adds "cudaError = <reason>\n" with the runtime's last
 * error (which it clears). */
void Error(const char *format, ...) __attribute__((format(printf, 1, 2), noreturn));
void CError(char *format, ...) __attribute__((format(printf, 1, 2), noreturn));

/* Seconds since the Unix epoch, with microsecond resolution. */
double GetCurrentTime(void);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_MESHALIGN_H */
