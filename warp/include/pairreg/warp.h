/* warp.h -- resampling a moving image into the reference's frame through a map, and writing tool output whole or not at all.
 *
 * A map grid says, for points of the moving image, where they lie in the
 * reference (see map_types.h). WarpImage produces the image a user stacks
 * into an aligned volume: out(q) = image(p) for the moving point p that
 * the map sends to the reference point q, with the map bilinear between
 * its nodes (extrapolated linearly from the edge cells beyond the grid)
 * and the image bilinear between its pixel centres.
 *
 * Functions that can fail return 1 on success, or 0 after writing one
 * line (ending in a line feed) into `error`, which must hold 4096
 * characters; on failure nothing is left allocated or written.
 */
#ifndef PAIRREG_WARP_H
#define PAIRREG_WARP_H

#include <pairreg/map_types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A map grid and its header values. */
typedef struct MapGrid {
  const MapElement *nodes; /* width x height, row-major */
  int level;
  int width;
  int height;
  int offsetX;
  int offsetY;
} MapGrid;

/* Fills `out` (outWidth x outHeight bytes, the caller's) with `image`
 * (width x height) seen through `map` in the reference's frame. Reference
 * pixels that no point of the image reaches get `fill`. The map needs at
 * least 2 x 2 nodes. */
int WarpImage(const unsigned char *image, int width, int height, const MapGrid *map,
              int outWidth, int outHeight, unsigned char fill, unsigned char *out,
              char *error);

/* The inverse WarpImage samples through: for each reference pixel of an
 * outWidth x outHeight frame, the point of a width x height moving image
 * that the map sends to the pixel's centre, in full-resolution pixels
 * (pixel centres at k + 0.5). `points` (2 floats a pixel, x then y, the
 * caller's) gets NaN where no point of the image reaches. */
int InverseMapPoints(const MapGrid *map, int width, int height, int outWidth, int outHeight,
                     float *points, char *error);

/* Fills a file: writes the content into `file` and returns 1, or 0 with a
 * line in `error`. */
typedef int (*FileWriter)(const char *file, void *context, char *error);

/* Has `write` fill a temporary file in the folder of `path` (it keeps the
 * name, so the extension by which writers may choose a format), puts the
 * data on disk, renames the file into place and puts the folder on disk,
 * so that `path` is either the whole new file or untouched, even across a
 * power cut. A writer's message that names the temporary names `path`
 * instead. The temporary is the hidden ".pairreg-<pid>-XXXXXX.<name>"
 * (<pid> the writer's process), a name no user file has; it is left only
 * when the process is killed, and RemoveStaleTemporaries removes it. */
int WriteFileWhole(const char *path, FileWriter write, void *context, char *error);

/* Writes `pixels` as the image `path` (any format WriteImage writes, chosen
 * by the name) through a temporary file in the same folder renamed into
 * place, so that `path` is either the whole new image or untouched. */
int WriteImageWhole(const char *path, const unsigned char *pixels, int width, int height,
                    char *error);

/* The same for a map file, with the image names of its header. */
int WriteMapWhole(const char *path, const MapGrid *map, const char *imageName,
                  const char *referenceName, char *error);

/* Whether a file can be created at `path`: its folder exists and is
 * writable, and its name is short enough to be written through a
 * temporary. Returns 1, or 0 with the reason naming the path. Lets a tool
 * refuse before it does long work whose result it could not keep. */
int CheckOutputPath(const char *path, char *error);

/* Removes from `folder` the temporaries of whole-file writes whose process
 * no longer runs on this machine. Returns how many it removed. */
int RemoveStaleTemporaries(const char *folder);

/* The same for the temporaries of the one output `path` only. */
int RemoveStaleTemporariesOf(const char *path);

/* Whether `a` and `b` name one file: the same device and inode when both
 * exist, else the same last component in the same folder, by this same
 * rule (folders that do not exist yet compared by name, up to one that
 * does). Spelling does not matter: "x", "./x" and a link to x are x. */
int IsSameFile(const char *a, const char *b);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_WARP_H */
