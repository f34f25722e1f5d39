// prealign.cpp -- coarse matches of the planned pairs on shared-scale thumbnails, chained in z order into placements.
#include "prealign.h"

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "coarse_match.h"
#include "item_text.h"
#include "user_maps.h"

namespace {

// Thumbnails of about this many pixels on the longer side are plenty for
// the coarse search, which reduces them further.
constexpr int kThumbnailSide = 512;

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

// The thumbnails read last, kept for the items after: in z order every
// section is matched to the next ones and placed by the chain too, so each
// is read once, not once for each of those. Bounded, so that the memory
// does not follow the stack; shared by rank 0's own items and its chain.
class ThumbnailShelf {
 public:
  ThumbnailShelf(const std::vector<StackSectionFile> &sections, const PrealignSettings &settings,
                 std::size_t capacity)
      : sections_(sections), settings_(settings), scale_(ThumbnailScale(sections)),
        capacity_(capacity) {}

  int scale() const { return scale_; }

  std::string Read(int z, Thumbnail *thumbnail) {
    {
      const std::lock_guard<std::mutex> held(mutex_);
      if (const auto it = kept_.find(z); it != kept_.end()) {
        *thumbnail = it->second;
        return "";
      }
    }
    const std::string error = ReadThumbnail(sections_[z], settings_, scale_, thumbnail);
    if (!error.empty()) return error;
    const std::lock_guard<std::mutex> held(mutex_);
    kept_[z] = *thumbnail;
    // The earliest goes first: the items and the chain move up the stack.
    while (kept_.size() > capacity_) kept_.erase(kept_.begin());
    return "";
  }

 private:
  const std::vector<StackSectionFile> &sections_;
  const PrealignSettings settings_;
  const int scale_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::map<int, Thumbnail> kept_;
};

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
           const PrealignSettings &settings, std::shared_ptr<ThumbnailShelf> shelf)
      : sections_(sections), settings_(settings), scale_(shelf->scale()),
        partners_(PartnersOf(sections, pairs)), shelf_(std::move(shelf)) {}

  std::string Propose(int z) const {
    std::map<int, Thumbnail> thumbnails;
    std::set<int> flat;
    std::string error;
    for (int s : partners_[z]) error = error.empty() ? Read(s, &thumbnails, &flat) : error;
    if (error.empty()) error = Read(z, &thumbnails, &flat);
    std::vector<std::future<CoarsePairMatch>> matches;
    for (int a : partners_[z])
      matches.push_back(std::async(std::launch::async, [&, a] {
        if (!error.empty()) return CoarsePairMatch{StackAffine(), 0, 0, false, error};
        return MatchOf(a, z, thumbnails, flat);
      }));
    std::string text;
    for (auto &m : matches) text += MatchText(m.get());
    return text;
  }

 private:
  std::string Read(int s, std::map<int, Thumbnail> *thumbnails, std::set<int> *flat) const {
    const std::string error = shelf_->Read(s, &(*thumbnails)[s]);
    if (error.empty() && !WhyFlat(sections_[s], thumbnails->at(s)).empty()) flat->insert(s);
    return error;
  }

  CoarsePairMatch MatchOf(int a, int b, const std::map<int, Thumbnail> &thumbnails,
                const std::set<int> &flat) const {
    const std::string user = UserInitialMap(settings_.initialDir, sections_[a], sections_[b]);
    if (!user.empty()) return FitUserMap(user);
    // A flat section matches nothing, which leaves it unmatched as a
    // section of noise is, instead of stopping the stack.
    if (flat.count(a) != 0 || flat.count(b) != 0) return CoarsePairMatch();
    CoarsePairMatch match = ProposeCoarseMatch(thumbnails.at(a), thumbnails.at(b), scale_);
    if (!match.error.empty())
      match.error = sections_[b].entry.image + " against " + sections_[a].entry.image + ": " +
                    match.error;
    return match;
  }

  const std::vector<StackSectionFile> &sections_;
  const PrealignSettings settings_;
  const int scale_;
  const std::vector<std::vector<int>> partners_;
  const std::shared_ptr<ThumbnailShelf> shelf_;
};

// The placements in z order from the proposals of each section's pairs.
class Chain {
 public:
  Chain(const std::vector<StackSectionFile> &sections, const std::vector<NeighbourPair> &pairs,
        std::shared_ptr<ThumbnailShelf> shelf, CoarsePlacements *out)
      : out_(*out), scale_(shelf->scale()), partners_(PartnersOf(sections, pairs)),
        shelf_(std::move(shelf)) {
    out_.placement.assign(sections.size(), StackAffine());
    out_.placedFrom.assign(sections.size(), -1);
    out_.significance.assign(sections.size(), 0.0);
    lastPartner_.assign(sections.size(), -1);
    for (const NeighbourPair &pair : pairs)
      lastPartner_[pair.a] = std::max(lastPartner_[pair.a], pair.b);
  }

  std::string Place(int z, const std::string &proposals) {
    const std::string error = shelf_->Read(z, &thumbnails_[z]);
    if (!error.empty()) return error;
    const std::vector<int> &partners = partners_[z];
    ItemReader text(proposals);
    std::vector<CoarsePairMatch> found;
    for (std::size_t i = 0; i < partners.size(); ++i) found.push_back(MatchFromText(&text));
    for (const CoarsePairMatch &m : found)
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
  void PlaceFrom(int z, const std::vector<int> &partners, const std::vector<CoarsePairMatch> &found) {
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

  CoarsePlacements &out_;
  const int scale_;
  const std::vector<std::vector<int>> partners_;  // the earlier sections each is matched to
  const std::shared_ptr<ThumbnailShelf> shelf_;
  std::vector<int> lastPartner_;  // the last z each section is matched to
  std::map<int, Thumbnail> thumbnails_;
};

// Room for the sections of a few items' pairs at once.
std::shared_ptr<ThumbnailShelf> ShelfFor(const std::vector<StackSectionFile> &sections,
                                         const std::vector<NeighbourPair> &pairs,
                                         const PrealignSettings &settings) {
  std::size_t mostPartners = 0;
  for (const std::vector<int> &partners : PartnersOf(sections, pairs))
    mostPartners = std::max(mostPartners, partners.size());
  return std::make_shared<ThumbnailShelf>(sections, settings, 2 * (mostPartners + 1));
}

StageItemWork WorkOf(const std::vector<StackSectionFile> &sections,
                     const std::vector<NeighbourPair> &pairs, const PrealignSettings &settings,
                     std::shared_ptr<ThumbnailShelf> shelf) {
  const auto proposer = std::make_shared<Proposer>(sections, pairs, settings, std::move(shelf));
  return [proposer](int z) { return proposer->Propose(z); };
}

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
  const PrealignSettings settings = SettingsFrom(context);
  return WorkOf(sections, pairs, settings, ShelfFor(sections, pairs, settings));
}

// The proposals come in any order; the chain takes them in z order as
// soon as it can, while the later ones are still being made.
std::string Prealign(const std::vector<StackSectionFile> &sections,
                     const std::vector<NeighbourPair> &pairs, const PrealignSettings &settings,
                     StageItems *items, StageProgress *progress, CoarsePlacements *placements) {
  const std::shared_ptr<ThumbnailShelf> shelf = ShelfFor(sections, pairs, settings);
  Chain chain(sections, pairs, shelf, placements);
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
  items->Run(kPrealignStage, context, order, WorkOf(sections, pairs, SettingsFrom(context), shelf),
             [&](int z, std::string proposals) {
               waiting[z] = std::move(proposals);
               while (error.empty() && placed < order.size() && waiting.count(order[placed])) {
                 const auto next = waiting.find(order[placed]);
                 error = chain.Place(next->first, next->second);
                 waiting.erase(next);
                 progress->Step(static_cast<int>(++placed));
               }
               return error.empty();
             });
  if (!error.empty()) return error;
  progress->End();
  CentrePlacements(layout.widths, layout.heights, &placements->placement, present);
  return "";
}
