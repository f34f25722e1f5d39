// input_record.h -- what shaped a stage's result, part by part, kept beside the result so that a resume can tell what changed.
#ifndef PAIRREG_BATCH_INPUT_RECORD_H
#define PAIRREG_BATCH_INPUT_RECORD_H

#include <pairreg/sample_source.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Named parts in order: a file's fingerprint or an option's value. Names
// and values hold no tab, ';' or '='.
struct InputRecord {
  std::vector<std::pair<std::string, std::string>> parts;
  void Add(const std::string &name, const std::string &value) { parts.emplace_back(name, value); }
};

// "name=value;name=value"; and back ("" or text it did not make: no parts).
std::string RecordText(const InputRecord &record);
InputRecord RecordFromText(const std::string &text);

// The names of the parts of `now` that `then` does not hold with the same
// value, in `now`'s order, then those only `then` has. A file that could
// not be read never matches.
std::vector<std::string> ChangedParts(const InputRecord &then, const InputRecord &now);

// "" when nothing changed; else why a result made from `then` is made
// again: "no record of its inputs" or "changed: image, initial map" (four
// names at most, then "and N more").
std::string WhyStale(const InputRecord &then, const InputRecord &now);

// Fingerprints by input, so that a file (or a caller's samples) used by
// several results is read once a run: a file's FileFingerprint, or the
// samples' own (SampleSource::Fingerprint, "unreadable" when they cannot be
// read).
class FingerprintCache {
 public:
  const std::string &Of(const pairreg::ImageInput &input);

 private:
  using Key = std::pair<std::string, const void *>;
  std::map<Key, std::string> known_;
};

#endif  // PAIRREG_BATCH_INPUT_RECORD_H
