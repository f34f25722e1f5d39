// search_settings.h -- the fixed settings of the mesh search, shared by its steps.
#ifndef PAIRREG_ENGINE_SEARCH_SETTINGS_H
#define PAIRREG_ENGINE_SEARCH_SETTINGS_H

namespace pairreg {

// Share of an image level's pixels that must be valid for a correlation.
constexpr float kMinCoveragePercent = 50.0f;
// Scales the number of sweeps of a level.
constexpr float kSweepFactor = 1.0f;
// Weight of the spring energy against the correlation.
constexpr float kSpringWeight = 1.0f;

// The lowest map level: one mesh cell covers 64 x 64 pixels of image level
// L - 6, so map level L pairs with image level L - 6.
constexpr int kFinestMapLevel = 6;
constexpr int kCellLevelShift = 6;
// Pyramid tables hold 32 levels; sides above 2^30 do not fit an int shift.
constexpr int kMaxLevels = 32;
constexpr int kMaxTopLevel = 30;

// Candidates drawn for one node in one sweep, at most.
constexpr int kTrialsPerNode = 100;
// Largest step: ln(0.5), half a cell; the smallest comes from the spacing.
constexpr float kLogStepMax = -0.6931472f;
// A moved node keeps a squared distance of 0.25 map units from each side
// neighbour and 0.5 from each diagonal neighbour.
constexpr float kSideDistance2 = 0.25f;
constexpr float kDiagonalDistance2 = 0.5f;

// Correlation of a set of sums too thin or too flat to form one.
constexpr double kInvalidCorrelation = -1000000.0;

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_SEARCH_SETTINGS_H
