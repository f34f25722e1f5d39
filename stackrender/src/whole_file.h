// whole_file.h -- warp's whole-or-nothing file write for writers that say why they failed in a string.
#ifndef PAIRREG_STACKRENDER_WHOLE_FILE_H
#define PAIRREG_STACKRENDER_WHOLE_FILE_H

#include <functional>
#include <string>

namespace stackrender {

// Fills the file it is given and returns "" or one line.
using FileFill = std::function<std::string(const std::string &file)>;

// Has `fill` write a temporary beside `path` that is then renamed into
// place. Returns "" or one line naming `path`; then no file is at `path`.
std::string WriteWhole(const std::string &path, const FileFill &fill);

}  // namespace stackrender

#endif  // PAIRREG_STACKRENDER_WHOLE_FILE_H
