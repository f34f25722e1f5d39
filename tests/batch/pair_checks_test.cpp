// pair_checks_test.cpp -- what makes a registration's result unfit to write: no correlation, or a value that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pair_checks.h"

namespace {

TEST(CheckRegistration, RefusesAResultWithoutCorrelationOrWithAValueThatIsNotANumber) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char *name;
    float correlation;
    MapElement odd;  // put at the last node of a 3 x 3 map of fine nodes
    std::string reason;
  };
  const std::string notFinite = "the registration gave a map with a value that is not a finite number";
  const Case cases[] = {
      {"fine", 0.5f, {2, 2, 1}, ""},
      {"no correlation", -1000000.0f, {2, 2, 1}, "no usable contrast"},
      {"correlation not a number", NAN, {2, 2, 1}, "no usable contrast"},
      {"node at NaN", 0.5f, {NAN, 2, 1}, notFinite},
      {"node at infinity", 0.5f, {2, -inf, 1}, notFinite},
      {"weight not a number", 0.5f, {2, 2, NAN}, notFinite},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MapElement> nodes(9, MapElement{1, 1, 1});
    nodes.back() = c.odd;
    EXPECT_EQ(c.reason, CheckRegistration(c.correlation, nodes.data(), 9));
  }
}

}  // namespace
