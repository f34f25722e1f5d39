// anyimage_bench.cpp -- pixels per second of ReadSectionImage on an 8192 x 8192 16-bit tiled TIFF, at scale 0 and 2.
//
// Peak memory of one scale alone:
//   /usr/bin/time -v build/bench/anyimage_bench --benchmark_filter='/2$'
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <pairreg/anyimage.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 8192, kTile = 256;
constexpr int64_t kPixels = static_cast<int64_t>(kSide) * kSide;

// A smooth 12-bit-like gradient with texture, written a tile at a time so
// that the writer never holds the image.
bool WriteSection(const std::string &path) {
  TIFF *tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(kSide));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(kSide));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(kTile));
  TIFFSetField(tiff, TIFFTAG_TILELENGTH, static_cast<uint32_t>(kTile));
  std::vector<uint16_t> tile(kTile * kTile);
  bool ok = true;
  for (int ty = 0; ty < kSide && ok; ty += kTile) {
    for (int tx = 0; tx < kSide && ok; tx += kTile) {
      for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
          const int gx = tx + x, gy = ty + y;
          tile[y * kTile + x] = static_cast<uint16_t>(gx / 4 + gy / 8 + ((gx * gy) & 255));
        }
      }
      ok = TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0;
    }
  }
  TIFFClose(tiff);
  return ok;
}

// The fixture, written once per run and removed at exit.
const std::string &SectionPath() {
  static struct Holder {
    std::string folder, path;
    Holder() {
      char pattern[] = "/tmp/anyimage_bench-XXXXXX";
      if (mkdtemp(pattern) == nullptr) std::abort();
      folder = pattern;
      path = folder + "/section16.tif";
      if (!WriteSection(path)) std::abort();
    }
    ~Holder() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } holder;
  return holder.path;
}

void BM_ReadSection16BitTiled(benchmark::State &state) {
  const std::string &path = SectionPath();
  pairreg::ImageReadOptions options;
  options.scale = static_cast<int>(state.range(0));
  for (auto _ : state) {
    pairreg::GrayImage image;
    const std::string why = pairreg::ReadSectionImage(path, options, &image);
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    benchmark::DoNotOptimize(image.pixels.back());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.SetBytesProcessed(state.iterations() * kPixels * 2);
}

BENCHMARK(BM_ReadSection16BitTiled)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
