// write_progress.cpp -- the progress file: a header, the write's key and the count of complete sections.
#include "write_progress.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "volume_folder.h"

namespace omezarr {
namespace {

// Keeps the record that lets an interrupted write resume: a header line, the key line, the number
// of leading complete sections and an optional "also" line for the rest. RecordCompleteSections
// replaces the whole file each time, and CompleteSections accepts it only when header and key both
// match, so an absent or foreign file means starting over.
constexpr char kHeader[] = "pairreg omezarr progress";

}  // namespace

std::vector<bool> CompleteSections(const std::string &file, const std::string &key,
                                   int sections) {
  std::vector<bool> complete(static_cast<std::size_t>(sections), false);
  std::istringstream text(ReadText(file));
  std::string header, recordedKey;
  int count = 0;
  if (!std::getline(text, header) || header != kHeader) return complete;
  if (!std::getline(text, recordedKey) || recordedKey != key) return complete;
  if (!(text >> count) || count < 0) return complete;
  // A count beyond `sections` is cut off here, and out-of-range numbers after "also" are ignored
  // below.
  for (int z = 0; z < count && z < sections; ++z) complete[z] = true;
  std::string also;
  int z = 0;
  if (text >> also && also == "also")
    while (text >> z)
      if (z >= 0 && z < sections) complete[z] = true;
  return complete;
}

std::string RecordCompleteSections(const std::string &file, const std::string &key,
                                   const std::vector<bool> &complete) {
  // For sections 0, 1 and 3 complete out of 5, the record holds "2" and then "also 3".
  std::size_t leading = 0;
  while (leading < complete.size() && complete[leading]) ++leading;
  std::string record = std::string(kHeader) + "\n" + key + "\n" + std::to_string(leading) + "\n";
  std::string others;
  for (std::size_t z = leading; z < complete.size(); ++z)
    if (complete[z]) others += " " + std::to_string(z);
  if (!others.empty()) record += "also" + others + "\n";
  return WriteTextWhole(file, record);
}

// FNV-1a: the key only has to tell one write's description from another's.
std::string WriteKey(const std::string &text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  // Sixteen hex digits, zero-padded, and the terminating NUL.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

}  // namespace omezarr
