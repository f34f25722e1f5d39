// temporary_file.h -- the hidden names whole-file writes use while they write, and what a name of that form tells.
#ifndef PAIRREG_WARP_TEMPORARY_FILE_H
#define PAIRREG_WARP_TEMPORARY_FILE_H

#include <string>

namespace warp {

// ".pairreg-<pid>-" plus mkstemps's six characters, then "." and the output's
// name: hidden, owned by one process, and keeping the output's extension.
// Its characters beyond the output name's own, at the longest pid.
constexpr std::size_t kTemporaryNameExtra = 27;

// The mkstemps template for output `name` (last component) in `folder`, and
// the length of its suffix, the part after the six random characters.
std::string TemporaryTemplate(const std::string &folder, const std::string &name,
                              int *suffixLength);

// Whether `entry` (a name in a folder) is a temporary of this form, for the
// output `name` when it is not null; *pid is its writer.
bool ParseTemporaryName(const std::string &entry, const char *name, long *pid);

}  // namespace warp

#endif  // PAIRREG_WARP_TEMPORARY_FILE_H
