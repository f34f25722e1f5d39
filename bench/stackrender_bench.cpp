// stackrender_bench.cpp -- RenderSection of a 1024 x 1024 section turned and shifted into a 1200 x 1200 frame at scales 0 and 1; WriteVolumeTiff of 100 pages of 512 x 512.
#include <benchmark/benchmark.h>
#include <pairreg/picfile.h>
#include <pairreg/stackrender.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Times the rendering of one warped section and the writing of a whole volume, on generated gray
// images. The fixture writes the section into a temporary folder on first use and removes that
// folder, volume included, when the program ends. Rendering reads that file through TurnedMap's
// grid; the volume writer asks a callback for pages held in memory.
constexpr int kSection = 1024, kFrame = 1200, kLevel = 6;
constexpr int kPage = 512, kPages = 100;

// Texture like a section's: smooth structure with fine grain on top.
unsigned char Texture(int x, int y, int z) {
  // The sum on the next line stays between 120 - 60 = 60 and 120 + 60 + 30 = 210, so the cast to a
  // byte cannot wrap and no pixel is 0.
  const double smooth = 60 * std::sin((x + 3 * z) / 23.0) * std::cos((y - 2 * z) / 17.0);
  return static_cast<unsigned char>(120 + smooth + ((x * 7 + y * 13 + x * y + z) % 31));
}

struct Fixture {
  std::string folder, section;
  Fixture() {
    char pattern[] = "/tmp/stackrender_bench-XXXXXX";
    // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array.
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder = pattern;
    section = folder + "/section.pgm";
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kSection; ++y)
      for (int x = 0; x < kSection; ++x) pixels.push_back(Texture(x, y, 0));
    char error[4096];
    if (!WriteImage(section.c_str(), pixels.data(), kSection, kSection, 0, error)) std::abort();
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const Fixture &TheFixture() {
  static Fixture fixture;
  return fixture;
}

// A turn of 0.1 rad about the section's centre and a shift of (60, 40).
std::vector<MapElement> TurnedMap(int nodes) {
  const double spacing = 1 << kLevel, centre = kSection / 2.0;
  const double c = std::cos(0.1), s = std::sin(0.1);
  std::vector<MapElement> map;
  for (int j = 0; j < nodes; ++j)
    for (int i = 0; i < nodes; ++i) {
      const double x = i * spacing - centre, y = j * spacing - centre;
      // Node (8, 8) is the centre, x = y = 0, so it maps to (572 / 64, 552 / 64) = (8.9375, 8.625)
      // in map units.
      map.push_back({static_cast<float>((c * x - s * y + centre + 60) / spacing),
                     static_cast<float>((s * x + c * y + centre + 40) / spacing), 1.0f});
    }
  return map;
}

void BM_RenderSection(benchmark::State &state) {
  const int scale = static_cast<int>(state.range(0));
  // 1024 / 64 + 1 = 17 nodes a side: the last one lies on the section's far edge.
  const int nodes = kSection / (1 << kLevel) + 1;
  const std::vector<MapElement> nodesOf = TurnedMap(nodes);
  const MapGrid map{nodesOf.data(), kLevel, nodes, nodes, 0, 0};
  for (auto _ : state) {
    pairreg::GrayImage out;
    const std::string why =
        pairreg::RenderSection(TheFixture().section, {}, map, kFrame, kFrame, scale, &out);
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    benchmark::DoNotOptimize(out.pixels.back());
  }
  state.SetItemsProcessed(state.iterations() * kSection * kSection);
}

BENCHMARK(BM_RenderSection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pages are made beforehand, so that the figure is the writer's own.
void BM_WriteVolume(benchmark::State &state) {
  const std::string path = TheFixture().folder + "/volume.tif";
  // Eight pages serve all hundred in turn: page 99 takes made[99 % 8], which is made[3].
  std::vector<pairreg::GrayImage> made(8, pairreg::GrayImage{kPage, kPage, {}});
  for (std::size_t z = 0; z < made.size(); ++z)
    for (int y = 0; y < kPage; ++y)
      for (int x = 0; x < kPage; ++x) made[z].pixels.push_back(Texture(x, y, z));
  for (auto _ : state) {
    const std::string why =
        pairreg::WriteVolumeTiff(path, kPage, kPage, kPages, [&](int z, pairreg::GrayImage *out) {
          *out = made[z % made.size()];
          return std::string();
        });
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
  // Size on disk after the last iteration; the byte rate counts raw pixels instead, 26,214,400 an
  // iteration.
  state.counters["MB"] = std::filesystem::file_size(path) / 1e6;
  state.SetBytesProcessed(state.iterations() * kPages * kPage * kPage);
}

BENCHMARK(BM_WriteVolume)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
