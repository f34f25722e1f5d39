// stack_chain.cpp -- the stack a user gets by chaining pair maps: each section placed through its next section's map, the last one as it is; written as stack maps so that pairreg_stack_error measures it beside the solved stack.
// Usage: stack_chain SECTIONS OUTDIR CHAINDIR  (OUTDIR from pairreg_stack; writes CHAINDIR/maps)
#include <pairreg/demopair.h>
#include <pairreg/picfile.h>
#include <pairreg/refine.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "batch_list.h"
#include "stack_list.h"
#include "summary_file.h"

namespace {

constexpr int kLevel = 5;
constexpr double kLeastCorrelation = 0.25;  // as the stack leaves pairs out

struct Grid {
  std::vector<MapElement> nodes;
  int width = 0, height = 0;
};

bool ReadGrid(const std::string &path, Grid *grid) {
  MapElement *nodes = nullptr;
  int level, ox, oy;
  char error[4096];
  if (!ReadMap(path.c_str(), &nodes, &level, &grid->width, &grid->height, &ox, &oy, nullptr, nullptr,
               error))
    return false;
  grid->nodes.assign(nodes, nodes + grid->width * grid->height);
  std::free(nodes);
  return level == kLevel && ox == 0 && oy == 0;
}

Grid Identity(int width, int height) {
  Grid grid;
  grid.width = SectionMapNodes(width, kLevel);
  grid.height = SectionMapNodes(height, kLevel);
  for (int j = 0; j < grid.height; ++j)
    for (int i = 0; i < grid.width; ++i)
      grid.nodes.push_back({static_cast<float>(i), static_cast<float>(j), 1.0f});
  return grid;
}

// pair's nodes carried on through `next`: where `next` puts the point the pair map gives.
Grid Through(const Grid &pair, const Grid &next) {
  Grid out = pair;
  const double unit = 1 << kLevel;
  for (MapElement &node : out.nodes) {
    double x, y;
    MapPositionAt(next.nodes.data(), kLevel, next.width, next.height, 0, 0, node.x * unit,
                  node.y * unit, &x, &y);
    node.x = static_cast<float>(x / unit);
    node.y = static_cast<float>(y / unit);
  }
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stack_chain SECTIONS OUTDIR CHAINDIR\n");
    return 1;
  }
  const std::string outdir = argv[2], chain = argv[3];
  std::vector<StackListEntry> sections;
  std::string error;
  if (!LoadStackList(argv[1], &sections, &error)) {
    std::fprintf(stderr, "stack_chain: %s\n", error.c_str());
    return 1;
  }
  std::map<std::pair<std::string, std::string>, double> correlation;
  for (const SummaryRow &row : ReadSummary(outdir + "/pairs"))
    correlation[{row.image, row.reference}] = row.outcome.correlation;
  mkdir(chain.c_str(), 0777);
  mkdir((chain + "/maps").c_str(), 0777);
  std::map<int, Grid> placed;
  int unchained = 0;
  for (int z = static_cast<int>(sections.size()) - 1; z >= 0; --z) {
    const StackListEntry &a = sections[z];
    if (a.missing) continue;
    Grid grid;
    bool found = false;
    for (int b = z + 1; b < static_cast<int>(sections.size()) && !found; ++b) {
      const auto next = placed.find(b);
      const auto c = correlation.find({a.image, sections[b].image});
      Grid pair;
      if (next == placed.end() || c == correlation.end() || !(c->second >= kLeastCorrelation) ||
          !ReadGrid(outdir + "/pairs/" + StemOf(a.image) + "--" + StemOf(sections[b].image) + ".map",
                    &pair))
        continue;
      grid = Through(pair, next->second);
      found = true;
    }
    if (!found) {
      // The last section, or one no pair reaches: where its pixels are.
      int width = 0, height = 0;
      char message[4096];
      if (!ReadImageSize(a.imagePath.path.c_str(), &width, &height, message)) {
        std::fprintf(stderr, "stack_chain: %s", message);
        return 1;
      }
      grid = Identity(width, height);
      unchained += !placed.empty();
    }
    char message[4096];
    const std::string path = chain + "/maps/" + StemOf(a.image) + ".map";
    if (!WriteMap(path.c_str(), grid.nodes.data(), kLevel, grid.width, grid.height, 0, 0,
                  a.image.c_str(), "chain", 0, message)) {
      std::fprintf(stderr, "stack_chain: %s", message);
      return 1;
    }
    placed[z] = std::move(grid);
  }
  std::printf("stack_chain: %zu sections chained, %d with no pair to the next\n", placed.size(),
              unchained);
  return 0;
}
