// image_front.cpp -- ReadImageSize and ReadImage: the format chosen by the end of the name, or found by basename search.
#include <pairreg/picfile.h>

#include <cstring>

#include "image_name.h"
#include "image_region.h"
#include "message.h"
#include "name_search.h"

namespace {

using picfile::NameEndsWith;

enum class Format { kTiff, kPgm, kJpeg, kBasename };

// Index order matters: it is the probe order of a basename search and the
// meaning of `extension`.
const char *const kExtensions[] = {".tif", ".tiff", ".TIF", ".TIFF", ".pgm",
                                   ".PGM", ".jpg",  ".jpeg", ".JPG", ".JPEG"};
const picfile::ExtensionTable kImageExtensions = {kExtensions, 10};

Format FormatOfExtension(int k) {
  if (k <= 3) return Format::kTiff;
  if (k <= 5) return Format::kPgm;
  return Format::kJpeg;
}

// The tests run in this order and the first that holds decides. Only the
// size entry point compares ".jpg" in exact case.
Format FormatOfName(const char *name, std::size_t length, bool jpgAnyCase) {
  if (picfile::IsTiffName(name, length)) return Format::kTiff;
  if (NameEndsWith(name, length, ".pgm", false)) return Format::kPgm;
  if (NameEndsWith(name, length, ".jpg", jpgAnyCase) ||
      NameEndsWith(name, length, ".jpeg", true)) {
    return Format::kJpeg;
  }
  return Format::kBasename;
}

int ReadSizeAs(Format format, const char *name, int *width, int *height,
               char *error) {
  switch (format) {
    case Format::kTiff: return ReadTiffImageSize(name, width, height, error);
    case Format::kPgm: return ReadPgmImageSize(name, width, height, error);
    default: return ReadJpgImageSize(name, width, height, error);
  }
}

int ReadPixelsAs(Format format, const char *name, unsigned char **image,
                 int *width, int *height, char *error) {
  switch (format) {
    case Format::kTiff: return ReadTiffImage(name, image, width, height, error);
    case Format::kPgm: return ReadPgmImage(name, image, width, height, error);
    default: return ReadJpgImage(name, image, width, height, error);
  }
}

// The reader a name leads to and the name that reader gets.
struct Choice {
  Format format;
  const char *name;  // the caller's name, or the candidate found
  int found;         // extension index of a basename search, -1 without one
};

// Returns 1 with the choice (a found candidate is kept in `candidate`), or
// 0 after writing the message.
int ChooseReader(const char *filename, bool jpgAnyCase,
                 picfile::CandidatePath &candidate, Choice &choice,
                 char *error) {
  const std::size_t length = std::strlen(filename);
  if (length == 0) return picfile::Fail(error, "Image filename is empty.\n");
  choice = {FormatOfName(filename, length, jpgAnyCase), filename, -1};
  if (choice.format != Format::kBasename) return 1;
  const int k = picfile::FindCandidate(filename, kImageExtensions, extension,
                                       "Cannot find image file with basename %s\n",
                                       candidate, error);
  if (k < 0) return 0;
  choice = {FormatOfExtension(k), candidate.text, k};
  return 1;
}

}  // namespace

extern "C" int ReadImageSize(const char *filename, int *width, int *height,
                             char *error) {
  picfile::CandidatePath candidate;
  Choice choice;
  if (!ChooseReader(filename, false, candidate, choice, error) ||
      !ReadSizeAs(choice.format, choice.name, width, height, error)) {
    return 0;
  }
  if (choice.found >= 0) extension = choice.found;
  return 1;
}

extern "C" int ReadImage(const char *filename, unsigned char **image,
                         int *width, int *height, int xmin, int xmax, int ymin,
                         int ymax, char *error) {
  picfile::CandidatePath candidate;
  Choice choice;
  unsigned char *whole = nullptr;
  int W = 0, H = 0;
  if (!ChooseReader(filename, true, candidate, choice, error) ||
      !ReadPixelsAs(choice.format, choice.name, &whole, &W, &H, error)) {
    return 0;
  }
  // Only a reader's success moves the start of later searches.
  if (choice.found >= 0) extension = choice.found;
  return picfile::CutImageRegion(whole, W, H, xmin, xmax, ymin, ymax, filename,
                                 image, width, height, error);
}
