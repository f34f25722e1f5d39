// quiet_tiff.cpp -- libtiff files opened with handlers of their own, so that libtiff's lines never reach standard error.
#include "quiet_tiff.h"

#include <cstdarg>

namespace picfile {
namespace {

int Drop(TIFF *, void *, const char *, const char *, va_list) { return 1; }

}  // namespace

TIFF *OpenQuietTiff(const char *filename, const char *mode) {
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, Drop, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Drop, nullptr);
  TIFF *tiff = TIFFOpenExt(filename, mode, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

}  // namespace picfile
