// image_name.h -- the tests on the end of an image file name that choose its format.
#ifndef PICFILE_IMAGE_NAME_H
#define PICFILE_IMAGE_NAME_H

#include <cstddef>

namespace picfile {

// True when `name` (of `length` characters) is longer than `suffix` and
// ends in it; `anyCase` compares as strcasecmp does, else exactly.
bool NameEndsWith(const char *name, std::size_t length, const char *suffix,
                  bool anyCase);

// ".tif" or ".tiff" in any case, after at least one more character.
bool IsTiffName(const char *name, std::size_t length);

}  // namespace picfile

#endif  // PICFILE_IMAGE_NAME_H
