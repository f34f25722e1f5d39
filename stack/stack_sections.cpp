// stack_sections.cpp -- the list read and every image's header checked, so that a bad section stops the run before it starts.
#include "stack_sections.h"

#include <pairreg/anyimage.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "batch_list.h"

namespace {

// Turns the entries of a list, or a caller's own sections, into records with each present image's
// size, and stops at the first problem. Both loaders go through SizeSections, which hands over its
// result only once every entry has passed, so a refusal leaves the caller's vector as it was.
// Problems travel as text, with "" for none. The scale check and the layout work on the sizes
// filled in here and so come after a load.
std::string SizeProblem(const StackSectionFile &section) {
  const int least = pairreg::kMinSectionSide, most = pairreg::kMaxSectionSide;
  // Both limits are inclusive: a side of exactly `least` or `most` passes.
  if (section.width >= least && section.height >= least && section.width <= most &&
      section.height <= most)
    return "";
  return section.entry.imagePath.path + ": " + std::to_string(section.width) + " x " +
         std::to_string(section.height) + " pixels; a section's sides must be " +
         std::to_string(least) + " to " + std::to_string(most);
}

// A mask that cannot even be opened stops the run before any work, as an
// image would.
std::string MaskProblem(const StackListEntry &entry) {
  const pairreg::ImageInput &mask = entry.maskPath;
  // A mask that brings its samples along is not looked up on disk. access is tested last, so when
  // the next line is reached errno holds its reason.
  if (mask.empty() || mask.samples || access(mask.path.c_str(), R_OK) == 0) return "";
  return mask.path + ": cannot open: " + std::strerror(errno);
}

}  // namespace

namespace {

// Each present section's size and stem checked. `listPath` names the list
// the entries come from in messages, "" for a caller's own sections, which
// their names already tell.
std::string SizeSections(const std::string &listPath, const std::vector<StackListEntry> &entries,
                         std::vector<StackSectionFile> *sections) {
  std::vector<StackSectionFile> loaded;
  std::map<std::string, std::string> byStem;
  for (const StackListEntry &entry : entries) {
    StackSectionFile section;
    section.entry = entry;
    if (!entry.missing) {
      section.stem = StemOf(entry.image);
      std::string error = pairreg::ReadImageFileSize(entry.imagePath, &section.width,
                                                     &section.height, &section.bits);
      if (error.empty()) error = SizeProblem(section);
      if (error.empty()) error = MaskProblem(entry);
      if (!error.empty()) return listPath.empty() ? error : AtListLine(listPath, entry, error);
      // emplace does not replace an existing entry, so on a clash `earlier` is the first section
      // with that stem and the message can name both.
      const auto [earlier, fresh] = byStem.emplace(section.stem, entry.image);
      if (!fresh)
        return "sections " + earlier->second + " and " + entry.image + " would both write maps/" +
               section.stem + ".map";
    }
    // A missing section is kept too, with an empty stem and size 0, so that positions here match
    // those in `entries`.
    loaded.push_back(std::move(section));
  }
  *sections = std::move(loaded);
  return "";
}

std::string CountPresent(const std::vector<StackListEntry> &entries) {
  const auto present = std::count_if(entries.begin(), entries.end(),
                                     [](const StackListEntry &entry) { return !entry.missing; });
  if (present >= 2) return "";
  return "the stack has " + std::to_string(present) + " present sections; it needs two or more";
}

}  // namespace

std::string LoadStackSections(const std::string &listPath, std::vector<StackSectionFile> *sections) {
  std::vector<StackListEntry> entries;
  std::string error;
  if (!LoadStackList(listPath, &entries, &error)) return error;
  return SizeSections(listPath, entries, sections);
}

std::string LoadRunSections(const StackOptions &options, std::vector<StackSectionFile> *sections) {
  if (options.sections.empty()) return LoadStackSections(options.list, sections);
  // The count comes first, so a stack with too few present sections is refused before any image
  // header is read.
  if (std::string why = CountPresent(options.sections); !why.empty()) return why;
  return SizeSections("", options.sections, sections);
}

// Adding 2^scale - 1 before the shift rounds up: at scale 2 a side of 1001 gives (1001 + 3) >> 2 =
// 251, while 1000 gives 1003 >> 2 = 250. Scale 0 leaves the side unchanged. The scale must not be
// negative or reach the width of an int.
int ReducedSide(int side, int scale) { return (side + (1 << scale) - 1) >> scale; }

std::string CheckSectionScale(const std::vector<StackSectionFile> &sections, int scale) {
  const int least = pairreg::kMinSectionSide;
  for (const StackSectionFile &s : sections) {
    // A missing section has size 0 and would otherwise be refused as too small.
    if (s.entry.missing) continue;
    const int width = ReducedSide(s.width, scale), height = ReducedSide(s.height, scale);
    if (width < least || height < least)
      return s.entry.imagePath.path + " at --scale " + std::to_string(scale) + " is " +
             std::to_string(width) + " x " + std::to_string(height) +
             " pixels; each side must be at least " + std::to_string(least);
  }
  return "";
}

SectionLayout LayoutOf(const std::vector<StackSectionFile> &sections) {
  SectionLayout layout;
  for (const StackSectionFile &s : sections) {
    // The three vectors grow together, one element for each section, missing ones included, so one
    // index serves all of them.
    layout.present.push_back(!s.entry.missing);
    layout.widths.push_back(s.width);
    layout.heights.push_back(s.height);
  }
  return layout;
}
