// prealign.cpp -- coarse matches of the planned pairs on shared-scale thumbnails, chained in z order into placements.
#include "prealign.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <map>

#include "map_file.h"

namespace {

// Thumbnails of about this many pixels on the longer side are plenty for
// the coarse search, which reduces them further.
constexpr int kThumbnailSide = 512;

struct Thumbnail {
  pairreg::GrayImage image;
  std::vector<unsigned char> mask;
};

struct Match {
  StackAffine transform;  // a's pixels to b's
  double peak = 0;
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
    match.peak = 1;
  else
    match.error = path + ": the map has no shape to fit a rigid transform to";
  return match;
}

Match CoarseMatchOf(const Thumbnail &a, const Thumbnail &b, int scale) {
  Match match;
  pairreg::CoarseMatch found;
  const pairreg::CoarseImage image{a.image.pixels.data(), a.mask.empty() ? nullptr : a.mask.data(),
                                   a.image.width, a.image.height};
  const pairreg::CoarseImage reference{b.image.pixels.data(),
                                       b.mask.empty() ? nullptr : b.mask.data(), b.image.width,
                                       b.image.height};
  match.error = pairreg::CoarseAlign(image, reference, pairreg::CoarseSettings(), &found);
  match.transform = AtFullResolution(found.placement, scale);
  match.peak = found.peak;
  return match;
}

class Chain {
 public:
  Chain(const std::vector<StackSectionFile> &sections, const std::vector<NeighbourPair> &pairs,
        const PrealignSettings &settings, CoarsePlacements *out)
      : sections_(sections), settings_(settings), out_(*out),
        scale_(ThumbnailScale(sections)) {
    out_.placement.assign(sections.size(), StackAffine());
    out_.placedFrom.assign(sections.size(), -1);
    out_.peak.assign(sections.size(), 0.0);
    lastPartner_.assign(sections.size(), -1);
    partners_.resize(sections.size());
    for (const NeighbourPair &pair : pairs) {
      lastPartner_[pair.a] = std::max(lastPartner_[pair.a], pair.b);
      partners_[pair.b].push_back(pair.a);
    }
  }

  std::string Place(int z) {
    const std::string error = ReadThumbnail(sections_[z], settings_, scale_, &thumbnails_[z]);
    if (!error.empty()) return error;
    const std::vector<int> &partners = partners_[z];
    std::vector<std::future<Match>> matches;
    for (int a : partners) matches.push_back(std::async(std::launch::async, [this, a, z] {
      return MatchOf(a, z);
    }));
    std::vector<Match> found;
    for (auto &m : matches) found.push_back(m.get());
    for (const Match &m : found)
      if (!m.error.empty()) return m.error;
    PlaceFrom(z, partners, found);
    Forget(z);
    return "";
  }

 private:
  Match MatchOf(int a, int b) const {
    const std::string user = UserInitialMap(settings_.initialDir, sections_[a], sections_[b]);
    if (!user.empty()) return FitUserMap(user);
    return CoarseMatchOf(thumbnails_.at(a), thumbnails_.at(b), scale_);
  }

  // The nearest earlier section that matched well; else where the nearest
  // earlier one lies, unmatched.
  void PlaceFrom(int z, const std::vector<int> &partners, const std::vector<Match> &found) {
    int chosen = -1;
    for (std::size_t i = 0; i < partners.size(); ++i)
      if (found[i].peak >= kLeastCoarsePeak && (chosen < 0 || partners[i] > partners[chosen]))
        chosen = static_cast<int>(i);
    if (chosen >= 0) {
      const int a = partners[chosen];
      out_.placement[z] = Compose(out_.placement[a], Inverse(found[chosen].transform));
      out_.placedFrom[z] = a;
      out_.peak[z] = found[chosen].peak;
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
  std::vector<std::vector<int>> partners_;  // the earlier sections each is matched to
  std::vector<int> lastPartner_;  // the last z each section is matched to
  std::map<int, Thumbnail> thumbnails_;
};

}  // namespace

std::string UserInitialMap(const std::string &initialDir, const StackSectionFile &a,
                           const StackSectionFile &b) {
  if (initialDir.empty()) return "";
  const std::string path = initialDir + "/" + PairName(a, b) + ".map";
  return access(path.c_str(), F_OK) == 0 ? path : "";
}

std::string Prealign(const std::vector<StackSectionFile> &sections,
                     const std::vector<NeighbourPair> &pairs, const PrealignSettings &settings,
                     StageProgress *progress, CoarsePlacements *placements) {
  Chain chain(sections, pairs, settings, placements);
  std::vector<bool> present;
  std::vector<int> widths, heights;
  for (const StackSectionFile &s : sections) {
    present.push_back(!s.entry.missing);
    widths.push_back(s.width);
    heights.push_back(s.height);
  }
  const int total = static_cast<int>(std::count(present.begin(), present.end(), true));
  progress->Begin("pre-alignment", total, "sections");
  int done = 0;
  for (std::size_t z = 0; z < sections.size(); ++z) {
    if (!present[z]) continue;
    const std::string error = chain.Place(static_cast<int>(z));
    if (!error.empty()) return error;
    progress->Step(++done);
  }
  progress->End();
  CentrePlacements(widths, heights, &placements->placement, present);
  return "";
}
