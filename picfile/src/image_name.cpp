// image_name.cpp -- the tests on the end of an image file name that choose its format.
#include "image_name.h"

#include <strings.h>

#include <cstring>

namespace picfile {

bool NameEndsWith(const char *name, std::size_t length, const char *suffix,
                  bool anyCase) {
  const std::size_t suffixLength = std::strlen(suffix);
  if (length <= suffixLength) return false;
  const char *end = name + length - suffixLength;
  return anyCase ? strcasecmp(end, suffix) == 0 : std::strcmp(end, suffix) == 0;
}

bool IsTiffName(const char *name, std::size_t length) {
  return NameEndsWith(name, length, ".tif", true) ||
         NameEndsWith(name, length, ".tiff", true);
}

}  // namespace picfile
