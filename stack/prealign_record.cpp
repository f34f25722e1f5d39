// prealign_record.cpp -- the pre-alignment's inputs as record parts.
#include "prealign_record.h"

#include "pair_record.h"
#include "user_maps.h"

// Builds the record in a fixed order: the two options, then the image and mask of each section
// that is not missing, then the user's initial maps. Files enter by fingerprint, under labels that
// carry the section numbers.
InputRecord PrealignInputs(const std::vector<StackSectionFile> &sections,
                           const std::vector<NeighbourPair> &pairs, int neighbours,
                           const PrealignSettings &settings) {
  InputRecord record;
  record.Add("--neighbours", std::to_string(neighbours));
  record.Add("--range", RangeText(settings.range));
  FingerprintCache files;
  for (const StackSectionFile &s : sections) {
    // A missing section adds no parts, so one that disappears or comes back changes the record as
    // well.
    if (s.entry.missing) continue;
    const std::string z = " z " + std::to_string(s.entry.z);
    record.Add("image" + z, files.Of(s.entry.imagePath));
    record.Add("mask" + z, files.Of(s.entry.maskPath));
  }
  for (const NeighbourPair &pair : pairs) {
    const std::string user =
        UserInitialMap(settings.initialDir, sections[pair.a], sections[pair.b]);
    if (!user.empty())
      record.Add("initial map z " + std::to_string(pair.a) + "-" + std::to_string(pair.b),
                 files.Of(user));
  }
  return record;
}
