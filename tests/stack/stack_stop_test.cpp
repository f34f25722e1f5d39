// stack_stop_test.cpp -- RunStack's stop question: asked before each pair, a yes ends the run there, unsolved.
#include <gtest/gtest.h>

#include <filesystem>

#include "stack_api.h"
#include "stack_fixture.h"

namespace pairreg_test {
namespace {

TEST(StackStop, AYesBeforeAPairEndsTheRunThereUnsolved) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteSmallStack(dir));
  StackOptions options;
  options.list = dir.File("sections.lst");
  options.outdir = dir.File("out");
  int asked = 0;
  options.shouldStop = [&asked] { return ++asked == 2; };
  std::string error;
  EXPECT_EQ(RunStack(options, false, &error), 1);
  EXPECT_NE(error.find("stopped"), std::string::npos) << error;
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/stack.tsv")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("out/maps")));
}

}  // namespace
}  // namespace pairreg_test
