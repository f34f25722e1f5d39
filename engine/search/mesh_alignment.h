// mesh_alignment.h -- the aligner entry shared by the device and host aligners: pyramids, levels, search.
#ifndef PAIRREG_ENGINE_MESH_ALIGNMENT_H
#define PAIRREG_ENGINE_MESH_ALIGNMENT_H

#include <pairreg/map_types.h>

#include "search_settings.h"
#include "similarity_evaluator.h"

namespace pairreg {

// How far and how long the search goes: the fixed search of both aligners
// is the default; pairalign's refined mode stops above the finest level
// and refines the rest itself.
struct SearchOptions {
  int finestLevel = kFinestMapLevel;  // the last map level searched (>= 6)
  // Scales the sweep count of the levels whose mesh has at least
  // `sweepFactorFromCells` cells per side; the others keep kSweepFactor.
  float sweepFactor = kSweepFactor;
  int sweepFactorFromCells = 0;
  // Reads the two aux buffers as masks of the image's size: 255 usable,
  // 0 unusable (padding, folds), values between as weights v / 255; a null
  // buffer leaves every pixel of its image usable. A masked pixel never
  // counts in a correlation, its value never reaches a coarser level, and
  // the coverage rule is taken of the usable weight.
  bool auxMasks = false;
  // The first map level searched (never above the top level): the levels
  // above it are skipped, and the search starts from the initial map
  // sampled at every node of this level. An image much longer than wide
  // sits in a square whose top cells hold almost nothing of it.
  int coarsestLevel = kMaxTopLevel;
  // Takes a pair of 2^a x 2^b pixels (a, b >= 6; the reference the image's
  // size) instead of the aligners' squares, its levels up to the shorter
  // side's: a pair far from square costs no square of its longer side.
  bool rectangles = false;

  // And a second factor from a second mesh size on (off by default).
  float fineSweepFactor = kSweepFactor;
  int fineSweepFactorFromCells = 1 << 30;

  // The sweep factor of a level whose mesh has `cells` cells along its
  // longer side.
  float SweepFactorFor(int cells) const {
    if (cells >= fineSweepFactorFromCells) return fineSweepFactor;
    return cells >= sweepFactorFromCells ? sweepFactor : kSweepFactor;
  }
};

// Registers the image with the reference, both S x S pixels with S = 2^P,
// P >= 6 (or rectangles, see SearchOptions), starting from the initial map
// (level, nodes per row, rows, offsets, grid). Builds both pyramids,
// resamples the initial map into the one-cell mesh of level P (P of the
// shorter side for a rectangle) and runs the mesh search at map levels P down
// to options.finestLevel (6 by default; never below 6, never above P),
// evaluating trial maps through `evaluator`; after each level calls
// `mapCallback` once (see ReportLevelMap) and refines the map for the next.
//
// Only reads `image`, `reference` and `initialMap`, and the two aux buffers
// only under options.auxMasks. Draws from the process-wide drand48 sequence without seeding it.
// Returns the global correlation after the last sweep of level 6, or
// -1000000 when that evaluation was invalid. Ends the process through
// Error on a wrong size ("Image size must be a power of 2 and must match
// other image size.\n"), on null images, initial map or callback, on an
// initial map with fewer than 2 x 2 nodes and when host memory runs out.
float RunMeshAlignment(int imageWidth, int imageHeight,
                       const unsigned char *image,
                       const unsigned char *imageAux, int referenceWidth,
                       int referenceHeight, const unsigned char *reference,
                       const unsigned char *referenceAux, int initialMapLevel,
                       int initialMapWidth, int initialMapHeight,
                       int initialMapOffsetX, int initialMapOffsetY,
                       const MapElement *initialMap,
                       MapUpdateCallback mapCallback, void *userData,
                       SimilarityEvaluator &evaluator,
                       const SearchOptions &options = SearchOptions());

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_MESH_ALIGNMENT_H
