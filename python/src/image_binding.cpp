// image_binding.cpp -- image files through anyimage and picfile, and warp as pairreg_warp warps.
#include <pairreg/anyimage.h>
#include <pairreg/stackrender.h>

#include "bindings.h"
#include "failure_reason.h"
#include "gray_arrays.h"

namespace {

// The largest output, as pairreg_warp allows.
constexpr long long kMaxOutputPixels = 1LL << 30;

// Carries gray images between files, numpy arrays and the map renderers. The entries prepare their
// inputs, release the GIL for the reading, writing or drawing, and take it back before they raise
// a problem or build an array. Until then a problem waits in a string or an error buffer. Finished
// pixels leave through ToNumpy, which gives the vector itself to numpy, shaped rows first: an
// image 640 wide and 480 high becomes (480, 640).
nb::ndarray<nb::numpy, uint8_t> ImageToNumpy(pairreg::GrayImage &&image) {
  const std::size_t height = image.height, width = image.width;
  return ToNumpy(std::move(image.pixels), {height, width});
}

// A failed read raises OSError, while a problem with an array passed in, as in Warp, raises
// ValueError.
nb::ndarray<nb::numpy, uint8_t> ReadImage(const std::string &path, double rangeLow,
                                          double rangeHigh) {
  pairreg::GrayImage image;
  std::string problem;
  {
    nb::gil_scoped_release released;
    pairreg::ImageReadOptions options;
    options.range = RangeOf(rangeLow, rangeHigh);
    problem = pairreg::ReadGrayImage(path, options, &image);
  }
  // The reader's lines begin with the file's name.
  if (!problem.empty()) RaiseOs("cannot read image " + problem);
  return ImageToNumpy(std::move(image));
}

void WriteImage(const std::string &path, Image<uint8_t> image) {
  char error[4096] = "";
  int written;
  {
    nb::gil_scoped_release released;
    // The array's shape is (height, width) but the writer takes the width first, hence shape(1)
    // before shape(0).
    written = WriteImageWhole(path.c_str(), image.data(), static_cast<int>(image.shape(1)),
                              static_cast<int>(image.shape(0)), error);
  }
  if (!written) RaiseOs("cannot write image " + path + ": " + OneLine(error));
}

nb::ndarray<nb::numpy, uint8_t> Warp(AnyImage image, int level, int offsetX, int offsetY,
                                     Nodes nodes, int outWidth, int outHeight, double rangeLow,
                                     double rangeHigh) {
  // Each side is tested by itself because two negative sides would have a positive product. The
  // product is taken in long long: 65536 x 65536 is 2^32, which an int cannot hold, and is
  // refused, while 32768 x 32768 is exactly 2^30 and passes.
  if (outWidth < 1 || outHeight < 1 ||
      static_cast<long long>(outWidth) * outHeight > kMaxOutputPixels)
    RaiseValue("cannot warp into " + std::to_string(outWidth) + " x " +
               std::to_string(outHeight) + " pixels (1 to 2^30 pixels)");
  // The grid refers to the memory of `nodes`, which is a by-value parameter and so lives through
  // the stretch without the GIL.
  const MapGrid grid = GridOf(level, offsetX, offsetY, nodes);
  const pairreg::GraySamples samples = SamplesOf("the image", image);
  pairreg::GrayImage gray, warped;
  std::string problem;
  char error[4096] = "";
  {
    nb::gil_scoped_release released;
    pairreg::ImageReadOptions options;
    options.range = RangeOf(rangeLow, rangeHigh);
    problem = pairreg::MapGraySamples("the image", samples, options, &gray);
    if (problem.empty()) {
      warped.width = outWidth;
      warped.height = outHeight;
      // WarpImage gets only a bare pointer to write through, so the buffer must have its full size
      // first. The cast keeps the product out of int.
      warped.pixels.resize(static_cast<std::size_t>(outWidth) * outHeight);
      if (!WarpImage(gray.pixels.data(), gray.width, gray.height, &grid, outWidth, outHeight, 0,
                     warped.pixels.data(), error))
        problem = "cannot warp the image: " + OneLine(error);
    }
  }
  RequireValue(problem);
  return ImageToNumpy(std::move(warped));
}

// `draw(samples, grid, &rendered)` with the GIL released, its refusal raised.
template <typename Rendered, typename Draw>
Rendered RenderReleased(const AnyImage &image, int level, int offsetX, int offsetY,
                        const Nodes &nodes, const Draw &draw) {
  // The grid and samples are made while the GIL is still held, since both calls take nanobind
  // arrays and SamplesOf may raise. `draw` then runs without the GIL and must not touch Python
  // objects.
  const MapGrid grid = GridOf(level, offsetX, offsetY, nodes);
  const pairreg::GraySamples samples = SamplesOf("the section", image);
  Rendered rendered;
  std::string problem;
  {
    nb::gil_scoped_release released;
    problem = draw(samples, grid, &rendered);
  }
  // On a refusal this raises, and whatever `draw` left in `rendered` is dropped.
  RequireValue(problem);
  return rendered;
}

// A section reduced by 2^scale and drawn through its map into the stack
// frame reduced alike, as pairreg_stack renders a section file.
nb::ndarray<nb::numpy, uint8_t> RenderSection(AnyImage image, int level, int offsetX,
                                              int offsetY, Nodes nodes, int frameWidth,
                                              int frameHeight, int scale, double rangeLow,
                                              double rangeHigh) {
  const auto draw = [&](const pairreg::GraySamples &samples, const MapGrid &grid,
                        pairreg::GrayImage *rendered) {
    pairreg::GrayImage section;
    pairreg::ImageReadOptions options;
    options.range = RangeOf(rangeLow, rangeHigh);
    // The section is reduced while its samples are mapped to gray, and the same scale goes to the
    // renderer below, which needs it to fit the map and frame to the smaller section.
    options.scale = scale;
    std::string problem = pairreg::MapGraySamples("the section", samples, options, &section);
    if (problem.empty())
      problem = pairreg::RenderReducedSection("the section", section, grid, frameWidth,
                                              frameHeight, scale, rendered);
    return problem;
  };
  // The result type has to be named: it appears only as RenderReleased's return type and cannot be
  // deduced from the arguments.
  return ImageToNumpy(
      RenderReleased<pairreg::GrayImage>(image, level, offsetX, offsetY, nodes, draw));
}

// RenderSection of a section's own values, 8 or 16 bits as they are, as
// pairreg_stack renders a deeper stack.
nb::ndarray<nb::numpy, uint16_t> RenderSectionValues(AnyImage image, int level, int offsetX,
                                                     int offsetY, Nodes nodes, int frameWidth,
                                                     int frameHeight, int scale) {
  // Unlike RenderSection this takes no gray range, because the values are not mapped to 8-bit
  // gray; the array returned is uint16 whatever the input's depth.
  const auto draw = [&](const pairreg::GraySamples &samples, const MapGrid &grid,
                        pairreg::GrayPage *rendered) {
    pairreg::GrayValues section;
    std::string problem = pairreg::ReduceGraySamples("the section", samples, scale, &section);
    if (problem.empty())
      problem = pairreg::RenderReducedValues("the section", section, grid, frameWidth,
                                             frameHeight, scale, rendered);
    return problem;
  };
  pairreg::GrayPage rendered =
      RenderReleased<pairreg::GrayPage>(image, level, offsetX, offsetY, nodes, draw);
  const std::size_t height = rendered.height, width = rendered.width;
  return ToNumpy(std::move(rendered.pixels16), {height, width});
}

}  // namespace

// No argument names are given, so Python can pass these arguments by position only, unlike those
// of align.
void BindImages(nb::module_ &m) {
  m.def("read_image", &ReadImage);
  m.def("write_image", &WriteImage);
  m.def("warp", &Warp);
  m.def("render_section", &RenderSection);
  m.def("render_section_values", &RenderSectionValues);
}
