// stack_resume_test.cpp -- pairreg_stack run again into its output folder after its inputs or options changed: it redoes what they shaped, says so, and ends where a fresh run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "stack_fixture.h"

namespace pairreg_test {
namespace {

constexpr int kFolded = 3;

// Six sections of 256 pixels, z 3 folded with its mask in the list; and a
// stack of another seed in other/, whose sections can replace these.
void WriteFoldedStack(const TempDir &dir) {
  for (const auto &[folder, seed] : {std::pair<std::string, int>{"", 7}, {"other", 8}}) {
    std::filesystem::create_directories(dir.path() / folder);
    DemoStackOptions options;
    DemoStackDefaults(6, 256, seed, &options);
    options.fold = kFolded;
    char error[4096];
    ASSERT_EQ(WriteDemoStack(&options, dir.File(folder).c_str(), error), 1) << error;
  }
}

ProgramRun Stack(const TempDir &dir, const std::string &outdir, std::vector<std::string> options) {
  std::vector<std::string> args = {"sections.lst", outdir};
  args.insert(args.end(), options.begin(), options.end());
  return RunToEnd(kStack, args, dir.path().string());
}

// The list's lines without their masks.
std::string WithoutMasks(const std::string &list) {
  std::string text;
  for (const std::string &line : Lines(list)) text += line.substr(0, line.find(' ')) + "\n";
  return text;
}

// Drops the last tab-separated column of every line.
std::string WithoutLastColumn(const std::string &text) {
  std::string cut;
  for (const std::string &line : Lines(text)) cut += line.substr(0, line.rfind('\t')) + "\n";
  return cut;
}

// Each case runs the stack, changes something, runs it again into the same
// folder, and expects the pre-alignment and some pairs redone for `why`.
struct Change {
  const char *name;
  std::function<void(const TempDir &)> before;  // the first run's inputs, from the folded stack
  std::function<void(const TempDir &)> change;  // then, before the second run
  std::vector<std::string> options;            // the second run's
  const char *why;                              // in "pre-alignment redone: ..."
  bool pairsRedone;  // whether pairs registered before must be registered again
};

void PrintTo(const Change &change, std::ostream *out) { *out << change.name; }

class StackResumeRedoes : public ::testing::TestWithParam<Change> {};

TEST_P(StackResumeRedoes, WhatTheChangeShapedAndEndsAsAFreshRun) {
  TempDir dir;
  WriteFoldedStack(dir);
  if (GetParam().before) GetParam().before(dir);
  ASSERT_EQ(Stack(dir, "out", {}).exitStatus, 0);
  GetParam().change(dir);
  const ProgramRun again = Stack(dir, "out", GetParam().options);
  ASSERT_EQ(again.exitStatus, 0) << again.out << again.err;
  EXPECT_NE(again.err.find(std::string("pre-alignment redone: ") + GetParam().why),
            std::string::npos)
      << again.err;
  EXPECT_EQ(CountLines(again.err, " registered: redone: ") > 0, GetParam().pairsRedone)
      << again.err;
  const ProgramRun fresh = Stack(dir, "fresh", GetParam().options);
  ASSERT_EQ(fresh.exitStatus, 0) << fresh.out << fresh.err;
  EXPECT_EQ(MapsIn(dir, "out"), MapsIn(dir, "fresh"));
  EXPECT_EQ(dir.Read(dir.File("out/stack.tsv")), dir.Read(dir.File("fresh/stack.tsv")));
}

const std::string kList = "sections.lst";

INSTANTIATE_TEST_SUITE_P(
    Changes, StackResumeRedoes,
    ::testing::Values(
        Change{"MaskAdded",
               [](const TempDir &d) { d.Write("with-mask.lst", d.Read(d.File(kList)));
                                      d.Write(kList, WithoutMasks(d.Read(d.File(kList)))); },
               [](const TempDir &d) { d.Write(kList, d.Read(d.File("with-mask.lst"))); },
               {}, "changed: mask z 3", true},
        Change{"ImageReplaced", nullptr,
               [](const TempDir &d) {
                 d.Write("section-0002.pgm", d.Read(d.File("other/section-0002.pgm")));
               },
               {}, "changed: image z 2", true},
        Change{"RangeGiven", nullptr, [](const TempDir &) {}, {"--range", "10", "240"},
               "changed: --range", true},
        Change{"NeighboursChanged", nullptr, [](const TempDir &) {}, {"--neighbours", "3"},
               "changed: --neighbours", false},
        Change{"ListReordered", nullptr,
               [](const TempDir &d) {
                 std::vector<std::string> lines = Lines(d.Read(d.File(kList)));
                 std::swap(lines[1], lines[2]);
                 std::string list;
                 for (const std::string &line : lines) list += line + "\n";
                 d.Write(kList, list);
               },
               {}, "the list's sections", true},
        // A folder that an earlier pairreg_stack wrote holds no records.
        Change{"NoRecords", nullptr,
               [](const TempDir &d) {
                 const std::string coarse = d.Read(d.File("out/coarse.tsv"));
                 d.Write("out/coarse.tsv", coarse.substr(coarse.find('\n') + 1));
                 d.Write("out/pairs/summary.tsv",
                         WithoutLastColumn(d.Read(d.File("out/pairs/summary.tsv"))));
               },
               {}, "no record of its inputs", true}),
    [](const ::testing::TestParamInfo<Change> &info) { return info.param.name; });

TEST(StackResume, WithNothingChangedRedoesNothing) {
  TempDir dir;
  WriteFoldedStack(dir);
  ASSERT_EQ(Stack(dir, "out", {}).exitStatus, 0);
  const auto maps = MapsIn(dir, "out");
  const ProgramRun again = Stack(dir, "out", {});
  ASSERT_EQ(again.exitStatus, 0) << again.out << again.err;
  EXPECT_NE(again.err.find("pre-alignment kept"), std::string::npos) << again.err;
  EXPECT_EQ(CountLines(again.err, " registered"), 0) << again.err;
  EXPECT_EQ(MapsIn(dir, "out"), maps);
}

// Sections z 4 and z 5 leave the list: their maps and renders go, but a
// render the user changed since, and a file of the user's, stay.
TEST(StackResume, RemovesWhatItWroteForSectionsThatLeftTheListAndNothingElse) {
  TempDir dir;
  WriteFoldedStack(dir);
  ASSERT_EQ(Stack(dir, "out", {"--render", "render"}).exitStatus, 0);
  dir.Write("out/maps/mine.map", "the user's own file\n");
  dir.Write("render/section-0004.tif", "the user's edit\n");
  std::vector<std::string> lines = Lines(dir.Read(dir.File(kList)));
  lines.resize(4);
  std::string list;
  for (const std::string &line : lines) list += line + "\n";
  dir.Write(kList, list);
  // The same folder, named another way.
  const ProgramRun again = Stack(dir, "out", {"--render", "render/"});
  ASSERT_EQ(again.exitStatus, 0) << again.out << again.err;
  for (const char *gone : {"out/maps/section-0004.map", "out/maps/section-0005.map",
                           "render/section-0005.tif"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.File(gone))) << gone;
    EXPECT_EQ(CountLines(again.err, "removed " + dir.File(gone) + ": "), 1) << again.err;
  }
  EXPECT_EQ(dir.Read(dir.File("out/maps/mine.map")), "the user's own file\n");
  EXPECT_EQ(dir.Read(dir.File("render/section-0004.tif")), "the user's edit\n");
  EXPECT_EQ(CountLines(again.err, "left " + dir.File("render/section-0004.tif")), 1) << again.err;
  EXPECT_EQ(MapsIn(dir, "out").size(), 5u);
}

// A section is the moving image of several pairs: each line must say which.
TEST(StackProgress, NamesThePairOfEachLine) {
  TempDir dir;
  WriteFoldedStack(dir);
  const ProgramRun run = Stack(dir, "out", {});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  std::set<std::string> named;
  for (const std::string &line : Lines(run.err)) {
    const std::size_t end = line.find(" registered");
    if (end == std::string::npos) continue;
    const std::string pair = line.substr(line.find(": ") + 2, end - line.find(": ") - 2);
    EXPECT_NE(pair.find(".pgm--section-"), std::string::npos) << line;
    EXPECT_TRUE(named.insert(pair).second) << "named twice: " << pair;
  }
  EXPECT_EQ(named.size(), Lines(dir.Read(dir.File("out/pairs/summary.tsv"))).size() - 1);
}

}  // namespace
}  // namespace pairreg_test
