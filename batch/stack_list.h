// stack_list.h -- a stack's sections in z order, as its list names them: images, lost sections and masks, placed against the list's folder.
#ifndef PAIRREG_BATCH_STACK_LIST_H
#define PAIRREG_BATCH_STACK_LIST_H

#include <pairreg/sample_source.h>

#include <string>
#include <vector>

struct StackListEntry {
  int z = 0;             // place in the stack, lost sections counted
  bool missing = false;  // the word "missing": a lost section keeps its place
  std::string image, mask;          // as written in the list ("" when none)
  // The files to read, or the caller's samples (StackOptions::sections).
  pairreg::ImageInput imagePath, maskPath;
  int line = 0;                     // where the list names it
};

// Reads the list at `listPath`: one section a line, in z order, an image
// name and optionally its mask's; blank lines and everything from a "#"
// on are ignored; "missing" alone is a lost section. Names are relative to
// the list's folder unless absolute; a UTF-8 byte-order mark before the
// first line is passed over. Returns false with one line in
// `error` when the list cannot be read, a line holds more than two names,
// "missing" has a mask, or fewer than two sections are present.
bool LoadStackList(const std::string &listPath, std::vector<StackListEntry> *sections,
                   std::string *error);

// "section list <path>, line <n>: <problem> (first column (image): <image>;
// second column (mask): <mask>; ...)": a file of `entry` that cannot be
// used, with its line and which column names what.
std::string AtListLine(const std::string &listPath, const StackListEntry &entry,
                       const std::string &problem);

#endif  // PAIRREG_BATCH_STACK_LIST_H
