/* read_one_image.c -- writes a tiny PGM by hand and reads it back through the installed picfile. */
#include <pairreg/picfile.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Takes one directory argument, writes a 3 x 2 image of six bytes there and compares what
   ReadImage returns with it. Exit status 2 means the setup failed, 1 that the read failed or
   differed, 0 that it matched. */
int main(int argc, char **argv) {
  char path[4096], error[4096];
  unsigned char *image = NULL;
  int width = 0, height = 0;
  static const unsigned char pixels[6] = {0, 1, 2, 253, 254, 255};
  FILE *out;

  if (argc != 2) return 2;
  snprintf(path, sizeof path, "%s/tiny.pgm", argv[1]);
  out = fopen(path, "wb");
  if (out == NULL) return 2;
  fprintf(out, "P5\n3 2\n255\n");
  fwrite(pixels, 1, sizeof pixels, out);
  fclose(out);

  if (!ReadImage(path, &image, &width, &height, -1, -1, -1, -1, error)) {
    fprintf(stderr, "ReadImage failed: %s", error);
    return 1;
  }
  /* The sizes are tested first, so memcmp runs only on a 3 x 2 image. */
  if (width != 3 || height != 2 || memcmp(image, pixels, sizeof pixels) != 0) {
    fprintf(stderr, "ReadImage returned the wrong image (%d x %d)\n", width, height);
    free(image);
    return 1;
  }
  free(image);
  printf("read %d x %d through the installed package\n", width, height);
  return 0;
}
