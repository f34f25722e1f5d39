// picfile_message.h -- picfile's failure text as one of this library's lines.
#ifndef PAIRREG_ANYIMAGE_PICFILE_MESSAGE_H
#define PAIRREG_ANYIMAGE_PICFILE_MESSAGE_H

#include <string>

namespace anyimage {

// picfile's lines already name the file; they end in a line feed, which goes.
inline std::string PicfileLine(const char *error) {
  std::string line = error;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line.empty() ? std::string("picfile failed without saying why") : line;
}

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_PICFILE_MESSAGE_H
