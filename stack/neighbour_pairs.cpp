// neighbour_pairs.cpp -- the pair plan of a stack and the batch's view of it.
#include "neighbour_pairs.h"

// Plans which sections are registered together and turns that plan into batch entries.
// BatchPairsOf yields one entry per pair in plan order, so an index into one list serves the
// other.
std::vector<NeighbourPair> PlanNeighbourPairs(const std::vector<StackSectionFile> &sections, int k) {
  const int count = static_cast<int>(sections.size());
  std::vector<NeighbourPair> pairs;
  for (int a = 0; a < count; ++a) {
    if (sections[a].entry.missing) continue;
    bool paired = false;
    for (int b = a + 1; b < count; ++b) {
      if (sections[b].entry.missing) continue;
      // With k = 2 and section a + 2 lost, a is already paired with a + 1, so a + 3 is refused
      // here.
      if (b - a > k && paired) break;
      pairs.push_back({a, b});
      paired = true;
      // Tested after the push, so a section whose next two are lost still gets a + 3 when k = 2,
      // and no more.
      if (b - a >= k) break;
    }
  }
  return pairs;
}

std::string PairName(const StackSectionFile &a, const StackSectionFile &b) {
  return a.stem + "--" + b.stem;
}

std::vector<BatchPair> BatchPairsOf(const std::vector<StackSectionFile> &sections,
                                    const std::vector<NeighbourPair> &pairs,
                                    const std::string &initialDir, const std::string &pairsDir) {
  std::vector<BatchPair> out;
  for (const NeighbourPair &pair : pairs) {
    const StackListEntry &a = sections[pair.a].entry, &b = sections[pair.b].entry;
    const std::string name = PairName(sections[pair.a], sections[pair.b]) + ".map";
    BatchPair batch;
    batch.image = a.image;
    batch.reference = b.image;
    batch.imagePath = a.imagePath;
    batch.referencePath = b.imagePath;
    batch.imageMaskPath = a.maskPath;
    batch.referenceMaskPath = b.maskPath;
    batch.initialMapPath = initialDir + "/" + name;
    batch.output = pairsDir + "/" + name;
    out.push_back(std::move(batch));
  }
  return out;
}
