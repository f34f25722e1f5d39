// section_list.h -- reads a stack's sections.lst: the sections in z order, lost ones included.
#ifndef PAIRREG_DEMOPAIR_SECTION_LIST_H
#define PAIRREG_DEMOPAIR_SECTION_LIST_H

#include <string>
#include <vector>

namespace demopair {

struct ListedSection {
  int z;
  bool missing;
  std::string image;  // as listed, relative to the list's folder
  std::string name;   // the image's file name without folder and extension
  std::string mask;   // its mask as listed (second column), "" when none
};

// An image's file name without folder and extension: the name its maps and truth go by.
std::string BaseName(const std::string &image);

// Blank lines and `#` comments are skipped; each other line is one z.
// False with one line in `error` when the list cannot be read.
bool ReadSectionList(const std::string &path, std::vector<ListedSection> *sections, char *error);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SECTION_LIST_H
