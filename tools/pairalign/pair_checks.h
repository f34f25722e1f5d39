// pair_checks.h -- what pairalign requires of its inputs before it starts a registration.
#ifndef PAIRREG_PAIRALIGN_PAIR_CHECKS_H
#define PAIRREG_PAIRALIGN_PAIR_CHECKS_H

#include <string>

// Each returns an empty text when the requirement holds, else the reason.

// Both images square, of one size, a power of two and at least 64 wide.
std::string CheckPairSize(int imageWidth, int imageHeight, int referenceWidth, int referenceHeight);

// A map grid the aligner can interpolate: at least 2 x 2 nodes.
std::string CheckInitialMap(int width, int height);

// A name that a map file header can hold: non-empty, at most 4095
// characters, no white space.
std::string CheckStorableName(const char *name);

#endif  // PAIRREG_PAIRALIGN_PAIR_CHECKS_H
