// composite_truths.cpp -- composes each distorted section's truth with the undistorted run's map of its slice, into a temporary folder.
#include "composite_truths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include <pairreg/picfile.h>

namespace demopair {

namespace {

// The undistorted run's section names by z, from its stack.tsv, whose
// second column is the image as listed.
bool ReadRunSections(const std::string &against, std::map<int, std::string> *names, char *error) {
  const std::string path = against + "/stack.tsv";
  std::ifstream in(path);
  if (!in) {
    std::snprintf(error, 4096, "Cannot read the undistorted run's report %.4000s\n", path.c_str());
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int z;
    std::string name, status;
    // A row needs an integer z, a name and a third word. Other lines, such as a heading, are
    // passed over without an error, so a report with no usable rows leaves the map empty and
    // surfaces only as the failure at the end of Write.
    if (line.empty() || line[0] == '#' || !(words >> z >> name >> status) || status == "missing") continue;
    (*names)[z] = BaseName(name);
  }
  return true;
}

bool MakeTemporaryFolder(std::string *folder, char *error) {
  std::error_code failure;
  std::string pattern = (std::filesystem::temp_directory_path(failure) / "pairreg-against-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so it must run before the truth subfolder's
  // path is built from it.
  if (failure || mkdtemp(pattern.data()) == nullptr ||
      !std::filesystem::create_directory(pattern + "/truth", failure)) {
    std::snprintf(error, 4096, "Could not create a temporary folder for the composed truths\n");
    return false;
  }
  *folder = pattern;
  return true;
}

// The undistorted run's frame position of each node's slice position, /32 as a truth holds it.
std::vector<MapElement> Compose(const MapGrid &truth, const MapGrid &undistorted) {
  const double spacing = truth.Spacing(), edge = undistorted.Spacing();
  // One cell is taken off each side: with spacing 32, a first node at 0 and Right() at 1024, slice
  // positions from 32 to 992 count as placed.
  const double left = undistorted.NodeX(0) + edge, top = undistorted.NodeY(0) + edge;
  const double right = undistorted.Right() - edge, bottom = undistorted.Bottom() - edge;
  std::vector<MapElement> nodes;
  for (int j = 0; j < truth.height; ++j)
    for (int i = 0; i < truth.width; ++i) {
      const double x = truth.Node(i, j).x * spacing, y = truth.Node(i, j).y * spacing;
      double fx, fy;
      undistorted.PositionAt(x, y, &fx, &fy);
      const bool placed = x >= left && x <= right && y >= top && y <= bottom;
      // The frame position is divided by the truth's spacing, not the run map's, because the
      // result is written at the truth's level. At spacing 32, a node holding (10.5, 4) lies at
      // slice pixel (336, 128); if the run puts that at (340, 130), the node becomes (10.625,
      // 4.0625).
      nodes.push_back(MapElement{static_cast<float>(fx / spacing), static_cast<float>(fy / spacing),
                                 placed ? 1.0f : 0.0f});
    }
  return nodes;
}

bool WriteComposite(const std::string &truthPath, const std::string &mapPath, const std::string &outPath,
                    const std::string &name, char *error) {
  MapGrid truth, undistorted;
  if (!truth.Read(truthPath, error) || !undistorted.Read(mapPath, error)) return false;
  // Interpolating between nodes needs at least one whole cell.
  if (undistorted.width < 2 || undistorted.height < 2) {
    std::snprintf(error, 4096, "The map %.4000s has fewer than 2 x 2 nodes\n", mapPath.c_str());
    return false;
  }
  const std::vector<MapElement> nodes = Compose(truth, undistorted);
  // Level, size and offsets are the truth's own, so each composed node keeps its place in the
  // section's image.
  return WriteMap(outPath.c_str(), nodes.data(), truth.level, truth.width, truth.height, truth.offsetX,
                  truth.offsetY, name.c_str(), "undistorted", 0, error) != 0;
}

bool Exists(const std::string &path) {
  std::error_code failure;
  // The error code keeps this from throwing; a failed lookup counts as absent.
  return std::filesystem::exists(path, failure);
}

}  // namespace

CompositeTruths::~CompositeTruths() {
  // An empty name means no folder was made, so there is nothing to remove.
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool CompositeTruths::Write(const StackFiles &files, const std::string &against, char *error) {
  std::map<int, std::string> runNames;
  if (!ReadRunSections(against, &runNames, error) || !MakeTemporaryFolder(&folder_, error)) return false;
  int written = 0;
  for (const ListedSection &section : files.list) {
    const auto run = runNames.find(section.z);
    if (section.missing || run == runNames.end()) continue;
    const std::string truth = TruthPath(files.folder, section.name);
    // The two runs may name the same z differently: the map goes by the run's name, the truth and
    // the composed file by the list's.
    const std::string map = against + "/maps/" + run->second + ".map";
    // An absent file only skips the section, while one that exists but cannot be read ends the
    // whole call.
    if (!Exists(truth) || !Exists(map)) continue;
    if (!WriteComposite(truth, map, TruthPath(folder_, section.name), section.name, error)) return false;
    ++written;
  }
  if (written > 0) return true;
  std::snprintf(error, 4096, "No section of %.2000s has both a truth and a map of its slice in %.2000s/maps\n",
                files.folder.c_str(), against.c_str());
  return false;
}

}  // namespace demopair
