// map_binding.cpp -- map files read and written whole, and a map's points and inverse.
#include <cstdlib>
#include <memory>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>

#include "bindings.h"
#include "failure_reason.h"
#include "pair_checks.h"

namespace {

// Reads and writes map files for Python, and evaluates a map or its inverse at points. A grid that
// arrives as an array is viewed in place through GridOf and must pass CheckGrid before the library
// sees it. The library calls then run on plain memory with the GIL released, and failures are
// raised after it is taken back: OSError for files, ValueError for bad arguments or a failed
// inverse.
std::string CheckGrid(const MapGrid &grid) {
  std::string problem = CheckInitialMap(grid.width, grid.height);
  // The reach is looked at only when the node counts passed, so the caller gets one problem, the
  // size first.
  if (problem.empty()) problem = CheckInitialMapReach(grid.level, grid.offsetX, grid.offsetY);
  return problem;
}

nb::tuple ReadMapFile(const std::string &path) {
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  char image[4096] = "", reference[4096] = "", error[4096] = "";
  int read;
  {
    nb::gil_scoped_release released;
    read = ReadMap(path.c_str(), &nodes, &level, &width, &height, &offsetX, &offsetY, image,
                   reference, error);
  }
  if (!read) RaiseOs("cannot read map " + path + ": " + OneLine(error));
  // The nodes are a malloc block that is now ours. The owner frees it even when building the tuple
  // throws, and MapToPython has copied the values by then.
  const std::unique_ptr<MapElement, void (*)(void *)> owned(nodes, std::free);
  return nb::make_tuple(MapToPython(nodes, level, width, height, offsetX, offsetY),
                        std::string(image), std::string(reference));
}

void WriteMapFile(const std::string &path, int level, int offsetX, int offsetY, Nodes nodes,
                  const std::string &image, const std::string &reference) {
  const MapGrid grid = GridOf(level, offsetX, offsetY, nodes);
  // The grid and both names are checked before the writer is called, so a refused argument leaves
  // an existing file at that path as it was.
  RequireValue(CheckGrid(grid));
  RequireValue(CheckStorableName(image.c_str()));
  RequireValue(CheckStorableName(reference.c_str()));
  char error[4096] = "";
  int written;
  {
    nb::gil_scoped_release released;
    written = WriteMapWhole(path.c_str(), &grid, image.c_str(), reference.c_str(), error);
  }
  if (!written) RaiseOs("cannot write map " + path + ": " + OneLine(error));
}

nb::ndarray<nb::numpy, double> MapPoints(int level, int offsetX, int offsetY, Nodes nodes,
                                         Points points) {
  const MapGrid grid = GridOf(level, offsetX, offsetY, nodes);
  RequireValue(CheckGrid(grid));
  const std::size_t count = points.shape(0);
  // Points are x, y pairs laid end to end, in and out: point 3 is read from p[6] and p[7] and
  // written to mapped[6] and mapped[7]. With no points the loop does nothing and the result has
  // shape (0, 2).
  std::vector<double> mapped(2 * count);
  {
    nb::gil_scoped_release released;
    const double *p = points.data();
    for (std::size_t k = 0; k < count; ++k)
      MapPositionAt(grid.nodes, grid.level, grid.width, grid.height, grid.offsetX, grid.offsetY,
                    p[2 * k], p[2 * k + 1], &mapped[2 * k], &mapped[2 * k + 1]);
  }
  return ToNumpy(std::move(mapped), {count, 2});
}

nb::ndarray<nb::numpy, float> InversePoints(int level, int offsetX, int offsetY, Nodes nodes,
                                            int width, int height, int outWidth, int outHeight) {
  const MapGrid grid = GridOf(level, offsetX, offsetY, nodes);
  RequireValue(CheckGrid(grid));
  // Checked ahead of the allocation below, where a negative side turned into size_t would ask for
  // an enormous vector.
  if (width < 1 || height < 1 || outWidth < 1 || outHeight < 1)
    RaiseValue("a field needs an image and a frame with pixels");
  // Two floats for each frame pixel, so a frame of 100 x 50 takes 10000. The cast comes early
  // enough to keep the whole product out of int.
  std::vector<float> points(2 * static_cast<std::size_t>(outWidth) * outHeight);
  char error[4096] = "";
  int done;
  {
    nb::gil_scoped_release released;
    done = InverseMapPoints(&grid, width, height, outWidth, outHeight, points.data(), error);
  }
  if (!done) RaiseValue(OneLine(error));
  // Rows come first, so result[y, x] holds the pair for frame pixel (x, y).
  return ToNumpy(std::move(points), {static_cast<std::size_t>(outHeight),
                                     static_cast<std::size_t>(outWidth), 2});
}

}  // namespace

void BindMaps(nb::module_ &m) {
  m.def("read_map", &ReadMapFile);
  m.def("write_map", &WriteMapFile);
  m.def("map_points", &MapPoints);
  m.def("inverse_points", &InversePoints);
}
