// coarsealign_bench.cpp -- CoarseAlign on 512 x 512 thumbnails of a demo stack: one call, two calls at once (as the stack makes them), and its errors against the truth.
//
// The sections are 1024 x 1024 demo-stack sections halved by block means,
// as the stack reads them. Run: build/bench/coarsealign_bench
// --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <pairreg/coarsealign.h>
#include <pairreg/demostack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kSectionSide = 1024, kThumbnailSide = 512, kSections = 8;

// x' = c x - s y + tx, y' = s x + c y + ty.
struct Rigid {
  double angle = 0, tx = 0, ty = 0;
  void Apply(double x, double y, double *u, double *v) const {
    const double c = std::cos(angle), s = std::sin(angle);
    *u = c * x - s * y + tx;
    *v = s * x + c * y + ty;
  }
};

// The least-squares rigid map taking image points to the specimen positions
// the truth gives them: the section's coarse placement and whatever turn
// and shift its smooth deformation adds on the whole.
Rigid FitToSpecimen(const DemoSection &section) {
  const int spacing = 1 << section.truthLevel, n = section.truthWidth * section.truthHeight;
  auto image = [&](int k, double *x, double *y) {
    *x = spacing * (k % section.truthWidth);
    *y = spacing * (k / section.truthWidth);
  };
  double px = 0, py = 0, qx = 0, qy = 0, x, y;
  for (int k = 0; k < n; ++k) {
    image(k, &x, &y);
    px += x / n, py += y / n;
    qx += spacing * section.truth[k].x / n, qy += spacing * section.truth[k].y / n;
  }
  double dot = 0, cross = 0;
  for (int k = 0; k < n; ++k) {
    image(k, &x, &y);
    const double ax = x - px, ay = y - py;
    const double bx = spacing * section.truth[k].x - qx, by = spacing * section.truth[k].y - qy;
    dot += ax * bx + ay * by;
    cross += ax * by - ay * bx;
  }
  Rigid fit{std::atan2(cross, dot), 0, 0};
  double u, v;
  fit.Apply(px, py, &u, &v);
  fit.tx = qx - u;
  fit.ty = qy - v;
  return fit;
}

struct Thumbnail {
  std::vector<unsigned char> pixels;
  Rigid toSpecimen;  // in the thumbnail's pixels
};

Thumbnail Halved(const DemoSection &section) {
  Thumbnail out;
  out.pixels.resize(static_cast<std::size_t>(kThumbnailSide) * kThumbnailSide);
  for (int y = 0; y < kThumbnailSide; ++y)
    for (int x = 0; x < kThumbnailSide; ++x) {
      const unsigned char *p = section.image + static_cast<std::size_t>(2 * y) * kSectionSide + 2 * x;
      out.pixels[static_cast<std::size_t>(y) * kThumbnailSide + x] =
          static_cast<unsigned char>((p[0] + p[1] + p[kSectionSide] + p[kSectionSide + 1] + 2) / 4);
    }
  out.toSpecimen = FitToSpecimen(section);
  out.toSpecimen.tx /= 2;
  out.toSpecimen.ty /= 2;
  return out;
}

std::vector<Thumbnail> StackThumbnails(unsigned long seed, bool deformed) {
  DemoStackOptions options;
  DemoStackDefaults(kSections, kSectionSide, seed, &options);
  options.maxRotation = 2.5;  // neighbours up to 5 degrees apart
  // Undeformed, a section's truth is its rigid placement exactly.
  if (!deformed) options.maxDisplacement = 0;
  DemoSpecimen *specimen = nullptr;
  char error[4096];
  if (!MakeDemoSpecimen(&options, &specimen, error)) {
    std::fprintf(stderr, "coarsealign_bench: %s\n", error);
    std::exit(1);
  }
  std::vector<Thumbnail> thumbnails;
  for (int z = 0; z < kSections; ++z) {
    DemoSection section;
    if (!MakeDemoSection(specimen, z, &section, error)) {
      std::fprintf(stderr, "coarsealign_bench: %s\n", error);
      std::exit(1);
    }
    thumbnails.push_back(Halved(section));
    FreeDemoSection(&section);
  }
  FreeDemoSpecimen(specimen);
  return thumbnails;
}

const std::vector<Thumbnail> &Stack() {
  static const std::vector<Thumbnail> stack = StackThumbnails(11, true);
  return stack;
}

pairreg::CoarseMatch Align(const Thumbnail &moving, const Thumbnail &reference) {
  const pairreg::CoarseImage image{moving.pixels.data(), nullptr, kThumbnailSide, kThumbnailSide};
  const pairreg::CoarseImage fixed{reference.pixels.data(), nullptr, kThumbnailSide,
                                   kThumbnailSide};
  pairreg::CoarseMatch match;
  if (const std::string why = pairreg::CoarseAlign(image, fixed, pairreg::CoarseSettings(), &match);
      !why.empty()) {
    std::fprintf(stderr, "coarsealign_bench: %s\n", why.c_str());
    std::exit(1);
  }
  return match;
}

void BM_CoarseAlign(benchmark::State &state) {
  const std::vector<Thumbnail> &stack = Stack();
  for (auto _ : state) benchmark::DoNotOptimize(Align(stack[1], stack[0]));
}

// What the stack does for each pair it pre-aligns: two candidates over
// turns of 30 degrees either way in steps of 2, the first judged by its
// significance against placements that cannot be right.
void BM_StackCandidates(benchmark::State &state) {
  const std::vector<Thumbnail> &stack = Stack();
  const pairreg::CoarseImage image{stack[1].pixels.data(), nullptr, kThumbnailSide, kThumbnailSide};
  const pairreg::CoarseImage fixed{stack[0].pixels.data(), nullptr, kThumbnailSide, kThumbnailSide};
  pairreg::CoarseSettings wide;
  wide.largestAngle = 30;
  wide.angleStep = 2;
  std::vector<pairreg::CoarseMatch> candidates;
  double significance = 0;
  for (auto _ : state) {
    pairreg::CoarseCandidates(image, fixed, wide, 2, &candidates);
    significance = pairreg::CorrelationSignificance(image, fixed, candidates.front().placement);
  }
  state.counters["significance"] = significance;
}

// Section z against z - 1 and z - 2 on two threads, as the stack places a
// section at k = 2.
void BM_CoarseAlignTwoAtOnce(benchmark::State &state) {
  const std::vector<Thumbnail> &stack = Stack();
  for (auto _ : state) {
    pairreg::CoarseMatch first, second;
    std::thread other([&] { first = Align(stack[2], stack[1]); });
    second = Align(stack[2], stack[0]);
    other.join();
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(second);
  }
}

// The found placement against the truth's rigid placement over a grid of the
// moving thumbnail, in thumbnail pixels, and the angle's error, degrees.
void Errors(const pairreg::CoarseMatch &found, const Thumbnail &moving, const Thumbnail &reference,
            double *worstPixels, double *angleDegrees) {
  const pairreg::RigidPlacement &p = found.placement;
  const double c = std::cos(p.angle), s = std::sin(p.angle);
  const Rigid back{-reference.toSpecimen.angle, 0, 0};
  *worstPixels = 0;
  for (int y = 0; y <= kThumbnailSide; y += 32)
    for (int x = 0; x <= kThumbnailSide; x += 32) {
      const double fx = c * (x - p.cx) - s * (y - p.cy) + p.cx + p.tx;
      const double fy = s * (x - p.cx) + c * (y - p.cy) + p.cy + p.ty;
      double sx, sy, tx, ty;
      moving.toSpecimen.Apply(x, y, &sx, &sy);
      back.Apply(sx - reference.toSpecimen.tx, sy - reference.toSpecimen.ty, &tx, &ty);
      *worstPixels = std::max(*worstPixels, std::hypot(fx - tx, fy - ty));
    }
  const double truth = moving.toSpecimen.angle - reference.toSpecimen.angle;
  *angleDegrees = std::fabs(std::remainder(p.angle - truth, 2 * M_PI)) * 180 / M_PI;
}

// Every pair (z - d, z), d = 1, 2, of stacks the search was not tuned on,
// deformed or not (argument 1 or 0), and each section against the other
// stack's: the worst errors, the neighbours' lowest peak and the strangers'
// highest.
void BM_CoarseAlignAccuracy(benchmark::State &state) {
  const bool deformed = state.range(0) != 0;
  const std::vector<Thumbnail> stack = StackThumbnails(deformed ? 11 : 17, deformed);
  const std::vector<Thumbnail> other = StackThumbnails(29, deformed);
  double worstPixels = 0, worstAngle = 0, lowestPeak = 1, strangerPeak = 0;
  for (auto _ : state)
    for (int z = 1; z < kSections; ++z) {
      for (int d = 1; d <= std::min(2, z); ++d) {
        const pairreg::CoarseMatch match = Align(stack[z], stack[z - d]);
        double pixels, degrees;
        Errors(match, stack[z], stack[z - d], &pixels, &degrees);
        worstPixels = std::max(worstPixels, pixels);
        worstAngle = std::max(worstAngle, degrees);
        lowestPeak = std::min(lowestPeak, match.peak);
      }
      strangerPeak = std::max(strangerPeak, Align(stack[z], other[z]).peak);
    }
  state.counters["worst_px"] = worstPixels;
  state.counters["worst_deg"] = worstAngle;
  state.counters["lowest_peak"] = lowestPeak;
  state.counters["stranger_peak"] = strangerPeak;
}

}  // namespace

BENCHMARK(BM_CoarseAlign)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StackCandidates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoarseAlignTwoAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoarseAlignAccuracy)->ArgName("deformed")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
