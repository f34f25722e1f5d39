// coarse_match.cpp -- one pair of sections matched on thumbnails of one shared scale: the candidates of the phase correlation against plain alternatives, and the significance of the one kept.
#include "coarse_match.h"

#include <algorithm>
#include <cmath>

#include "item_text.h"
#include "map_file.h"

namespace {

// Turns of sections against their neighbours are sought up to this either
// way, degrees.
constexpr double kLargestTurn = 30;
// The first search's step over them, degrees: the turn is narrowed after.
constexpr double kTurnStep = 2;
// Placements that fit a pair in different ways, narrowed before the best
// is chosen.
constexpr int kCandidates = 3;
// The user's own initial map is taken as a certain match.
constexpr double kUserMapSignificance = 1000;

// A placement found on thumbnails restated in full-resolution pixels: a
// thumbnail pixel k covers the file's pixels from k 2^s on, centred at
// k 2^s + (2^s - 1) / 2.
StackAffine AtFullResolution(pairreg::RigidPlacement p, int scale) {
  const double factor = std::ldexp(1.0, scale), half = (factor - 1) / 2;
  p.cx = p.cx * factor + half;
  p.cy = p.cy * factor + half;
  p.tx *= factor;
  p.ty *= factor;
  return AffineOf(p);
}

// A full-resolution rigid transform restated on thumbnails of `scale`
// (AtFullResolution undone), about the thumbnail's origin.
pairreg::RigidPlacement AtThumbnailResolution(const StackAffine &full, int scale) {
  const double factor = std::ldexp(1.0, scale), half = (factor - 1) / 2;
  double x, y;
  Apply(full, half, half, &x, &y);
  pairreg::RigidPlacement p;
  p.angle = AngleOf(full);
  p.tx = (x - half) / factor;
  p.ty = (y - half) / factor;
  return p;
}

pairreg::CoarseImage CoarseImageOf(const Thumbnail &t) {
  return {t.image.pixels.data(), t.mask.empty() ? nullptr : t.mask.data(), t.image.width,
          t.image.height};
}

}  // namespace

CoarsePairMatch FitUserMap(const std::string &path) {
  CoarsePairMatch match;
  FinestMap map;
  match.error = ReadMapFile(path, &map);
  if (!match.error.empty()) return match;
  if (FitRigid(map.nodes.data(), map.level, map.width, map.height, map.offsetX, map.offsetY,
               &match.transform))
    match.significance = kUserMapSignificance;
  else
    match.error = path + ": the map has no shape to fit a rigid transform to";
  return match;
}

// The phase correlation's best candidate against the plain alternative of
// leaving the section where its partner lies, judged by how well they make
// the thumbnails correlate: a placement no better than that is no gain.
// The one chosen is a match only when its correlation stands far above
// chance (Settle, once the chain has placed the partner).
CoarsePairMatch ProposeCoarseMatch(const Thumbnail &a, const Thumbnail &b, int scale) {
  CoarsePairMatch match;
  const pairreg::CoarseImage image = CoarseImageOf(a), reference = CoarseImageOf(b);
  pairreg::CoarseSettings settings;
  settings.largestAngle = kLargestTurn;
  settings.angleStep = kTurnStep;
  std::vector<pairreg::CoarseMatch> candidates;
  match.error = pairreg::CoarseCandidates(image, reference, settings, kCandidates, &candidates);
  if (!match.error.empty() || candidates.empty()) return match;
  match.best = candidates.front().correlation;
  pairreg::RigidPlacement chosen = candidates.front().placement;
  match.transform = AtFullResolution(chosen, scale);
  const StackAffine still;
  const pairreg::RigidPlacement stillPlacement = AtThumbnailResolution(still, scale);
  const double fit = pairreg::CoarseCorrelations(image, reference, {stillPlacement})[0];
  if (fit > match.best || !std::isfinite(match.best))
    match.best = fit, match.transform = still, chosen = stillPlacement;
  match.significance = pairreg::CorrelationSignificance(image, reference, chosen);
  match.unsettled = true;
  return match;
}

// The proposal set against b just where the first section lies, as a's
// placement `placedA` puts it (on sections that were registered already,
// drift along a chain is the greater risk).
void Settle(const Thumbnail &a, const Thumbnail &b, int scale, const StackAffine &placedA,
            CoarsePairMatch *match) {
  if (!match->unsettled) return;
  const pairreg::CoarseImage image = CoarseImageOf(a), reference = CoarseImageOf(b);
  const pairreg::RigidPlacement alternative = AtThumbnailResolution(placedA, scale);
  const double fit = pairreg::CoarseCorrelations(image, reference, {alternative})[0];
  if (fit > match->best || !std::isfinite(match->best)) {
    match->best = fit;
    match->transform = placedA;
    match->significance = pairreg::CorrelationSignificance(image, reference, alternative);
  }
  if (match->significance < kLeastCoarseSignificance) match->significance = 0;
}

std::string MatchText(const CoarsePairMatch &match) {
  return ItemWriter()
      .Line(match.error)
      .Affine(match.transform)
      .Number(match.significance)
      .Number(match.best)
      .Number(match.unsettled)
      .Finish();
}

CoarsePairMatch MatchFromText(ItemReader *text) {
  CoarsePairMatch match;
  match.error = text->Line();
  match.transform = text->Affine();
  match.significance = text->Number();
  match.best = text->Number();
  match.unsettled = text->Number() != 0;
  return match;
}
