// picfile_message.h -- picfile's failure text as one of this library's lines.
#ifndef PAIRREG_ANYIMAGE_PICFILE_MESSAGE_H
#define PAIRREG_ANYIMAGE_PICFILE_MESSAGE_H

#include <string>

namespace anyimage {

// This library's lines start with the file's name and a colon, so that a
// tool can put "cannot read image " before any of them; picfile's are
// sentences of their own ("Image file X apparently truncated."), which
// follow that. Their line feed goes.
inline std::string PicfileLine(const std::string &path, const char *error) {
  std::string line = error;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return path + ": " + (line.empty() ? std::string("picfile failed without saying why") : line);
}

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_PICFILE_MESSAGE_H
