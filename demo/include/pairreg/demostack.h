/* demostack.h -- synthetic stacks of serial sections with their true positions, and how far a stack's maps lie from them.
 *
 * A demo stack is N consecutive sections, z = 0 .. N-1, cut from one 3-D
 * specimen. The specimen's cells are 3-D bodies whose outlines drift, turn
 * and swell or shrink gradually along z, its vesicles are small spheres
 * seen in a few sections, and its texture at the two coarser scales is 3-D
 * value noise; the finest grain is drawn anew in every section. A section
 * shows the specimen's plane at its z through its own smooth deformation
 * (as a demo pair's), then a coarse rotation about the image's centre and
 * a coarse shift, with noise of sigma 15 and a contrast and brightness of
 * its own, as the demo pairs that imitate consecutive sections.
 *
 * The specimen's frame is the undeformed, unshifted section plane: pixel
 * (x, y) of that plane is where the image of an undistorted section would
 * show it. A section's truth is a map file grid of level 5 over its image
 * (ceil(S / 32) + 1 nodes a side, offsets 0): node (i, j), at the image's
 * position (32 i, 32 j), holds the specimen position it shows, divided by
 * 32 -- the layout the stack aligner writes for the stack frame.
 *
 * A specimen folder of registered slices (real sections, say) may stand
 * in for the synthetic specimen: section z then shows the folder's z-th
 * image (in natural order of the names) through the same deformation,
 * rotation and shift, sampled bilinearly, and the slice's mean gray where
 * it shows a position beyond the slice. The specimen's frame is the
 * slice's own pixel grid: section images are S x S, so an undistorted
 * section is the slice's top-left S x S pixels exactly. Real sections
 * carry their own noise and contrast, so none is added.
 *
 * Everything comes from the seed: each section from streams of its own,
 * so that a missing, folded or noise section leaves the others as they
 * are. No process-wide random sequence is touched. Making a section needs
 * the specimen's list of bodies and about one section's pixels.
 *
 * Functions that can fail return 1 on success, or 0 after writing one line
 * into `error`, which must hold 4096 characters.
 */
#ifndef PAIRREG_DEMOSTACK_H
#define PAIRREG_DEMOSTACK_H

#include <pairreg/demopair.h>
#include <pairreg/map_types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DemoStackOptions {
  int sections;           /* N, 1 to 100000 */
  int size;               /* S: every image is S x S pixels, 64 to 32768 */
  unsigned long seed;
  /* A section's coarse shift is a vector no longer than this, pixels (0 to
   * S / 4); two sections' shifts differ by up to twice it. */
  double maxOffset;
  /* A section's coarse rotation is within this of 0, degrees (0 to 30). */
  double maxRotation;
  /* The largest displacement of a section's smooth deformation, pixels (0 to 64). */
  double maxDisplacement;
  const int *missing;     /* z of the lost sections; may be null */
  int missingCount;
  int fold;               /* z of the section with a fold, or -1 */
  int noiseSection;       /* z of the section of pure noise, or -1 */
  /* A folder of at least N registered slices of one size, at least S a
   * side, to show in place of the synthetic specimen; null for that. */
  const char *specimenFolder;
} DemoStackOptions;

/* N sections of S pixels from `seed`: shifts up to S / 10, rotations up to
 * 2 degrees, deformations up to DEMO_PAIR_MAX_DISPLACEMENT, nothing lost,
 * folded or noise. */
void DemoStackDefaults(int sections, int size, unsigned long seed, DemoStackOptions *options);

typedef enum DemoSectionKind {
  DEMO_SECTION_TISSUE = 0,  /* the specimen, with a truth */
  DEMO_SECTION_MISSING = 1, /* lost: no image and no truth */
  DEMO_SECTION_NOISE = 2    /* pure noise: an image but no truth */
} DemoSectionKind;

typedef struct DemoSection {
  int z;
  DemoSectionKind kind;
  int size;                /* S */
  unsigned char *image;    /* S x S bytes, row-major; null when missing */
  unsigned char *mask;     /* S x S bytes, 255 usable, 0 unusable; the fold's section only */
  int truthLevel;          /* 5 */
  int truthWidth, truthHeight;
  MapElement *truth;       /* the section's truth, c = 1; tissue only */
  double offsetX, offsetY; /* its coarse shift, pixels */
  double rotation;         /* its coarse rotation, degrees; positive turns the x axis toward y */
} DemoSection;

/* The specimen: the options and the list of its 3-D bodies. */
typedef struct DemoSpecimen DemoSpecimen;

/* Draws the specimen for `options`, or lists and checks its folder's
 * slices, refusing options out of range. */
int MakeDemoSpecimen(const DemoStackOptions *options, DemoSpecimen **specimen, char *error);
void FreeDemoSpecimen(DemoSpecimen *specimen);

/* Makes section `z` (0 to N - 1) of the specimen into `section`, with
 * blocks from malloc that FreeDemoSection releases; on failure nothing is
 * left allocated. */
int MakeDemoSection(const DemoSpecimen *specimen, int z, DemoSection *section, char *error);
void FreeDemoSection(DemoSection *section);

/* Writes the stack into the existing folder `folder`, one section at a
 * time: section-NNNN.pgm (NNNN the z, four digits or more), the fold's mask
 * masks/section-NNNN.pbm (black unusable), each tissue section's truth
 * truth/section-NNNN.map, and sections.lst: one line a section in z
 * order, the image's name, or `missing` for a lost section, and the mask's
 * name as a second column where there is one. The noise section has no
 * truth file. */
int WriteDemoStack(const DemoStackOptions *options, const char *folder, char *error);

typedef enum StackSectionStatus {
  STACK_SECTION_MEASURED = 0,
  STACK_SECTION_MISSING = 1,  /* `missing` in the list */
  STACK_SECTION_NO_TRUTH = 2, /* no truth file: the noise section */
  STACK_SECTION_NO_MAP = 3    /* the stack's output has no map for it */
} StackSectionStatus;

typedef struct StackSectionError {
  int z;
  char name[256];            /* the image's name without its extension */
  StackSectionStatus status;
  MapError error;            /* after the shared map; measured sections only */
  double meanX, meanY;       /* the mean error vector after it, pixels */
  /* The adjacent misalignment against the previous measured section (its
   * z, or -1 for the first): where both show the same specimen position,
   * the distance between the two positions the stack gives it, after the
   * shared map -- the difference of the two sections' errors there. Taken
   * at every measured node of either section that the other shows within
   * a cell of measured nodes; nodes 0 when there is none. */
  int adjacentTo;
  MapError adjacent;
} StackSectionError;

typedef struct StackError {
  int sectionCount;
  StackSectionError *sections; /* one a listed section, in z order */
  int measured;                /* sections measured */
  MapError whole;              /* over every node of every measured section */
  /* The shared affine map A from stack-frame positions to specimen
   * positions, pixels: specimen x = a[0] x + a[1] y + a[2], y = a[3] x +
   * a[4] y + a[5]. */
  double affine[6];
  /* The stack frame against the specimen (A's inverse): its largest and
   * smallest scale, how far it turns a right angle at worst, degrees, and
   * its rotation, degrees; mirrored is 1 when it flips the plane. */
  double scaleLargest, scaleSmallest, shearDegrees, rotationDegrees;
  int mirrored;
  /* Beyond A, the shared map bends smoothly: B, a polynomial field over
   * the frame fitted to what A leaves. Its RMS and largest length over the
   * measured nodes, pixels: how far the shared map is from affine. */
  double bendRms, bendLargest;
  /* The distance between the first and the last measured section's mean
   * error vectors, and the largest distance of any measured section's
   * mean from the first's, pixels. */
  double driftFirstLast, driftLargest;
  /* The adjacent misalignment over every pair of consecutive measured
   * sections, the pairs with a common position, and the z of the later
   * section of the pair with the largest RMS (-1 when none). */
  MapError adjacent;
  int adjacentPairs;
  int adjacentWorst;
} StackError;

/* Reads FOLDER/sections.lst, each section's truth FOLDER/truth/<name>.map
 * and the stack's map OUTDIR/maps/<name>.map, fits the affine map A by
 * least squares over every truth node of every section that has both (the
 * map taken at the node's position), then the smooth field B over what A
 * leaves, and measures each section's nodes after the shared map A + B:
 * any deformation all sections share is one the stack cannot see. Only
 * nodes whose specimen position the nearest sections with a truth on
 * either side show too, and that lie 16 pixels or more from any pixel
 * the section's mask (the list's second column) marks unusable, are
 * fitted and measured (the others no stack can align), and none whose
 * truth node has c 0; each section's error.leftOut counts the rest. Fails on a folder without a list, a list without a truth, or
 * no section with both. FreeStackError releases the result. */
int MeasureStackError(const char *folder, const char *outdir, StackError *result, char *error);

/* MeasureStackError for a stack run on distorted copies of real slices
 * (FOLDER made from a specimen folder), against the stack aligner's run on
 * the undistorted slices: `against` is that run's output folder, its maps
 * against/maps/<name>.map named by its stack.tsv, whose row z is the slice
 * of FOLDER's section z. Section z's truth T (distorted pixel -> slice
 * pixel) composed with the undistorted run's map U (slice pixel -> its
 * frame, bilinear between nodes) says where the undistorted run puts each
 * node; those are the truths measured against, in the undistorted run's
 * frame. Nodes whose slice position lies beyond the slice or within a cell
 * of its edge are left out. */
int MeasureStackErrorAgainst(const char *folder, const char *outdir, const char *against, StackError *result,
                             char *error);
void FreeStackError(StackError *result);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_DEMOSTACK_H */
