// coarse_align.cpp -- the trial angles, their narrowing, and the placement in full-resolution pixels.
#include <pairreg/coarsealign.h>

#include <algorithm>
#include <cmath>

#include "coarse_correlation.h"
#include "coarse_plane.h"
#include "phase_correlation.h"

namespace pairreg {

namespace {

constexpr double kDegree = M_PI / 180.0;
// The grid's local peaks screened for each candidate asked for.
constexpr int kScreened = 4;

int PowerOfTwoAtLeast(int n) {
  int side = 1;
  while (side < n) side *= 2;
  return side;
}

struct Trial {
  double degrees = 0;
  Peak peak;
};

class AngleSearch {
 public:
  AngleSearch(const CoarsePlane &moving, const CoarsePlane &reference)
      : moving_(Tapered(moving)),
        side_(PowerOfTwoAtLeast(2 * std::max({moving.width, moving.height, reference.width,
                                              reference.height}))),
        reference_(SpectrumOf(Prepared(reference), reference.width, reference.height, side_)) {}

  Trial At(double degrees) const {
    const CoarsePlane turned = Turned(moving_, degrees * kDegree);
    const Spectrum spectrum = SpectrumOf(Prepared(turned), turned.width, turned.height, side_);
    return {degrees, CorrelationPeak(reference_, spectrum)};
  }

 private:
  // Tapered before it is turned, so that its turned edges fade as the
  // reference's do rather than cut across the correlation.
  const CoarsePlane moving_;
  const int side_;
  const Spectrum reference_;
};

// Every angle of a grid of `step` over [-largest, largest], in order.
std::vector<Trial> GridTrials(const AngleSearch &search, const CoarseSettings &settings) {
  std::vector<Trial> trials;
  const int steps = static_cast<int>(std::floor(settings.largestAngle / settings.angleStep + 1e-9));
  for (int k = -steps; k <= steps; ++k) trials.push_back(search.At(k * settings.angleStep));
  return trials;
}

// The grid's local peaks along the angle, the highest first, at most
// `count`: turns that fit the two images in different ways.
std::vector<Trial> LocalPeaks(const std::vector<Trial> &grid, int count) {
  std::vector<Trial> peaks;
  for (std::size_t k = 0; k < grid.size(); ++k) {
    const double h = grid[k].peak.height;
    if ((k > 0 && grid[k - 1].peak.height > h) || (k + 1 < grid.size() && grid[k + 1].peak.height >= h))
      continue;
    peaks.push_back(grid[k]);
  }
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const Trial &a, const Trial &b) { return a.peak.height > b.peak.height; });
  if (static_cast<int>(peaks.size()) > count) peaks.resize(count);
  return peaks;
}

// `best` narrowed by halving the step around it while the step is at
// least `finest`.
Trial Narrowed(const AngleSearch &search, Trial best, double step, double finest) {
  for (double s = step; s >= finest - 1e-9; s /= 2) {
    const double centre = best.degrees;
    for (const double a : {centre - s, centre + s}) {
      const Trial trial = search.At(a);
      if (trial.peak.height > best.peak.height) best = trial;
    }
  }
  return best;
}

// The placement a trial on planes reduced by `factor` stands for: the
// reduced plane turned about its centre; in full pixels, about the same
// point.
RigidPlacement PlacementOf(const Trial &trial, const CoarsePlane &moving, int factor) {
  RigidPlacement placement;
  placement.angle = trial.degrees * kDegree;
  placement.cx = factor * moving.width / 2.0;
  placement.cy = factor * moving.height / 2.0;
  placement.tx = factor * trial.peak.dx;
  placement.ty = factor * trial.peak.dy;
  return placement;
}

// A trial and how well its placement makes the images correlate (NAN
// where they overlap too little).
struct Scored {
  double fit;
  Trial trial;
};

// The `count` trials (found on planes like `found`, reduced by
// `foundFactor`) whose placements make the planes `moving` and `fixed`
// (reduced by `factor`) correlate best, in that order. On small or faint
// images a chance peak often stands higher than the true one, but it never
// fits the images as well.
std::vector<Scored> Screened(const std::vector<Trial> &trials, const CoarsePlane &moving,
                             const CoarsePlane &fixed, int factor, const CoarsePlane &found,
                             int foundFactor, int count) {
  std::vector<Scored> scored;
  for (const Trial &trial : trials)
    scored.push_back({PlanesCorrelation(moving, fixed, factor, PlacementOf(trial, found, foundFactor)),
                      trial});
  const auto rank = [](double fit) { return std::isfinite(fit) ? fit : -2.0; };
  std::stable_sort(scored.begin(), scored.end(),
                   [&](const Scored &a, const Scored &b) { return rank(a.fit) > rank(b.fit); });
  if (static_cast<int>(scored.size()) > count) scored.resize(count);
  return scored;
}

int ReductionFor(int longest, int side) { return std::max(1, (longest + side - 1) / side); }

std::string CheckImage(const CoarseImage &image, const char *what) {
  if (image.pixels == nullptr || image.width < 1 || image.height < 1)
    return std::string("the ") + what + " is empty";
  return "";
}

}  // namespace

std::string CoarseCandidates(const CoarseImage &image, const CoarseImage &reference,
                             const CoarseSettings &settings, int count,
                             std::vector<CoarseMatch> *matches) {
  matches->clear();
  for (const auto &[plane, what] : {std::pair{&image, "image"}, {&reference, "reference"}})
    if (std::string why = CheckImage(*plane, what); !why.empty()) return why;
  if (!(settings.angleStep > 0 && settings.finestStep > 0 && settings.largestAngle >= 0))
    return "the angle steps must be positive";
  if (count < 1) return "at least one candidate must be asked for";
  const int longest = std::max({image.width, image.height, reference.width, reference.height});
  const int coarse = ReductionFor(longest, kCoarseSide), factor = ReductionFor(longest, kFineSide);
  const CoarsePlane moving = Reduced(image, coarse), fixed = Reduced(reference, coarse);
  if (!HasContrast(moving) || !HasContrast(fixed)) return "no usable contrast";
  const CoarsePlane fineMoving = Reduced(image, factor), fineFixed = Reduced(reference, factor);
  const AngleSearch small(moving, fixed), fine(fineMoving, fineFixed);
  // Each candidate's angle narrowed on the small images, down to twice
  // the finest step, and its shift located on the larger ones; the best
  // one's angle narrowed there to the finest step.
  std::vector<Trial> trials;
  for (const Scored &start : Screened(LocalPeaks(GridTrials(small, settings), kScreened * count),
                                      fineMoving, fineFixed, factor, moving, coarse, count)) {
    const Trial rough = Narrowed(small, start.trial, settings.angleStep / 2, 2 * settings.finestStep);
    trials.push_back(fine.At(rough.degrees));
  }
  std::vector<Scored> best = Screened(trials, fineMoving, fineFixed, factor, fineMoving, factor, count);
  Scored &first = best.front();
  first.trial = Narrowed(fine, first.trial, settings.finestStep, settings.finestStep);
  first.fit = PlanesCorrelation(fineMoving, fineFixed, factor, PlacementOf(first.trial, fineMoving, factor));
  for (const Scored &scored : best) {
    CoarseMatch match;
    match.placement = PlacementOf(scored.trial, fineMoving, factor);
    match.peak = scored.trial.peak.height;
    match.correlation = scored.fit;
    matches->push_back(match);
  }
  return "";
}

std::string CoarseAlign(const CoarseImage &image, const CoarseImage &reference,
                        const CoarseSettings &settings, CoarseMatch *match) {
  std::vector<CoarseMatch> matches;
  const std::string error = CoarseCandidates(image, reference, settings, 1, &matches);
  if (error.empty()) *match = matches.front();
  return error;
}

std::vector<MapElement> PlacementMap(const RigidPlacement &placement, int width, int height,
                                     int level, int *nodesX, int *nodesY) {
  const int spacing = 1 << level;
  *nodesX = (width + spacing - 1) / spacing + 1;
  *nodesY = (height + spacing - 1) / spacing + 1;
  const double c = std::cos(placement.angle), s = std::sin(placement.angle);
  std::vector<MapElement> map;
  map.reserve(static_cast<std::size_t>(*nodesX) * *nodesY);
  for (int j = 0; j < *nodesY; ++j)
    for (int i = 0; i < *nodesX; ++i) {
      const double dx = i * spacing - placement.cx, dy = j * spacing - placement.cy;
      const double x = c * dx - s * dy + placement.cx + placement.tx;
      const double y = s * dx + c * dy + placement.cy + placement.ty;
      map.push_back({static_cast<float>(x / spacing), static_cast<float>(y / spacing), 1.0f});
    }
  return map;
}

}  // namespace pairreg
