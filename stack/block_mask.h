// block_mask.h -- a section's mask seen by the stack's mesh: the usable share of each cell.
#ifndef PAIRREG_STACK_BLOCK_MASK_H
#define PAIRREG_STACK_BLOCK_MASK_H

#include <vector>

#include "stack_sections.h"

// The usable share (0 .. 255) of each 2^level block of the section's
// image, row-major; empty when the section has no mask (or it cannot be
// read: the registrations read it, so it is there).
std::vector<unsigned char> BlockMask(const StackSectionFile &section, int level);

// The mesh cells (nodesX - 1 by nodesY - 1) that hold a masked pixel in
// ten: where a fold or a crack may part the section. Empty when none.
std::vector<unsigned char> LooseCells(const StackSectionFile &section, int level, int nodesX,
                                      int nodesY);

#endif  // PAIRREG_STACK_BLOCK_MASK_H
