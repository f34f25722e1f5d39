// rotbench_bench.cpp -- the emulated transformKernel beside the host's limit for the same work: one bilinear wrap-around fetch and one store per pixel.
//
// BM_EmulatedTransformKernel times what rotbench times: one launch at the
// benchmark's angle on the emulated device, waited for. BM_HostBilinearLimit
// is the bound to hold it against: a plain AVX2 loop (this file is built
// with -O3 -mavx2 -mfma) over the same rotated coordinates, with the same
// wrap, 8-bit weights and bilinear filter, on two threads. Both report
// Mpixels/s over wall time. bench/rotbench.sh prints them beside the
// figure rotbench itself prints.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "devrt.h"
#include "transform_kernel.h"

namespace {

namespace devrt = pairreg::devrt;

constexpr float kAngle = 0.5f;  // rotbench's angle

// A source with some texture, so that no cache or branch sees a constant.
std::vector<float> SourceTexels(int side) {
  std::vector<float> texels(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      texels[static_cast<std::size_t>(y) * side + x] =
          static_cast<float>((x * 37 + y * 101 + x * y * 13) % 256);
  return texels;
}

void ReportPixels(benchmark::State &state, double pixelsPerIteration) {
  state.counters["Mpixels"] = benchmark::Counter(
      pixelsPerIteration * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

// --- The emulated kernel, as rotbench launches it ---------------------------

void BM_EmulatedTransformKernel(benchmark::State &state) {
  const int side = static_cast<int>(state.range(0));
  const std::vector<float> texels = SourceTexels(side);
  const std::size_t bytes = texels.size() * sizeof(float);
  devrt::ChannelDesc desc;
  devrt::CreateChannelDesc(&desc, 32, 0, 0, 0, devrt::kChannelFloat);
  void *out = nullptr;
  devrt::Array array = nullptr;
  devrt::Texture tex("tex");
  tex.addressMode[0] = tex.addressMode[1] = devrt::kAddressWrap;
  tex.filterMode = devrt::kFilterLinear;
  tex.normalized = 1;
  if (devrt::Malloc(&out, bytes) != 0 || devrt::MallocArray(&array, &desc, side, side) != 0 ||
      devrt::MemcpyToArray(array, 0, 0, texels.data(), bytes) != 0 ||
      devrt::BindTextureToArray(&tex, array, &desc) != 0) {
    state.SkipWithError("device set-up failed");
    return;
  }
  devrt::Dim3 grid, block;
  grid.x = grid.y = static_cast<unsigned>(side) / 8;
  block.x = block.y = 8;
  for (auto _ : state) {
    if (pairreg::LaunchTransformKernel(grid, block, static_cast<float *>(out), side, side,
                                       kAngle, tex) != 0 ||
        devrt::Synchronize() != 0) {
      state.SkipWithError("launch failed");
      break;
    }
  }
  ReportPixels(state, static_cast<double>(side) * side);
  devrt::Free(out);
  devrt::FreeArray(array);
}
BENCHMARK(BM_EmulatedTransformKernel)->Arg(1024)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- The host's limit ----------------------------------------------------------

// The source and the per-column rotation terms of one size, shared by the
// benchmark's threads; each thread writes its own rows of `out`.
struct LimitInputs {
  int side = 0;
  std::vector<float> texels;
  std::vector<float> columnCos, columnSin;  // (x / side - 0.5) * cos, * sin
  std::vector<float> out;
};

const LimitInputs &InputsFor(int side) {
  static std::mutex mutex;
  static std::map<int, LimitInputs> bySide;
  std::lock_guard<std::mutex> lock(mutex);
  LimitInputs &in = bySide[side];
  if (in.side == 0) {
    in.side = side;
    in.texels = SourceTexels(side);
    in.out.assign(in.texels.size(), 0.0f);
    const float c = std::cos(kAngle), s = std::sin(kAngle);
    for (int x = 0; x < side; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(side) - 0.5f;
      in.columnCos.push_back(u * c);
      in.columnSin.push_back(u * s);
    }
  }
  return in;
}

__m256 Lerp8(__m256 p, __m256 q, __m256 w) {
  return _mm256_add_ps(p, _mm256_mul_ps(w, _mm256_sub_ps(q, p)));
}

__m256 Quantise8(__m256 alpha) {
  return _mm256_mul_ps(_mm256_round_ps(_mm256_mul_ps(alpha, _mm256_set1_ps(256.0f)),
                                       _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                       _mm256_set1_ps(1.0f / 256.0f));
}

// Wrapped texel-space taps of eight normalised coordinates on an axis of
// `size` texels: the two indices and the weight of the second.
struct Taps8 {
  __m256i i0, i1;
  __m256 weight;
};

Taps8 WrappedTaps8(__m256 s, int size) {
  const __m256 fraction = _mm256_sub_ps(s, _mm256_floor_ps(s));
  const __m256 x = _mm256_sub_ps(_mm256_mul_ps(fraction, _mm256_set1_ps(static_cast<float>(size))),
                                 _mm256_set1_ps(0.5f));
  const __m256 base = _mm256_floor_ps(x);
  const __m256i n = _mm256_set1_epi32(size);
  __m256i i = _mm256_cvttps_epi32(base);  // -1 .. size
  i = _mm256_add_epi32(i, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), i), n));
  i = _mm256_sub_epi32(i, _mm256_andnot_si256(_mm256_cmpgt_epi32(n, i), n));
  __m256i next = _mm256_add_epi32(i, _mm256_set1_epi32(1));
  next = _mm256_andnot_si256(_mm256_cmpeq_epi32(next, n), next);
  return Taps8{i, next, Quantise8(_mm256_sub_ps(x, base))};
}

void LimitRows(const LimitInputs &in, int firstRow, int endRow, float *out) {
  const int side = in.side;
  const float c = std::cos(kAngle), s = std::sin(kAngle);
  const __m256i stride = _mm256_set1_epi32(side);
  for (int y = firstRow; y < endRow; ++y) {
    const float v = static_cast<float>(y) / static_cast<float>(side) - 0.5f;
    const __m256 rowCos = _mm256_set1_ps(v * c), rowSin = _mm256_set1_ps(v * s);
    const __m256 half = _mm256_set1_ps(0.5f);
    for (int x = 0; x < side; x += 8) {
      const __m256 tu =
          _mm256_add_ps(_mm256_sub_ps(_mm256_loadu_ps(&in.columnCos[x]), rowSin), half);
      const __m256 tv =
          _mm256_add_ps(_mm256_add_ps(rowCos, _mm256_loadu_ps(&in.columnSin[x])), half);
      const Taps8 tx = WrappedTaps8(tu, side), ty = WrappedTaps8(tv, side);
      const __m256i row0 = _mm256_mullo_epi32(ty.i0, stride);
      const __m256i row1 = _mm256_mullo_epi32(ty.i1, stride);
      const float *t = in.texels.data();
      const __m256 t00 = _mm256_i32gather_ps(t, _mm256_add_epi32(row0, tx.i0), 4);
      const __m256 t10 = _mm256_i32gather_ps(t, _mm256_add_epi32(row0, tx.i1), 4);
      const __m256 t01 = _mm256_i32gather_ps(t, _mm256_add_epi32(row1, tx.i0), 4);
      const __m256 t11 = _mm256_i32gather_ps(t, _mm256_add_epi32(row1, tx.i1), 4);
      const __m256 value =
          Lerp8(Lerp8(t00, t10, tx.weight), Lerp8(t01, t11, tx.weight), ty.weight);
      _mm256_storeu_ps(out + static_cast<std::size_t>(y) * side + x, value);
    }
  }
}

void BM_HostBilinearLimit(benchmark::State &state) {
  const LimitInputs &in = InputsFor(static_cast<int>(state.range(0)));
  const int rows = in.side / state.threads();
  const int first = rows * state.thread_index();
  float *out = const_cast<float *>(in.out.data());
  for (auto _ : state) {
    LimitRows(in, first, first + rows, out);
    benchmark::ClobberMemory();
  }
  ReportPixels(state, static_cast<double>(rows) * in.side);
}
BENCHMARK(BM_HostBilinearLimit)
    ->Arg(1024)
    ->Arg(4096)
    ->Threads(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
