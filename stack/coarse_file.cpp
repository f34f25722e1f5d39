// coarse_file.cpp -- the pre-alignment as tab-separated text, doubles written so that they read back exactly.
#include "coarse_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "text_file.h"

namespace {

// ReadRows compares this line exactly, so changing a column here makes every file with the old
// header fail to read and its sections be placed again.
const char kHeader[] = "z\tsection\twidth\theight\tplaced_from\tsignificance\ta0\ta1\ta2\ta3\ta4\ta5";
const char kInputsMark[] = "# inputs\t";

// The rows of `in` for `sections`; false when they are not this list's.
bool ReadRows(std::istream &in, const std::vector<StackSectionFile> &sections,
              CoarsePlacements *read) {
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  read->placement.resize(sections.size());
  // A missing section has no row, so it keeps these defaults, and the vectors stay indexed by z.
  read->placedFrom.assign(sections.size(), -1);
  read->significance.assign(sections.size(), 0.0);
  for (std::size_t z = 0; z < sections.size(); ++z) {
    const StackSectionFile &s = sections[z];
    if (s.entry.missing) continue;
    if (!std::getline(in, line)) return false;
    std::istringstream row(line);
    std::size_t rowZ;
    std::string name;
    int width, height;
    double *a = read->placement[z].a;
    if (!(row >> rowZ >> name >> width >> height >> read->placedFrom[z] >> read->significance[z] >>
          a[0] >> a[1] >> a[2] >> a[3] >> a[4] >> a[5]))
      return false;
    // z counts missing sections too: with section 1 missing, the rows carry 0 and then 2.
    if (rowZ != z || name != s.entry.image || width != s.width || height != s.height) return false;
  }
  // A line left over means the file holds more rows than the list has present sections.
  return !std::getline(in, line);
}

}  // namespace

std::string WriteCoarseFile(const std::string &path, const std::vector<StackSectionFile> &sections,
                            const CoarsePlacements &placements, const InputRecord &inputs) {
  return WriteTextWhole(path, [&](std::FILE *out) {
    // The inputs record comes first because ReadCoarseFile takes that line off the stream before
    // ReadRows expects the header.
    std::fprintf(out, "%s%s\n%s\n", kInputsMark, RecordText(inputs).c_str(), kHeader);
    for (std::size_t z = 0; z < sections.size(); ++z) {
      const StackSectionFile &s = sections[z];
      if (s.entry.missing) continue;
      const double *a = placements.placement[z].a;
      // Seventeen significant digits identify any double: 0.1 is written as 0.10000000000000001
      // and parses back to the same bits.
      std::fprintf(out, "%zu\t%s\t%d\t%d\t%d\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\n", z,
                   s.entry.image.c_str(), s.width, s.height, placements.placedFrom[z],
                   placements.significance[z], a[0], a[1], a[2], a[3], a[4], a[5]);
    }
  });
}

bool ReadCoarseFile(const std::string &path, const std::vector<StackSectionFile> &sections,
                    const InputRecord &inputs, CoarsePlacements *placements, std::string *stale) {
  std::ifstream in(path);
  std::string line;
  *stale = "";
  // An empty file ends here as well, with *stale left "" as for an absent one.
  if (!std::getline(in, line)) return false;
  const std::string mark = kInputsMark;
  if (line.compare(0, mark.size(), mark) != 0) {
    *stale = "no record of its inputs";
    return false;
  }
  // Rows are read into a local, so *placements is untouched unless every check passes.
  CoarsePlacements read;
  // Checked before the inputs, so a changed list is the reason given even when the inputs differ
  // too.
  if (!ReadRows(in, sections, &read)) {
    *stale = "the list's sections or their sizes changed";
    return false;
  }
  *stale = WhyStale(RecordFromText(line.substr(mark.size())), inputs);
  if (!stale->empty()) return false;
  *placements = std::move(read);
  return true;
}
