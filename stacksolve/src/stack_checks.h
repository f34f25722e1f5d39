// stack_checks.h -- the one-line refusals of invalid sections, settings and correspondences.
#ifndef PAIRREG_STACKSOLVE_STACK_CHECKS_H
#define PAIRREG_STACKSOLVE_STACK_CHECKS_H

#include <string>
#include <vector>

#include <pairreg/stacksolve.h>

namespace pairreg {

// "" when the stack and the settings can be solved, else why not.
std::string CheckStack(const std::vector<StackSection> &sections,
                       const StackSolveSettings &settings);

// "" when the correspondence names present sections k or fewer apart and
// a node of a's mesh, with a finite point and weight.
std::string CheckCorrespondence(const StackCorrespondence &match,
                                const std::vector<StackSection> &sections, int reach);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_STACK_CHECKS_H
