// wall_clock_test.cpp -- timestamps: local date and time with six digits of microseconds.
#include "wall_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Checks timestamp text against fixed strings and the wall clock against plausible bounds. Local
// time depends on the process-wide TZ variable, so the fixture switches to UTC before each
// formatting test and puts the former state back afterwards.
class Timestamp : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *zone = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. The comma keeps
    // both assignments under the if, and the flag tells an unset TZ from an empty one.
    if (zone != nullptr) saved_ = zone, hadZone_ = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) setenv("TZ", saved_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool hadZone_ = false;
};

TEST_F(Timestamp, FormatsDateTimeAndMicroseconds) {
  struct Case { const char *name; double t; const char *text; };
  // The fraction 0.0078125 is 7812.5 microseconds and must print as 007812, not 007813.
  const Case cases[] = {
      {"the epoch", 0.0, "700101 00:00:00.000000"},
      {"a quarter second", 1500000000.25, "170714 02:40:00.250000"},
      {"leading zeros of the microseconds", 1500000000.0078125, "170714 02:40:00.007812"},
      {"last microsecond of a second", 1500000059.9999990463, "170714 02:40:59.999999"},
      {"year 2038 still fits 32 bits", 2147483647.5, "380119 03:14:07.500000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.text, GetTimestamp(c.t));
  }
}

TEST_F(Timestamp, ReusesOneBuffer) {
  char *first = GetTimestamp(0.0);
  char *second = GetTimestamp(1500000000.25);
  // A second call overwrites the first text, so a caller that needs both must copy.
  EXPECT_EQ(first, second);
  EXPECT_STREQ("170714 02:40:00.250000", first);
}

TEST(WallClock, ReadsSecondsSinceTheEpochWithAFraction) {
  double before = 0.0, after = 0.0;
  ASSERT_EQ(1, ReadWallClock(&before));
  ASSERT_EQ(1, ReadWallClock(&after));
  EXPECT_GT(before, 1.6e9);  // later than 2020
  EXPECT_LE(before, after);
}

}  // namespace
