// align_binding.cpp -- align: a pair of arrays registered as pairalign registers a pair of files.
#include <cstdlib>
#include <cstring>
#include <optional>

#include <pairreg/refine.h>

#include "bindings.h"
#include "gray_arrays.h"
#include "interrupts.h"
#include "pair_loading.h"
#include "pair_registration.h"

namespace {

using MaybeMask = std::optional<AnyImage>;

// Registers two arrays held in memory. Align packs its arguments into one request, releases the
// GIL and runs Register, which loads both sections and the initial map, waits for its turn at the
// drand48 sequence, seeds it and searches. Loading comes before the turn is taken, so a pair
// refused there does not hold up another thread's registration. The steps hand a refusal back as a
// string, empty for success, and Align raises it once it holds the GIL again.
struct AlignRequest {
  AnyImage moving, reference;
  MaybeMask movingMask, referenceMask;
  int level, offsetX, offsetY;
  Nodes initial;
  EngineOptions engine;
  unsigned long long seed;
};

std::string LoadSection(const std::string &name, const AnyImage &array, const MaybeMask &maskArray,
                        const EngineOptions &engine, Section *section) {
  pairreg::ImageReadReport report;
  std::string problem =
      pairreg::MapSectionSamples(name, SamplesOf(name, array), ReadOptionsOf(engine),
                                 &section->image, &report);
  if (!problem.empty()) return problem;
  section->fileWidth = report.fileWidth;
  section->fileHeight = report.fileHeight;
  // The unrefined search takes no masks, so a mask given with it is passed over here and
  // section->mask stays as it was.
  if (!engine.refined || !maskArray) return "";
  const std::string maskName = name + "'s mask";
  return pairreg::ReduceSectionMask(maskName, name, SamplesOf(maskName, *maskArray),
                                    report.fileWidth, report.fileHeight, engine.scale,
                                    &section->mask);
}

// Checks as pairalign checks before it registers; "" or the first reason.
std::string Load(const AlignRequest &request, LoadedPair *pair) {
  std::string problem = LoadSection("the moving image", request.moving, request.movingMask,
                                    request.engine, &pair->image);
  if (problem.empty())
    problem = LoadSection("the reference", request.reference, request.referenceMask,
                          request.engine, &pair->reference);
  if (!problem.empty()) return problem;
  InitialMap &initial = pair->initial;
  const MapGrid grid = GridOf(request.level, request.offsetX, request.offsetY, request.initial);
  const std::size_t bytes = sizeof(MapElement) * grid.width * grid.height;
  // malloc(0) may return null, which the next line would take for lack of memory, so an empty grid
  // still asks for one byte.
  initial.nodes = static_cast<MapElement *>(std::malloc(bytes == 0 ? 1 : bytes));
  if (initial.nodes == nullptr) throw std::bad_alloc();
  std::memcpy(initial.nodes, grid.nodes, bytes);
  initial.level = grid.level;
  initial.width = grid.width;
  initial.height = grid.height;
  initial.offsetX = grid.offsetX;
  initial.offsetY = grid.offsetY;
  return CheckLoadedPair(request.engine, pair);
}

std::string Register(const AlignRequest &request, FinestMap *map, float *correlation) {
  LoadedPair loaded;
  if (std::string problem = Load(request, &loaded); !problem.empty()) return problem;
  // The turn is held until the registration returns. Seeding before it would let another thread
  // draw from the sequence or reseed it in between. Waiting here with the GIL held could block the
  // run that has the turn, since its interrupt question needs the GIL.
  const std::unique_lock<std::mutex> turn = TakeRandomSequence();
  SeedRandom48(request.seed);
  return RegisterLoadedPair(request.engine, loaded, map, correlation);
}

nb::tuple Align(AnyImage moving, AnyImage reference, int level, int offsetX, int offsetY,
                Nodes initial, bool refined, MaybeMask movingMask, MaybeMask referenceMask,
                int scale, unsigned long long seed, int threads, double rangeLow,
                double rangeHigh) {
  AlignRequest request{moving, reference, movingMask, referenceMask, level, offsetX, offsetY,
                       initial, {}, seed};
  request.engine.refined = refined;
  request.engine.threads = threads;
  request.engine.scale = scale;
  request.engine.range = RangeOf(rangeLow, rangeHigh);
  // Ctrl-C ends the refinement between its passes; the unfinished map is dropped.
  Interrupts interrupts;
  // The question keeps a pointer to `interrupts`, which therefore has to outlive the registration.
  request.engine.shouldStop = interrupts.Question();
  FinestMap map;
  float correlation = 0;
  std::string problem;
  {
    nb::gil_scoped_release released;
    problem = Register(request, &map, &correlation);
  }
  // This comes before the check of `problem`, so that an interrupted call raises the signal's own
  // exception and not a ValueError about the run it cut short.
  interrupts.RaiseIfRaised();
  RequireValue(problem);
  return nb::make_tuple(
      MapToPython(map.nodes.data(), map.level, map.width, map.height, map.offsetX, map.offsetY),
      correlation);
}

}  // namespace

void BindAlign(nb::module_ &m) {
  m.def("align", &Align, nb::arg("moving"), nb::arg("reference"), nb::arg("level"),
        nb::arg("offset_x"), nb::arg("offset_y"), nb::arg("initial"), nb::arg("refined"),
        nb::arg("mask_moving").none(), nb::arg("mask_reference").none(), nb::arg("scale"),
        nb::arg("seed"), nb::arg("threads"), nb::arg("range_low"), nb::arg("range_high"));
  // align takes its seed from the caller; this gives the one derived from the names' last path
  // components, so a/s1.png and b/s1.png count alike.
  m.def("pair_seed", [](const std::string &image, const std::string &reference) {
    return PairRandomSeed(image.c_str(), reference.c_str());
  });
}
