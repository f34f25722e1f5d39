// write_progress.cpp -- the progress file: a header, the write's key and the count of complete sections.
#include "write_progress.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "volume_folder.h"

namespace omezarr {
namespace {

constexpr char kHeader[] = "pairreg omezarr progress";

}  // namespace

int CompleteSections(const std::string &file, const std::string &key) {
  std::istringstream text(ReadText(file));
  std::string header, recordedKey;
  int count = 0;
  if (!std::getline(text, header) || header != kHeader) return 0;
  if (!std::getline(text, recordedKey) || recordedKey != key) return 0;
  if (!(text >> count) || count < 0) return 0;
  return count;
}

std::string RecordCompleteSections(const std::string &file, const std::string &key, int count) {
  return WriteTextWhole(file, std::string(kHeader) + "\n" + key + "\n" + std::to_string(count) +
                                  "\n");
}

// FNV-1a: the key only has to tell one write's description from another's.
std::string WriteKey(const std::string &text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

}  // namespace omezarr
