// block_mask.cpp -- the mask reduced to the mesh's cells while it is read.
#include "block_mask.h"

#include <pairreg/anyimage.h>

#include <algorithm>

namespace {

// Turns a section's mask into a per-cell flag for the mesh: BlockMask reads it reduced to 2^level
// blocks, and LooseCells compares each block's share with this limit. 229 of 255 is loose, 230 is
// not.
constexpr unsigned char kFirmShare = 230;  // of 255: a cell less usable than this is loose

}  // namespace

std::vector<unsigned char> BlockMask(const StackSectionFile &section, int level) {
  std::vector<unsigned char> mask;
  // A non-empty result from the reader means failure; the mask is then cleared, so callers see the
  // same as for no mask.
  if (!section.entry.maskPath.empty() &&
      !pairreg::ReadSectionMask(section.entry.maskPath, section.entry.image, section.width,
                                section.height, level, &mask)
           .empty())
    mask.clear();
  return mask;
}

std::vector<unsigned char> LooseCells(const StackSectionFile &section, int level, int nodesX,
                                      int nodesY) {
  const std::vector<unsigned char> mask = BlockMask(section, level);
  if (mask.empty()) return {};
  // Rounds up so that a partial block counts: width 1001 at level 3 gives 1008 >> 3 = 126 columns.
  const int columns = (section.width + (1 << level) - 1) >> level;
  const int rows = (section.height + (1 << level) - 1) >> level;
  std::vector<unsigned char> loose(static_cast<std::size_t>(nodesX - 1) * (nodesY - 1), 0);
  bool any = false;
  for (int j = 0; j + 1 < nodesY; ++j)
    for (int i = 0; i + 1 < nodesX; ++i) {
      // Cells beyond the last mask block take the value of the edge block.
      const int bx = std::min(i, columns - 1), by = std::min(j, rows - 1);
      const bool isLoose = mask[static_cast<std::size_t>(by) * columns + bx] < kFirmShare;
      loose[static_cast<std::size_t>(j) * (nodesX - 1) + i] = isLoose;
      any |= isLoose;
    }
  if (!any) loose.clear();
  return loose;
}
