// bitmap_choice.cpp -- picks the bitmap reader for a name: by its extension, or by a basename search.
#include "bitmap_choice.h"

#include <cstring>

#include <pairreg/picfile.h>

#include "image_name.h"
#include "message.h"

namespace picfile {
namespace {

// The order must match BitmapFormat, whose values index this table and are cast back from a search
// result.
const char *const kBitmapExtensions[] = {".pbm", ".pbm.gz"};

}  // namespace

int ChooseBitmapFile(const char *filename, BitmapChoice &choice, char *error) {
  const std::size_t length = filename != nullptr ? std::strlen(filename) : 0;
  if (length == 0) return Fail(error, "Bitmap filename is empty.\n");
  choice.name = filename;
  choice.searched = false;
  // A bare ".pbm" is no longer than the suffix, so it fails here and goes on to the basename
  // search.
  if (NameEndsWith(filename, length, kBitmapExtensions[kPlainPbm], true)) {
    choice.format = kPlainPbm;
    return 1;
  }
  if (NameEndsWith(filename, length, kBitmapExtensions[kGzipPbm], true)) {
    choice.format = kGzipPbm;
    return 1;
  }
  const ExtensionTable table{kBitmapExtensions, 2};
  const int k = FindCandidate(filename, table, bitmapExtension,
                              "Cannot find bitmap file with basename %s\n",
                              choice.candidate, error);
  if (k < 0) return 0;
  choice.format = static_cast<BitmapFormat>(k);
  // The name now comes from the candidate inside `choice`, so `choice` must outlive its use.
  choice.name = choice.candidate.text;
  choice.searched = true;
  return 1;
}

void RememberBitmapChoice(const BitmapChoice &choice) {
  // Finding "a.pbm.gz" from "a" stores 1; naming "a.pbm.gz" outright leaves the index unchanged.
  if (choice.searched) bitmapExtension = choice.format;
}

}  // namespace picfile
