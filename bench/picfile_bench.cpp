// picfile_bench.cpp -- bytes per second of writing and reading a 4096 x 4096 image as PGM, plain TIFF and deflate TIFF.
#include <benchmark/benchmark.h>

#include <pairreg/picfile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes one synthetic picture to a temporary folder and reads it back, timing each direction
// separately. The benchmark argument indexes kFormats, which supplies both the file name and the
// compression value for WriteImage. Pixels and folder are function-local statics, built on first
// use and shared by all cases. The reading benchmark writes its own input before its loop, so
// either benchmark can run alone through a filter.
constexpr int kSide = 4096;
constexpr int64_t kPixels = static_cast<int64_t>(kSide) * kSide;

// A smooth image with some texture: deflate gets neither a trivial nor an
// incompressible input.
const std::vector<unsigned char> &Picture() {
  static const std::vector<unsigned char> pixels = [] {
    std::vector<unsigned char> p(kPixels);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // At x = 10, y = 10 this is 3 + 2 + (100 & 7 = 4) = 9; the largest x * y, 4095 squared,
        // still fits an int.
        p[static_cast<size_t>(y) * kSide + x] =
            static_cast<unsigned char>((x / 3 + y / 5 + ((x * y) & 7)) & 0xff);
      }
    }
    return p;
  }();
  return pixels;
}

// One folder per run, removed at exit.
const std::string &Folder() {
  static struct Holder {
    std::string path;
    Holder() {
      char pattern[] = "/tmp/picfile_bench-XXXXXX";
      // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
      if (mkdtemp(pattern) == nullptr) std::abort();
      path = pattern;
    }
    ~Holder() {
      // The error_code overload reports failure without a filesystem exception, which must not
      // escape a destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } holder;
  return holder.path;
}

struct Format {
  const char *name;
  int compression;
};
// DenseRange(0, 2) below covers these indices; extend it along with the table.
const Format kFormats[] = {{"image.pgm", 0}, {"plain.tif", 0}, {"deflate.tif", 1}};

std::string PathOf(int format) { return Folder() + "/" + kFormats[format].name; }

bool Write(int format, benchmark::State &state) {
  char error[4096];
  if (WriteImage(PathOf(format).c_str(), Picture().data(), kSide, kSide,
                 kFormats[format].compression, error)) {
    return true;
  }
  state.SkipWithError(error);
  return false;
}

void BM_WriteImage(benchmark::State &state) {
  const int format = static_cast<int>(state.range(0));
  state.SetLabel(kFormats[format].name);
  for (auto _ : state) {
    if (!Write(format, state)) break;
  }
  // Counts one byte per raw pixel, so the deflate rate refers to uncompressed data too.
  state.SetBytesProcessed(state.iterations() * kPixels);
}

// Whole-image ReadImage: the path the registration driver takes.
void BM_ReadImage(benchmark::State &state) {
  const int format = static_cast<int>(state.range(0));
  state.SetLabel(kFormats[format].name);
  if (!Write(format, state)) return;
  const std::string path = PathOf(format);
  for (auto _ : state) {
    unsigned char *image = nullptr;
    int width = 0, height = 0;
    char error[4096];
    if (!ReadImage(path.c_str(), &image, &width, &height, -1, -1, -1, -1, error)) {
      state.SkipWithError(error);
      break;
    }
    benchmark::DoNotOptimize(image[kPixels - 1]);
    // Every successful read hands over a malloc'd buffer; without this each iteration would leak
    // 16 MiB.
    std::free(image);
  }
  state.SetBytesProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_WriteImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
