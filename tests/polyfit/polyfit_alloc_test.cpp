// polyfit_alloc_test.cpp -- Polyfit under failing allocations: six zeros, nothing leaked, and working storage that grows only by the design matrix.
#include <gtest/gtest.h>

#include <pairreg/polyfit.h>

#include <cstddef>
#include <string>
#include <vector>

// This program links with --wrap=malloc and --wrap=free: every malloc and
// free of the library (and of this file) comes here first.
extern "C" void *__real_malloc(size_t size);
extern "C" void __real_free(void *block);

namespace {

// Only allocations made while armed are counted or failed, so that the
// test framework's own are never disturbed.
struct AllocationLog {
  bool armed = false;
  int failAt = 0;  // 1-based index of the armed allocation that fails; 0 for none
  int calls = 0;   // allocations asked for while armed
  int live = 0;    // blocks handed out while armed and not yet freed
};
AllocationLog g_log;

}  // namespace

extern "C" void *__wrap_malloc(size_t size) {
  if (!g_log.armed) return __real_malloc(size);
  ++g_log.calls;
  if (g_log.calls == g_log.failAt) return nullptr;
  void *block = __real_malloc(size);
  if (block != nullptr) ++g_log.live;
  return block;
}

extern "C" void __wrap_free(void *block) {
  if (g_log.armed && block != nullptr) --g_log.live;
  __real_free(block);
}

namespace {

struct Outcome {
  std::vector<double> x = std::vector<double>(8, -7.0);
  std::vector<double> y = std::vector<double>(8, -7.0);
  AllocationLog log;
  std::string stderrText;
};

// Runs one fit of nPoints points and nTerms terms with allocation number
// failAt (1-based, 0 for none) failing.
Outcome FitWithFailure(int nPoints, int nTerms, int failAt) {
  std::vector<double> srcX, srcY, dstX, dstY;
  for (int i = 0; i < nPoints; ++i) {
    srcX.push_back(i % 7);
    srcY.push_back(i / 7 + 0.25 * i);
    dstX.push_back(3.0 + i);
    dstY.push_back(1.0 - 0.5 * i);
  }
  Outcome out;
  testing::internal::CaptureStderr();
  g_log = AllocationLog();
  g_log.failAt = failAt;
  g_log.armed = true;
  Polyfit(out.x.data(), out.y.data(), srcX.data(), srcY.data(), dstX.data(), dstY.data(),
          nPoints, nTerms);
  g_log.armed = false;
  out.log = g_log;
  out.stderrText = testing::internal::GetCapturedStderr();
  return out;
}

TEST(PolyfitAllocation, GrowsOnlyByOneRowPerPoint) {
  for (int nTerms = 1; nTerms <= 6; ++nTerms) {
    SCOPED_TRACE("nTerms = " + std::to_string(nTerms));
    const Outcome few = FitWithFailure(10, nTerms, 0);
    const Outcome many = FitWithFailure(1000, nTerms, 0);
    EXPECT_EQ(990, many.log.calls - few.log.calls);
    EXPECT_EQ(0, few.log.live);
    EXPECT_EQ(0, many.log.live);
    EXPECT_NE(0.0, many.x[0]);
  }
}

// Whichever allocation fails, the fit is empty: six zeros in both arrays,
// nothing past them written, nothing left allocated and nothing printed.
TEST(PolyfitAllocation, AnyFailureGivesSixZerosAndFreesEverything) {
  struct Case { const char *name; int nPoints, nTerms; };
  const Case cases[] = {
      {"no points", 0, 3}, {"one point, constant", 1, 1}, {"two points, affine", 2, 3},
      {"nine points, bilinear", 9, 4}, {"twenty points, quadratic", 20, 6},
  };
  for (const Case &c : cases) {
    const int total = FitWithFailure(c.nPoints, c.nTerms, 0).log.calls;
    ASSERT_GT(total, c.nPoints);
    for (int failAt = 1; failAt <= total; ++failAt) {
      SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(failAt) + " of " +
                   std::to_string(total) + " fails");
      const Outcome out = FitWithFailure(c.nPoints, c.nTerms, failAt);
      EXPECT_EQ(failAt, out.log.calls) << "allocations went on after the failure";
      EXPECT_EQ(0, out.log.live);
      EXPECT_EQ("", out.stderrText);
      for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(0.0, out.x[k]) << k;
        EXPECT_EQ(0.0, out.y[k]) << k;
      }
      for (int k = 6; k < 8; ++k) {
        EXPECT_EQ(-7.0, out.x[k]) << k;
        EXPECT_EQ(-7.0, out.y[k]) << k;
      }
    }
  }
}

}  // namespace
