// pictures_bench.cpp -- seconds for an overlay and an error plot of large pairs, square and not; under /usr/bin/time -v one case gives the picture work's peak memory.
#include <benchmark/benchmark.h>

#include <pairreg/pictures.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Texture at several scales, so that PNG encoding and warping see neither
// a flat nor a noise image.
std::vector<unsigned char> Texture(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] =
          static_cast<unsigned char>((x / 3 + y / 5 + ((x * y) & 7) + (x >> 6) * 13) & 0xff);
  return pixels;
}

// A level-5 map over a width x height image with a smooth deformation of
// up to 8 pixels, as a registration hands out.
struct WavyMap {
  static constexpr int kLevel = 5;
  WavyMap(int width, int height)
      : columns((width + 31) / 32 + 1), rows((height + 31) / 32 + 1),
        nodes(static_cast<size_t>(columns) * rows) {
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i)
        nodes[static_cast<size_t>(j) * columns + i] = {
            static_cast<float>(i + 0.25 * std::sin(j * 0.05)),
            static_cast<float>(j + 0.25 * std::cos(i * 0.07)), 1.0f};
  }
  MapGrid Grid() const { return {nodes.data(), kLevel, columns, rows, 0, 0}; }
  int columns, rows;
  std::vector<MapElement> nodes;
};

// Times `write`, a picture writer with all but its path and error bound,
// and removes the picture.
template <typename Write>
void TimeWriting(benchmark::State &state, Write write) {
  const std::string path = "/tmp/pictures_bench-" + std::to_string(getpid()) + ".png";
  char error[4096];
  for (auto _ : state) {
    if (!write(path.c_str(), error)) {
      state.SkipWithError(error);
      break;
    }
  }
  std::remove(path.c_str());
}

// Arguments: image width and height, reference width and height.
void BM_Overlay(benchmark::State &state) {
  const int imageWidth = state.range(0), imageHeight = state.range(1);
  const int referenceWidth = state.range(2), referenceHeight = state.range(3);
  const std::vector<unsigned char> image = Texture(imageWidth, imageHeight);
  const std::vector<unsigned char> reference = Texture(referenceWidth, referenceHeight);
  const WavyMap before(imageWidth, imageHeight), after(imageWidth, imageHeight);
  const MapGrid beforeGrid = before.Grid(), afterGrid = after.Grid();
  TimeWriting(state, [&](const char *path, char *error) {
    return WriteOverlayPngOf(path, image.data(), imageWidth, imageHeight, reference.data(),
                             referenceWidth, referenceHeight, &beforeGrid, &afterGrid, error);
  });
}
BENCHMARK(BM_Overlay)
    ->Args({2048, 2048, 2048, 2048})
    ->Args({8192, 8192, 8192, 8192})
    ->Args({16384, 16384, 16384, 16384})
    ->Args({6000, 9000, 7000, 8000})
    ->Unit(benchmark::kMillisecond);

void BM_ErrorPlot(benchmark::State &state) {
  const int width = state.range(0), height = state.range(1);
  const std::vector<unsigned char> image = Texture(width, height);
  const WavyMap truth(width, height), map(width, height);
  const MapGrid truthGrid = truth.Grid(), mapGrid = map.Grid();
  TimeWriting(state, [&](const char *path, char *error) {
    return WriteErrorPlotPngOf(path, image.data(), width, height, &truthGrid, &mapGrid, 10.0,
                               error);
  });
}
BENCHMARK(BM_ErrorPlot)->Args({8192, 8192})->Args({6000, 9000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
