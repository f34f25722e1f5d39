// pair_record.cpp -- a pair's files and options as record parts.
#include "pair_record.h"

#include <cstdio>

std::string RangeText(const pairreg::GrayRange &range) {
  if (!range.given) return "-";
  char text[64];
  // Seventeen significant digits tell any two doubles apart: a double 0.1 becomes
  // "0.10000000000000001", and the nearest other value gives different text.
  std::snprintf(text, sizeof text, "%.17g,%.17g", range.low, range.high);
  return text;
}

InputRecord PairInputs(const BatchPair &pair, const pairreg::GrayRange &range,
                       FingerprintCache *files) {
  InputRecord record;
  record.Add("image", files->Of(pair.imagePath));
  record.Add("reference", files->Of(pair.referencePath));
  record.Add("image mask", files->Of(pair.imageMaskPath));
  record.Add("reference mask", files->Of(pair.referenceMaskPath));
  record.Add("initial map", files->Of(pair.initialMapPath));
  // The range has no file to fingerprint, so its text is recorded itself, "-" included.
  record.Add("--range", RangeText(range));
  return record;
}
