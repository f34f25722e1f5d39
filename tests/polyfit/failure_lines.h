// failure_lines.h -- counts the decomposition's non-convergence lines in captured standard error.
#ifndef POLYFIT_TESTS_FAILURE_LINES_H
#define POLYFIT_TESTS_FAILURE_LINES_H

#include <gtest/gtest.h>

#include <string>

#include "svd.h"

namespace polyfit_test {

// The number of failure lines in `written`; fails the calling test on
// anything else in it, a cut-off line included.
inline int FailureLines(const std::string &written) {
  const std::string line = polyfit::kSvdConvergenceFailure;
  int count = 0;
  for (size_t at = 0; at < written.size(); at += line.size(), ++count) {
    EXPECT_EQ(line, written.substr(at, line.size())) << "at offset " << at;
  }
  return count;
}

}  // namespace polyfit_test

#endif  // POLYFIT_TESTS_FAILURE_LINES_H
