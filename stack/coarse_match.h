// coarse_match.h -- one pair of sections matched rigidly on thumbnails: proposed from the two thumbnails alone, by any rank, then settled against the partner's own placement where the chain has put it.
#ifndef PAIRREG_STACK_COARSE_MATCH_H
#define PAIRREG_STACK_COARSE_MATCH_H

#include <pairreg/anyimage.h>

#include <string>
#include <vector>

#include "section_placement.h"
#include "stack_sections.h"

class ItemReader;

// The least significance of a usable coarse match: how far the thumbnails'
// correlation at the chosen placement stands above its values at
// placements that cannot be right (CorrelationSignificance).
constexpr double kLeastCoarseSignificance = 4;

struct Thumbnail {
  pairreg::GrayImage image;
  std::vector<unsigned char> mask;
};

struct CoarsePairMatch {
  StackAffine transform;  // a's pixels to b's
  double significance = 0;  // 0: no placement of the pair could be trusted
  double best = 0;          // the thumbnails' correlation at `transform`
  bool unsettled = false;   // still to be set against a's own placement (Settle)
  std::string error;
};

// The rigid fit of the user's own initial map, a certain match.
CoarsePairMatch FitUserMap(const std::string &path);

// The phase correlation's best candidate for a on b, against leaving the
// section where its partner lies; unsettled.
CoarsePairMatch ProposeCoarseMatch(const Thumbnail &a, const Thumbnail &b, int scale);

// An unsettled proposal set against b just where the first section lies,
// as a's placement `placedA` puts it, then kept only if it is significant.
void Settle(const Thumbnail &a, const Thumbnail &b, int scale, const StackAffine &placedA,
            CoarsePairMatch *match);

std::string MatchText(const CoarsePairMatch &match);
CoarsePairMatch MatchFromText(ItemReader *text);

#endif  // PAIRREG_STACK_COARSE_MATCH_H
