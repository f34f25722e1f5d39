// stack_options.h -- what a stack run was asked to do: the list, the output folder, the neighbours, the engine and the renders (with their voxel size and depth).
#ifndef PAIRREG_STACK_OPTIONS_H
#define PAIRREG_STACK_OPTIONS_H

#include <pairreg/voxel_size.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_call.h"
#include "stack_list.h"

struct StackOptions {
  std::string list, outdir;  // SECTIONS OUTDIR
  EngineOptions engine;      // --search, --engine, --threads, --scale, --range, as pairalign
  int neighbours = 2;        // each section is matched to the next k
  bool force = false;        // register pairs whose map already exists again
  std::string initialDir;    // user's initial maps <a>--<b>.map, "" when none
  std::string renderDir;     // one TIFF per section in the stack frame, "" when none
  std::string volumePath;    // the whole volume: a BigTIFF, or OME-Zarr for .zarr; "" when none
  int renderScale = 0;       // renders at 1 / 2^renderScale
  pairreg::VoxelSize voxel;  // of a full-resolution section's pixels, told in the renders
  int depth = 0;             // bits of the renders: 8, 16, or 0 for the sections' own
  // Each deeper section stretched on its own rather than the whole stack
  // by one mapping (stack_gray.h), when no --range is given.
  bool normaliseSection = false;
  // Asked before each pair when set: true ends the run there, unsolved,
  // as a stop signal does (for a caller that has no signal handler).
  std::function<bool()> shouldStop;
  // The sections themselves when the caller holds them rather than files a
  // list names (`list` is then unused): in z order as a list would give
  // them, each present one's name (its maps' stem) in `image` and its
  // samples, and its mask's, in imagePath and maskPath, which messages show.
  std::vector<StackListEntry> sections;
  // Told after each pair registered in this run: how many of the pairs
  // have their outcome, those kept from an earlier run among them, of all.
  std::function<void(int done, int total)> pairDone;
};

#endif  // PAIRREG_STACK_OPTIONS_H
