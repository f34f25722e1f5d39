// input_record.cpp -- the record's text form and its comparison.
#include "input_record.h"

#include <sstream>

#include "file_fingerprint.h"

// Turns a record into one line of text and back, and compares two records to tell whether a stored
// result is still good. WhyStale words what ChangedParts finds, and FingerprintCache supplies
// fingerprints that can serve as values. Nothing is escaped, so a ';' inside a name or value would
// split the part when read back.
std::string RecordText(const InputRecord &record) {
  std::string text;
  for (const auto &[name, value] : record.parts)
    text += (text.empty() ? "" : ";") + name + "=" + value;
  return text;
}

InputRecord RecordFromText(const std::string &text) {
  InputRecord record;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, ';');) {
    const std::size_t equals = part.find('=');
    // One part without '=' discards the whole record, which WhyStale then reports as having no
    // record of its inputs.
    if (equals == std::string::npos) return {};
    record.Add(part.substr(0, equals), part.substr(equals + 1));
  }
  return record;
}

namespace {

// Names past these few are counted, not listed: a reordered stack changes them all.
constexpr std::size_t kNamesListed = 4;

}  // namespace

std::vector<std::string> ChangedParts(const InputRecord &then, const InputRecord &now) {
  std::map<std::string, std::string> held(then.parts.begin(), then.parts.end());
  std::vector<std::string> changed;
  for (const auto &[name, value] : now.parts) {
    const auto found = held.find(name);
    // Two "unreadable" values are equal text but prove nothing about the bytes, so they count as a
    // change; "absent" on both sides counts as unchanged.
    if (found == held.end() || found->second != value || value == "unreadable")
      changed.push_back(name);
    // Changed or not, a name seen in `now` is dropped, leaving in `held` just those `now` lacks.
    if (found != held.end()) held.erase(found);
  }
  // Walks then.parts because the map has lost their order.
  for (const auto &[name, value] : then.parts)
    if (held.count(name) != 0) changed.push_back(name);
  return changed;
}

std::string WhyStale(const InputRecord &then, const InputRecord &now) {
  if (then.parts.empty()) return "no record of its inputs";
  const std::vector<std::string> changed = ChangedParts(then, now);
  std::string names;
  for (std::size_t i = 0; i < changed.size() && i < kNamesListed; ++i)
    names += (i == 0 ? "" : ", ") + changed[i];
  if (changed.size() > kNamesListed)
    names += " and " + std::to_string(changed.size() - kNamesListed) + " more";
  return names.empty() ? "" : "changed: " + names;
}

namespace {

// A caller's samples have no file to stat: their own hash stands for them.
std::string InputFingerprint(const pairreg::ImageInput &input) {
  if (!input.samples) return FileFingerprint(input.path);
  std::string print;
  return input.samples->Fingerprint(&print).empty() ? print : "unreadable";
}

}  // namespace

const std::string &FingerprintCache::Of(const pairreg::ImageInput &input) {
  const Key key(input.path, input.samples.get());
  auto found = known_.find(key);
  // A map's elements stay put as it grows, so references returned earlier remain valid.
  if (found == known_.end()) found = known_.emplace(key, InputFingerprint(input)).first;
  return found->second;
}
