// folder_listing.h -- the names in a test's folder, to see that a run left no file behind.
#ifndef PAIRREG_TESTS_FOLDER_LISTING_H
#define PAIRREG_TESTS_FOLDER_LISTING_H

#include <filesystem>
#include <set>
#include <string>

#include "temp_dir.h"

namespace pairreg_test {

// Everything in `dir`, its subfolders included, relative to it.
inline std::set<std::string> Listing(const TempDir &dir) {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path()))
    names.insert(entry.path().lexically_relative(dir.path()).string());
  return names;
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_FOLDER_LISTING_H
