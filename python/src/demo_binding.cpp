// demo_binding.cpp -- demo pairs with their true map, and the identity map a demo pair starts from.
#include <cstdlib>
#include <memory>

#include <pairreg/demopair.h>
#include <pairreg/demostack.h>
#include <cstring>

#include "bindings.h"
#include "failure_reason.h"

namespace {

// Makes demo images for Python: a pair with its true map, the identity map of a square image, and
// a stack of sections. Pair and stack generators fill owner structs whose destructors free the
// library's memory on every way out, exceptions included, so what Python receives is always a
// copy. Those two generators run with the GIL released; arrays are built and errors raised only
// after that block has closed.
struct OwnedPair {
  DemoPair pair{};
  ~OwnedPair() { FreeDemoPair(&pair); }
};

// Copies the pixels, since the array outlives the OwnedPair they belong to. The side is widened to
// size_t before it is squared, so the product is not computed in int.
nb::ndarray<nb::numpy, uint8_t> Pixels(const unsigned char *pixels, int size) {
  const std::size_t side = size;
  return ToNumpy(std::vector<uint8_t>(pixels, pixels + side * side), {side, side});
}

nb::tuple MakePair(int size, unsigned long seed, bool sections, bool fold, bool crack) {
  OwnedPair owned;
  char error[4096] = "";
  int made;
  {
    nb::gil_scoped_release released;
    const unsigned defects = (fold ? DEMO_DEFECT_FOLD : 0) | (crack ? DEMO_DEFECT_CRACK : 0);
    made = MakeDemoPairWithDefects(size, seed, DEMO_PAIR_MAX_DISPLACEMENT,
                                   sections ? DEMO_PAIR_SECTIONS : DEMO_PAIR_EASY, defects,
                                   &owned.pair, error);
  }
  if (!made) RaiseValue(OneLine(error));
  const DemoPair &pair = owned.pair;
  nb::object mask = nb::none();
  // A pair without a mask gives None as the fourth item of the tuple, not an empty array.
  if (pair.mask != nullptr) mask = nb::cast(Pixels(pair.mask, pair.size));
  return nb::make_tuple(Pixels(pair.image, pair.size), Pixels(pair.reference, pair.size),
                        MapToPython(pair.truth, pair.truthLevel, pair.truthWidth,
                                    pair.truthHeight, 0, 0),
                        mask);
}

MapTuple IdentityMap(int side) {
  if (side < 1) RaiseValue("an identity map needs an image side of 1 pixel or more");
  int level = 0, width = 0, height = 0;
  // The nodes are a malloc block, hence std::free as the deleter. MapToPython copies them, so the
  // block can go when this function returns.
  const std::unique_ptr<MapElement, void (*)(void *)> nodes(
      DemoIdentityMap(side, &level, &width, &height), std::free);
  if (nodes == nullptr) throw std::bad_alloc();
  return MapToPython(nodes.get(), level, width, height, 0, 0);
}

struct OwnedSpecimen {
  DemoSpecimen *specimen = nullptr;
  ~OwnedSpecimen() { FreeDemoSpecimen(specimen); }
};

struct OwnedSection {
  DemoSection section{};
  ~OwnedSection() { FreeDemoSection(&section); }
};

// Every section of a demo stack of tissue sections, one image after another.
std::string MakeStack(int count, int size, unsigned long seed, std::vector<uint8_t> *volume) {
  DemoStackOptions options;
  DemoStackDefaults(count, size, seed, &options);
  OwnedSpecimen owned;
  char error[4096] = "";
  if (!MakeDemoSpecimen(&options, &owned.specimen, error)) return OneLine(error);
  const std::size_t pixels = static_cast<std::size_t>(size) * size;
  volume->resize(pixels * count);
  for (int z = 0; z < count; ++z) {
    // Declared inside the loop so that each section is freed before the next one is made; only the
    // volume holds them all.
    OwnedSection section;
    if (!MakeDemoSection(owned.specimen, z, &section.section, error)) return OneLine(error);
    // Section z starts at byte pixels * z: with size 64 a section takes 4096 bytes, so section 2
    // starts at byte 8192.
    std::memcpy(volume->data() + pixels * z, section.section.image, pixels);
  }
  return "";
}

nb::ndarray<nb::numpy, uint8_t> DemoStack(int count, int size, unsigned long seed) {
  std::vector<uint8_t> volume;
  std::string problem;
  {
    nb::gil_scoped_release released;
    // MakeStack touches no Python object and hands its failure back as text, which is raised below
    // once the GIL is held again.
    problem = MakeStack(count, size, seed, &volume);
  }
  RequireValue(problem);
  const std::size_t side = size;
  return ToNumpy(std::move(volume), {static_cast<std::size_t>(count), side, side});
}

}  // namespace

void BindDemo(nb::module_ &m) {
  m.def("demo_pair", &MakePair);
  m.def("identity_map", &IdentityMap);
  m.def("demo_stack", &DemoStack);
}
