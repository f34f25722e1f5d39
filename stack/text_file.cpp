// text_file.cpp -- stdio text through warp's whole-file write, a full disk reported.
#include "text_file.h"

#include <pairreg/warp.h>

#include "failure_reason.h"

namespace {

// Lets a std::function print a file through the C-style callback of WriteFileWhole. WriteTextWhole
// passes `body` as the context pointer, and Fill opens the file it is given, runs `body` and
// returns 1, or 0 with a message.
int Fill(const char *file, void *context, char *error) {
  const auto &body = *static_cast<const std::function<void(std::FILE *)> *>(context);
  std::FILE *out = std::fopen(file, "w");
  if (out == nullptr) {
    std::snprintf(error, 4096, "cannot write %s\n", file);
    return 0;
  }
  body(out);
  const bool written = std::ferror(out) == 0;
  // fclose flushes buffered text and can fail by itself; tested first, it runs even after an
  // earlier write error.
  if (std::fclose(out) != 0 || !written) {
    std::snprintf(error, 4096, "cannot write %s (disk full?)\n", file);
    return 0;
  }
  return 1;
}

}  // namespace

std::string WriteTextWhole(const std::string &path, const std::function<void(std::FILE *)> &body) {
  char error[4096];
  if (WriteFileWhole(path.c_str(), Fill, const_cast<std::function<void(std::FILE *)> *>(&body), error))
    return "";
  return OneLine(error);
}
