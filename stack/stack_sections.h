// stack_sections.h -- a stack's sections as listed, each present one's image checked and sized before any work.
#ifndef PAIRREG_STACK_SECTIONS_H
#define PAIRREG_STACK_SECTIONS_H

#include <string>
#include <vector>

#include "stack_list.h"
#include "stack_options.h"

struct StackSectionFile {
  StackListEntry entry;  // z, missing, names and paths
  std::string stem;      // its maps are maps/<stem>.map
  int width = 0, height = 0;  // the image file's size
  int bits = 8;               // its bits per sample, 8 or 16
};

// Reads the list and the size of every present section's image. Returns
// "" or one line: the list's refusal, an image that cannot be read or is
// of a size no pair registration takes, or two sections whose maps would
// share a name.
std::string LoadStackSections(const std::string &listPath, std::vector<StackSectionFile> *sections);

// The sections of a run: the caller's own (StackOptions::sections), checked
// as a list's are and named by themselves, when it gives them; else those
// of its list.
std::string LoadRunSections(const StackOptions &options, std::vector<StackSectionFile> *sections);

// A side of an image read at 1 / 2^scale: a partial block of pixels
// still makes a pixel.
int ReducedSide(int side, int scale);

// "" when every present section, read at 1 / 2^scale as its pairs are
// registered, keeps sides of at least kMinSectionSide; else one line
// naming the first section that would not.
std::string CheckSectionScale(const std::vector<StackSectionFile> &sections, int scale);

// Which sections are present, and each one's size (0 for a lost one), by z.
struct SectionLayout {
  std::vector<bool> present;
  std::vector<int> widths, heights;
};
SectionLayout LayoutOf(const std::vector<StackSectionFile> &sections);

#endif  // PAIRREG_STACK_SECTIONS_H
