// slice_folder.cpp -- lists a specimen folder's slices in natural order and checks that they share one size.
#include "slice_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <pairreg/anyimage.h>

namespace demopair {

namespace {

// Collects a folder's image files, orders them and checks that their sizes agree. ListSlices
// filters the directory's entries by extension, sorts the bare names and only then puts the folder
// in front; SliceSize takes such a list and holds each slice against the first. Directories are
// listed in no specified order, so the sort is what makes the sequence repeatable. Failures are
// reported as false with a message, for which the caller's buffer must hold 4096 bytes.
bool IsImageName(const std::filesystem::path &path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char *known : {".png", ".tif", ".tiff", ".pgm", ".jpg", ".jpeg"})
    if (extension == known) return true;
  return false;
}

// The length of the run of digits at `at`.
std::size_t DigitRun(const std::string &text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  return end - at;
}

// Digit runs compare by value (leading zeros aside, then the shorter
// spelling first, so that the order is total); everything else bytewise.
bool NaturalLess(const std::string &a, const std::string &b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::size_t runA = DigitRun(a, i), runB = DigitRun(b, j);
    // Unless both texts stand at a digit, single bytes decide; equal bytes here are both
    // non-digits, so each index moves by one.
    if (runA == 0 || runB == 0) {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i, ++j;
      continue;
    }
    // The search for a non-zero character can run past the digits or find nothing at all, so the
    // count is capped at the run's length: "000" leaves an empty value.
    const std::size_t zerosA = a.find_first_not_of('0', i) - i, zerosB = b.find_first_not_of('0', j) - j;
    const std::string valueA = a.substr(i + std::min(zerosA, runA), runA - std::min(zerosA, runA));
    const std::string valueB = b.substr(j + std::min(zerosB, runB), runB - std::min(zerosB, runB));
    // Without leading zeros the longer run is the larger number, and runs of equal length compare
    // correctly as text. No integer conversion takes place, so long runs cannot overflow.
    if (valueA.size() != valueB.size()) return valueA.size() < valueB.size();
    if (valueA != valueB) return valueA < valueB;
    // Equal values with different padding still need an order: "7" comes before "07".
    if (runA != runB) return runA < runB;
    i += runA, j += runB;
  }
  // One text is used up and the parts passed are identical, so the shorter text comes first; equal
  // texts give false, as std::sort requires.
  return a.size() - i < b.size() - j;
}

}  // namespace

bool ListSlices(const std::string &folder, std::vector<std::string> *paths, char *error) {
  std::error_code failure;
  std::filesystem::directory_iterator entries(folder, failure);
  if (failure) {
    std::snprintf(error, 4096, "Cannot read the specimen folder %.4000s\n", folder.c_str());
    return false;
  }
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry &entry : entries)
    if (entry.is_regular_file(failure) && IsImageName(entry.path()))
      names.push_back(entry.path().filename().string());
  if (names.empty()) {
    std::snprintf(error, 4096, "The specimen folder %.4000s holds no image\n", folder.c_str());
    return false;
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  // Cleared only once names have been found, so a failure leaves the caller's list as it was.
  paths->clear();
  for (const std::string &name : names) paths->push_back(folder + "/" + name);
  return true;
}

// The first slice sets the size, so the list must not be empty for width and height to be filled
// in; a list from a successful ListSlices has at least one entry.
bool SliceSize(const std::vector<std::string> &paths, int *width, int *height, char *error) {
  for (std::size_t n = 0; n < paths.size(); ++n) {
    int w, h;
    if (const std::string why = pairreg::ReadImageFileSize(paths[n], &w, &h); !why.empty()) {
      std::snprintf(error, 4096, "%.4000s\n", why.c_str());
      return false;
    }
    if (n == 0) {
      *width = w, *height = h;
    } else if (w != *width || h != *height) {
      std::snprintf(error, 4096, "Slice %.2000s is %d x %d, not %d x %d as %.1900s\n", paths[n].c_str(), w, h,
                    *width, *height, paths[0].c_str());
      return false;
    }
  }
  return true;
}

}  // namespace demopair
