/* picfile.h -- reading and writing grayscale images, one-bit bitmaps and map files.
 *
 * Every function returns 1 on success, or 0 on failure after writing one
 * NUL-terminated line, ending in a line feed, into the caller's `error`
 * buffer. A buffer of 4096 bytes always holds the line: a quoted file name
 * that would not fit is shortened. On success `error` is left untouched and
 * the outputs are valid; on failure nothing is left allocated or open and
 * the outputs must not be used. The library never prints and never exits.
 *
 * Blocks handed out by a reader come from malloc and belong to the caller,
 * who releases them with free.
 *
 * Images: width x height unsigned bytes, row-major, top row first, no row
 * padding. Bitmaps: height rows of (width + 7) / 8 bytes, the most
 * significant bit of a byte is its leftmost pixel, a set bit is a set pixel.
 *
 * Regions: xmin, xmax, ymin, ymax are inclusive pixel bounds. A negative
 * lower bound means from the first column or row, a negative upper bound
 * means to the last one; -1 for all four asks for the whole picture, which
 * is then returned without a copy. The region is clipped at the left and
 * top and padded with zero pixels past the right and bottom edges.
 *
 * Names: ReadImage and ReadImageSize choose the format by the end of the
 * name (.tif/.tiff in any case, .pgm in exact case, .jpeg in any case, .jpg
 * in any case for ReadImage but in exact case for ReadImageSize); any other
 * name is a basename, completed with the first existing of .tif .tiff .TIF
 * .TIFF .pgm .PGM .jpg .jpeg .JPG .JPEG, probing from the extension of the
 * last successful search. Bitmaps do the same with .pbm and .pbm.gz.
 *
 * Sizes: a width or height below 0, or a picture whose byte count does not
 * fit an int, is refused before anything is allocated. Empty pictures (a
 * width or height of 0) and maps of zero nodes are read and written as PGM,
 * PBM and map files; their block may still be freed. libtiff reads no empty
 * TIFF back (and may refuse to write one). A region whose resolved bounds
 * are empty (x1 < x0 or y1 < y0) is refused.
 *
 * The library is not reentrant: use it from one thread at a time.
 */
#ifndef PAIRREG_PICFILE_H
#define PAIRREG_PICFILE_H

#include <stdio.h>
#include <zlib.h>

#include <pairreg/map_types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Index (0..9) of the image extension of the last successful basename search. */
extern int extension;
/* Index (0..1) of the bitmap extension of the last successful basename search. */
extern int bitmapExtension;

/* Images: format chosen by name, or found by basename. */
int ReadImageSize(const char *filename, int *width, int *height, char *error);
int ReadImage(const char *filename, unsigned char **image, int *width,
              int *height, int xmin, int xmax, int ymin, int ymax,
              char *error);

/* Binary PGM (P5). The maximum gray value is read and ignored. */
int ReadPgmImageSize(const char *filename, int *width, int *height,
                     char *error);
int ReadPgmImage(const char *filename, unsigned char **image, int *width,
                 int *height, char *error);

/* Parses a P4, P5 or P6 header from the start of `fp`; `maxval` is not
 * written for P4. The data begin right after the one character that ends
 * the last number. Returns 1 or 0 and writes no message. */
int ReadHeader(FILE *fp, char *kind, int *width, int *height, int *maxval);

/* 8-bit single-sample TIFF; any photometric other than min-is-black is
 * returned inverted. */
int ReadTiffImageSize(const char *filename, int *width, int *height,
                      char *error);
int ReadTiffImage(const char *filename, unsigned char **image, int *width,
                  int *height, char *error);

/* libtiff's handle (tiffio.h), for readers that open TIFF files themselves. */
struct tiff;
/* The most bytes the image data of the open TIFF `tiff` can decode to: the
 * byte counts of its strips or tiles, at most the file's length, times the
 * largest expansion of its compression (none, PackBits, deflate or LZW);
 * 0 when libtiff cannot decode its compression; -1 when its compression
 * sets no such bound (then ReadTiffImage allocates as rows decode). A reader compares it with
 * what the header declares before it allocates anything. */
long long TiffDecodedBytesBound(struct tiff *tiff);

/* JPEG, colour delivered as its luminance. A file libjpeg cannot decode,
 * or one that ends early, fails with libjpeg's own message. Damage that
 * libjpeg only warns about and decodes around (a stray marker inside the
 * data) is not reported. Nothing is printed. */
int ReadJpgImageSize(const char *filename, int *width, int *height,
                     char *error);
int ReadJpgImage(const char *filename, unsigned char **image, int *width,
                 int *height, char *error);

/* Writes a TIFF (name ends in .tif or .tiff, any case; compression 0 none,
 * 1 deflate with horizontal differencing, any other value refused after the
 * file was created) or a binary PGM (name ends in .pgm, exact case;
 * compression not consulted). No extension is appended. */
int WriteImage(const char *filename, const unsigned char *image, int width,
               int height, int compression, char *error);

/* Bitmaps: format chosen by name (.pbm, .pbm.gz, any case), or found by basename. */
int ReadBitmapSize(const char *filename, int *width, int *height,
                   char *error);
int ReadBitmap(const char *filename, unsigned char **bitmap, int *width,
               int *height, int xmin, int xmax, int ymin, int ymax,
               char *error);
int ReadPbmBitmapSize(const char *filename, int *width, int *height,
                      char *error);
int ReadPbmgzBitmapSize(const char *filename, int *width, int *height,
                        char *error);
int ReadPbmBitmap(const char *filename, unsigned char **bitmap, int *width,
                  int *height, char *error);
int ReadPbmgzBitmap(const char *filename, unsigned char **bitmap, int *width,
                    int *height, char *error);

/* ReadHeader over a gzip stream. Returns 1 or 0 and writes no message. */
int ReadGZHeader(gzFile fp, char *kind, int *width, int *height,
                 int *maxval);

/* Writes a PBM, or a gzip PBM when the name ends in .pbm.gz (any case). A
 * name whose last path component has no '.' gets ".pbm" appended.
 * `compression` is not consulted. A full disk is reported, not hidden. */
int WriteBitmap(const char *filename, const unsigned char *bitmap, int width,
                int height, int compression, char *error);

/* Map files: "M1\n", level, width height, offsetX offsetY, the two image
 * names, then width x height MapElement records (little-endian floats).
 * ReadMap copies the names into imgName and refName when they are not
 * null; each must hold 4096 characters. */
int ReadMap(const char *filename, MapElement **map, int *level, int *width,
            int *height, int *offsetX, int *offsetY, char *imgName,
            char *refName, char *error);
/* `compression` must be 0. The names must be 1 to 4095 characters without
 * white space, so that the file can be read back; otherwise no file is
 * touched. */
int WriteMap(const char *filename, const MapElement *map, int level,
             int width, int height, int offsetX, int offsetY,
             const char *imgName, const char *refName, int compression,
             char *error);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_PICFILE_H */
