// header_reader.cpp -- ReadHeader: the anymap header of a standard I/O stream.
#include <pairreg/picfile.h>

#include <cstdio>

#include "anymap_header.h"

namespace {

int NextStdioCharacter(void *source) {
  return std::fgetc(static_cast<FILE *>(source));
}

}  // namespace

extern "C" int ReadHeader(FILE *fp, char *kind, int *width, int *height,
                          int *maxval) {
  return picfile::ParseAnymapHeader(NextStdioCharacter, fp, kind, width,
                                    height, maxval);
}
