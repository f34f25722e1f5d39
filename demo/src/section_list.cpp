// section_list.cpp -- parses sections.lst: one section a line, `missing` for a lost one, a mask in an optional second column.
#include "section_list.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace demopair {

// Turns a text list into section records and derives each section's name from its image path.
// ReadSectionList cuts a line at the first # and splits the rest at white space, so a listed path
// can contain neither. The number of records so far serves as z, which is why a lost section needs
// a line of its own.
std::string BaseName(const std::string &image) {
  const std::size_t slash = image.find_last_of('/');
  const std::string file = slash == std::string::npos ? image : image.substr(slash + 1);
  const std::size_t dot = file.find_last_of('.');
  // Only the last extension goes, and a leading dot is not one: "a/b.c.png" gives "b.c", ".png"
  // stays ".png".
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

bool ReadSectionList(const std::string &path, std::vector<ListedSection> *sections, char *error) {
  std::ifstream in(path);
  if (!in) {
    std::snprintf(error, 4096, "Cannot read the section list %.4000s\n", path.c_str());
    return false;
  }
  sections->clear();
  for (std::string line; std::getline(in, line);) {
    const std::string content = line.substr(0, line.find('#'));
    std::istringstream words(content);
    std::string image;
    if (!(words >> image)) continue;
    const int z = static_cast<int>(sections->size());
    std::string mask;
    // When there is no second word, the failed read leaves the mask empty.
    words >> mask;
    sections->push_back(image == "missing" ? ListedSection{z, true, "", "", ""}
                                           : ListedSection{z, false, image, BaseName(image), mask});
  }
  return true;
}

}  // namespace demopair
