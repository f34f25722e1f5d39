// prealign.cpp -- coarse matches of the planned pairs on shared-scale thumbnails, chained in z order into placements.
#include "prealign.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <set>

#include "item_text.h"
#include "map_file.h"
#include "user_maps.h"

namespace {

// Thumbnails of about this many pixels on the longer side are plenty for
// the coarse search, which reduces them further.
constexpr int kThumbnailSide = 512;

struct Thumbnail {
  pairreg::GrayImage image;
  std::vector<unsigned char> mask;
};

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

struct Match {
  StackAffine transform;  // a's pixels to b's
  double significance = 0;  // 0: no placement of the pair could be trusted
  double best = 0;          // the thumbnails' correlation at `transform`
  bool unsettled = false;   // still to be set against a's own placement (Settle)
  std::string error;
};

// One reduction for every section, so that thumbnails share a pixel size.
int ThumbnailScale(const std::vector<StackSectionFile> &sections) {
  int longest = 0;
  for (const StackSectionFile &s : sections) longest = std::max({longest, s.width, s.height});
  int scale = 0;
  while ((longest >> (scale + 1)) >= kThumbnailSide) ++scale;
  return scale;
}

std::string ReadThumbnail(const StackSectionFile &s, const PrealignSettings &settings, int scale,
                          Thumbnail *thumbnail) {
  std::string error = pairreg::ReadGrayImage(s.entry.imagePath, {settings.range, scale},
                                             &thumbnail->image);
  if (error.empty() && !s.entry.maskPath.empty())
    error = pairreg::ReadSectionMask(s.entry.maskPath, s.entry.image, s.width, s.height, scale,
                                     &thumbnail->mask);
  return error;
}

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

Match FitUserMap(const std::string &path) {
  Match match;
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

// A section whose usable pixels are all one gray, or that has none.
std::string WhyFlat(const StackSectionFile &s, const Thumbnail &t) {
  int low = 256, high = -1;
  for (std::size_t i = 0; i < t.image.pixels.size(); ++i) {
    if (!t.mask.empty() && t.mask[i] == 0) continue;
    low = std::min<int>(low, t.image.pixels[i]);
    high = std::max<int>(high, t.image.pixels[i]);
  }
  if (high < 0) return s.entry.image + ": its mask " + s.entry.mask + " leaves no pixel to match";
  return high > low ? "" : s.entry.image + " has no usable contrast";
}

pairreg::CoarseImage CoarseImageOf(const Thumbnail &t) {
  return {t.image.pixels.data(), t.mask.empty() ? nullptr : t.mask.data(), t.image.width,
          t.image.height};
}

// The phase correlation's best candidate against the plain alternative of
// leaving the section where its partner lies, judged by how well they make
// the thumbnails correlate: a placement no better than that is no gain.
// The one chosen is a match only when its correlation stands far above
// chance (Settle, once the chain has placed the partner).
Match ProposeCoarseMatch(const Thumbnail &a, const Thumbnail &b, int scale) {
  Match match;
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
            Match *match) {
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

std::string MatchText(const Match &match) {
  return ItemWriter()
      .Line(match.error)
      .Affine(match.transform)
      .Number(match.significance)
      .Number(match.best)
      .Number(match.unsettled)
      .Finish();
}

Match MatchFromText(ItemReader *text) {
  Match match;
  match.error = text->Line();
  match.transform = text->Affine();
  match.significance = text->Number();
  match.best = text->Number();
  match.unsettled = text->Number() != 0;
  return match;
}

// Each section's pairs with the sections before it, the earlier first.
std::vector<std::vector<int>> PartnersOf(const std::vector<StackSectionFile> &sections,
                                         const std::vector<NeighbourPair> &pairs) {
  std::vector<std::vector<int>> partners(sections.size());
  for (const NeighbourPair &pair : pairs) partners[pair.b].push_back(pair.a);
  return partners;
}

// An item of the pre-alignment: section z's pairs proposed, each from the
// thumbnails alone, so that any rank can do it in any order.
class Proposer {
 public:
  Proposer(const std::vector<StackSectionFile> &sections, const std::vector<NeighbourPair> &pairs,
           const PrealignSettings &settings)
      : sections_(sections), settings_(settings), scale_(ThumbnailScale(sections)),
        partners_(PartnersOf(sections, pairs)) {}

  std::string Propose(int z) const {
    std::map<int, Thumbnail> thumbnails;
    std::set<int> flat;
    std::string error;
    for (int s : partners_[z]) error = error.empty() ? Read(s, &thumbnails, &flat) : error;
    if (error.empty()) error = Read(z, &thumbnails, &flat);
    std::vector<std::future<Match>> matches;
    for (int a : partners_[z])
      matches.push_back(std::async(std::launch::async, [&, a] {
        if (!error.empty()) return Match{StackAffine(), 0, 0, false, error};
        return MatchOf(a, z, thumbnails, flat);
      }));
    std::string text;
    for (auto &m : matches) text += MatchText(m.get());
    return text;
  }

 private:
  std::string Read(int s, std::map<int, Thumbnail> *thumbnails, std::set<int> *flat) const {
    const std::string error = ReadThumbnail(sections_[s], settings_, scale_, &(*thumbnails)[s]);
    if (error.empty() && !WhyFlat(sections_[s], thumbnails->at(s)).empty()) flat->insert(s);
    return error;
  }

  Match MatchOf(int a, int b, const std::map<int, Thumbnail> &thumbnails,
                const std::set<int> &flat) const {
    const std::string user = UserInitialMap(settings_.initialDir, sections_[a], sections_[b]);
    if (!user.empty()) return FitUserMap(user);
    // A flat section matches nothing, which leaves it unmatched as a
    // section of noise is, instead of stopping the stack.
    if (flat.count(a) != 0 || flat.count(b) != 0) return Match();
    Match match = ProposeCoarseMatch(thumbnails.at(a), thumbnails.at(b), scale_);
    if (!match.error.empty())
      match.error = sections_[b].entry.image + " against " + sections_[a].entry.image + ": " +
                    match.error;
    return match;
  }

  const std::vector<StackSectionFile> &sections_;
  const PrealignSettings settings_;
  const int scale_;
  const std::vector<std::vector<int>> partners_;
};

// The placements in z order from the proposals of each section's pairs.
class Chain {
 public:
  Chain(const std::vector<StackSectionFile> &sections, const std::vector<NeighbourPair> &pairs,
        const PrealignSettings &settings, CoarsePlacements *out)
      : sections_(sections), settings_(settings), out_(*out),
        scale_(ThumbnailScale(sections)), partners_(PartnersOf(sections, pairs)) {
    out_.placement.assign(sections.size(), StackAffine());
    out_.placedFrom.assign(sections.size(), -1);
    out_.significance.assign(sections.size(), 0.0);
    lastPartner_.assign(sections.size(), -1);
    for (const NeighbourPair &pair : pairs)
      lastPartner_[pair.a] = std::max(lastPartner_[pair.a], pair.b);
  }

  std::string Place(int z, const std::string &proposals) {
    const std::string error = ReadThumbnail(sections_[z], settings_, scale_, &thumbnails_[z]);
    if (!error.empty()) return error;
    const std::vector<int> &partners = partners_[z];
    ItemReader text(proposals);
    std::vector<Match> found;
    for (std::size_t i = 0; i < partners.size(); ++i) found.push_back(MatchFromText(&text));
    for (const Match &m : found)
      if (!m.error.empty()) return m.error;
    for (std::size_t i = 0; i < partners.size(); ++i) {
      const int a = partners[i];
      Settle(thumbnails_.at(a), thumbnails_.at(z), scale_, out_.placement[a], &found[i]);
    }
    PlaceFrom(z, partners, found);
    Forget(z);
    return "";
  }

 private:
  // The nearest earlier section that matched; else where the nearest
  // earlier one lies, unmatched.
  void PlaceFrom(int z, const std::vector<int> &partners, const std::vector<Match> &found) {
    int chosen = -1;
    for (std::size_t i = 0; i < partners.size(); ++i)
      if (found[i].significance > 0 && (chosen < 0 || partners[i] > partners[chosen]))
        chosen = static_cast<int>(i);
    if (chosen >= 0) {
      const int a = partners[chosen];
      out_.placement[z] = Compose(out_.placement[a], Inverse(found[chosen].transform));
      out_.placedFrom[z] = a;
      out_.significance[z] = found[chosen].significance;
    } else if (!partners.empty()) {
      out_.placement[z] = out_.placement[*std::max_element(partners.begin(), partners.end())];
    }
  }

  // Drops the thumbnails no later pair needs.
  void Forget(int z) {
    for (auto it = thumbnails_.begin(); it != thumbnails_.end();)
      it = lastPartner_[it->first] > z ? std::next(it) : thumbnails_.erase(it);
  }

  const std::vector<StackSectionFile> &sections_;
  const PrealignSettings &settings_;
  CoarsePlacements &out_;
  const int scale_;
  const std::vector<std::vector<int>> partners_;  // the earlier sections each is matched to
  std::vector<int> lastPartner_;  // the last z each section is matched to
  std::map<int, Thumbnail> thumbnails_;
};

PrealignSettings SettingsFrom(const std::string &context) {
  ItemReader text(context);
  PrealignSettings settings;
  settings.range = text.Range();
  settings.initialDir = text.Line();
  return settings;
}

}  // namespace

std::string WhyFlat(const std::vector<StackSectionFile> &sections, int z,
                    const PrealignSettings &settings) {
  Thumbnail thumbnail;
  const int scale = ThumbnailScale(sections);
  if (!ReadThumbnail(sections[z], settings, scale, &thumbnail).empty()) return "";
  return WhyFlat(sections[z], thumbnail);
}

StageItemWork PrealignWork(const std::vector<StackSectionFile> &sections,
                           const std::vector<NeighbourPair> &pairs, const std::string &context) {
  const auto proposer = std::make_shared<Proposer>(sections, pairs, SettingsFrom(context));
  return [proposer](int z) { return proposer->Propose(z); };
}

// The proposals come in any order; the chain takes them in z order as
// soon as it can, while the later ones are still being made.
std::string Prealign(const std::vector<StackSectionFile> &sections,
                     const std::vector<NeighbourPair> &pairs, const PrealignSettings &settings,
                     StageItems *items, StageProgress *progress, CoarsePlacements *placements) {
  Chain chain(sections, pairs, settings, placements);
  const SectionLayout layout = LayoutOf(sections);
  const std::vector<bool> &present = layout.present;
  std::vector<int> order;
  for (std::size_t z = 0; z < sections.size(); ++z)
    if (present[z]) order.push_back(static_cast<int>(z));
  progress->Begin("pre-alignment", static_cast<int>(order.size()), "sections");
  const std::string context =
      ItemWriter().Range(settings.range).Line(settings.initialDir).Finish();
  std::map<int, std::string> waiting;
  std::size_t placed = 0;
  std::string error;
  items->Run(kPrealignStage, context, order, PrealignWork(sections, pairs, context),
             [&](int z, std::string proposals) {
               waiting[z] = std::move(proposals);
               while (error.empty() && placed < order.size() && waiting.count(order[placed])) {
                 const auto next = waiting.find(order[placed]);
                 error = chain.Place(next->first, next->second);
                 waiting.erase(next);
                 progress->Step(static_cast<int>(++placed));
               }
             });
  if (!error.empty()) return error;
  progress->End();
  CentrePlacements(layout.widths, layout.heights, &placements->placement, present);
  return "";
}
