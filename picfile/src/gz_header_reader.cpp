// gz_header_reader.cpp -- ReadGZHeader: the anymap header of a gzip stream, by the rules of ReadHeader.
#include <pairreg/picfile.h>

#include <zlib.h>

#include "anymap_header.h"

namespace {

int NextGzipCharacter(void *source) { return gzgetc(static_cast<gzFile>(source)); }

}  // namespace

extern "C" int ReadGZHeader(gzFile fp, char *kind, int *width, int *height,
                            int *maxval) {
  return picfile::ParseAnymapHeader(NextGzipCharacter, fp, kind, width, height,
                                    maxval);
}
