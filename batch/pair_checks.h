// pair_checks.h -- what a registration requires of its inputs, checked before the engine would refuse them with an abort.
#ifndef PAIRREG_BATCH_PAIR_CHECKS_H
#define PAIRREG_BATCH_PAIR_CHECKS_H

#include <string>

#include <pairreg/map_types.h>

// Each returns an empty text when the requirement holds, else the reason.

// Both images square, of one size, a power of two and at least 64 wide.
std::string CheckPairSize(int imageWidth, int imageHeight, int referenceWidth, int referenceHeight);

// A map grid the aligner can interpolate: at least 2 x 2 nodes.
std::string CheckInitialMap(int width, int height);

// A map the aligner can place over the image: level 0 to 30, offsets of at
// most a million nodes either way.
std::string CheckInitialMapReach(int level, int offsetX, int offsetY);

// Nodes the aligner can start from: finite, none sending its point more
// than 4 image sides (`imageSide` pixels each) away, and not folding the
// image onto a line or a point. Sections of one series overlap, so a point
// of one lands within the other, at most about a side away; 4 sides leaves
// room for any placement a person or an earlier run could mean, while a
// value past it only comes from a broken map and would lose the
// registration in float rounding far from the image. A map that shrinks
// the image's area a hundredfold (all nodes at 0, say) leaves the search no
// contrast to find, which is a wrong thing to tell about the image.
// The area the map's least-squares affine part gives the grid, over the
// grid's own: 1 for a shift or a turn, negative for a mirror, near 0 for a
// map that folds the grid onto a line or a point.
double MapAreaRatio(const MapElement *nodes, int width, int height);

std::string CheckInitialMapNodes(const MapElement *nodes, int level, int width, int height,
                                 int offsetX, int offsetY, int imageSide);

// The three checks above in turn, on one initial map over an image of
// `imageSide` pixels: its grid, its reach and its nodes. "" or the first
// reason, one line.
std::string CheckUsableInitialMap(const MapElement *nodes, int level, int width, int height,
                                  int offsetX, int offsetY, int imageSide);

// A result worth writing: the aligner could form its correlation (flat
// images give it none) and every value of the map is finite.
std::string CheckRegistration(float correlation, const MapElement *nodes, int count);

// A name that a map file header can hold: non-empty, at most 4095
// characters, no white space.
std::string CheckStorableName(const char *name);

#endif  // PAIRREG_BATCH_PAIR_CHECKS_H
