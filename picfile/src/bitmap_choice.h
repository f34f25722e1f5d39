// bitmap_choice.h -- picks the bitmap reader for a name: by its extension, or by a basename search.
#ifndef PICFILE_BITMAP_CHOICE_H
#define PICFILE_BITMAP_CHOICE_H

#include "name_search.h"

namespace picfile {

// Index into the bitmap extension table, and so the reader: ".pbm" plain,
// ".pbm.gz" gzip.
enum BitmapFormat { kPlainPbm = 0, kGzipPbm = 1 };

struct BitmapChoice {
  BitmapFormat format;
  const char *name;  // the caller's name, or candidate.text after a search
  bool searched;     // a success must then be remembered in bitmapExtension
  CandidatePath candidate;
};

// Applies the name tests in order: empty name; ends in ".pbm" (longer than
// 4 characters, any case); ends in ".pbm.gz" (longer than 7, any case);
// else a basename search from bitmapExtension. Returns 1 with `choice`
// filled, or 0 after writing the message.
int ChooseBitmapFile(const char *filename, BitmapChoice &choice, char *error);

// Call after the chosen reader succeeded.
void RememberBitmapChoice(const BitmapChoice &choice);

}  // namespace picfile

#endif  // PICFILE_BITMAP_CHOICE_H
