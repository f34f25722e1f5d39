// command_line_test.cpp -- the conventions every tool's command line shares, checked on every tool: --version, a usage error, `--`, and which stream holds progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace pairreg_test {
namespace {

// A tool, and what it says for command lines that it cannot use.
struct Tool {
  // The name serves three ends: the prefix expected on the tool's messages, the first word of its
  // --version line, and the suffix of the gtest instance. It must therefore be unique in the list
  // and hold only letters, digits and underscores, or gtest refuses the suite.
  std::string name, path;
  std::string noArguments;  // the first line of the usage error for no argument at all
  // A whole command line with one unusable value in it. The text expected for it leaves out the
  // "name: " prefix, which UsageError adds.
  std::vector<std::string> badValue;
  std::string badValueLine;
  // "-x.pgm" after "--" as the tool's first input name, and how that run ends:
  // status 1 naming the file it could not read, or 0 with `written` made.
  std::vector<std::string> dashName;
  int dashNameStatus;
  // Relative to the directory the tool runs in. Empty means that the run is expected to fail, and
  // selects the checks on standard error instead of the one for a file.
  std::string written;
};

// Named in the test's name already; gtest would otherwise print its bytes.
void PrintTo(const Tool &tool, std::ostream *out) { *out << tool.name; }

// Rows are aggregates filled in the order of Tool's fields, so a field added or moved there has to
// be matched in each row, the conditional ones below included.
std::vector<Tool> Tools() {
  std::vector<Tool> tools = {
      {"pairalign", PAIRALIGN_PROGRAM, "expected 4 arguments, got 0",
       {"--threads", "0", "a", "b", "c", "d"}, "--threads takes a number from 1 to 1024, not 0",
       {"--", "-x.pgm", "r.pgm", "i.map", "o.map"}, 1, ""},
      {"pairreg_warp", PAIRREG_WARP_PROGRAM, "expected 3 arguments, got 0",
       {"--size", "8", "tall", "a", "b", "c"}, "--size needs two whole numbers, got \"tall\"",
       {"--", "-x.pgm", "m.map", "o.pgm"}, 1, ""},
      {"pairreg_batch", PAIRREG_BATCH_PROGRAM, "expected LIST OUTDIR, got 0 arguments",
       {"--engine", "gpu", "a", "b"}, "unknown engine gpu (device or host)",
       {"--", "-x.pgm", "out"}, 1, ""},
      {"pairreg_stack", PAIRREG_STACK_PROGRAM, "expected SECTIONS OUTDIR, got 0 arguments",
       {"--neighbours", "9", "a", "b"}, "--neighbours takes a whole number from 1 to 8, not 9",
       {"--", "-x.pgm", "out"}, 1, ""},
      {"pairreg_demo_pair", PAIRREG_DEMO_PAIR_PROGRAM, "expected SIZE FOLDER [SEED], got 0 arguments",
       {"big", "folder"}, "SIZE must be a number, not \"big\"",
       {"64", "--", "-x.pgm"}, 0, "-x.pgm/image.pgm"},
      {"pairreg_demo_stack", PAIRREG_DEMO_STACK_PROGRAM,
       "expected N SIZE FOLDER [SEED], got 0 arguments",
       {"--rotate", "much", "2", "64", "folder"}, "--rotate takes a number, not \"much\"",
       {"2", "64", "--", "-x.pgm"}, 0, "-x.pgm/sections.lst"},
      {"pairreg_map_error", PAIRREG_MAP_ERROR_PROGRAM,
       "expected TRUE_MAP and a MAP or --field to measure",
       {"--mask", "m.pbm", "--band", "near", "t.map", "m.map"},
       "--band needs a distance in pixels, not \"near\"",
       {"--", "-x.pgm", "m.map"}, 1, ""},
      {"pairreg_stack_error", PAIRREG_STACK_ERROR_PROGRAM, "expected FOLDER OUTDIR, got 0 arguments",
       {"folder", "outdir", "--against"}, "--against needs a value",
       {"--", "-x.pgm", "out"}, 1, ""},
  };
#ifdef PAIRREG_BATCH_MPI_PROGRAM
  // Added only where the build defines the program's path, so a build without it has no such
  // instances instead of failing ones.
  tools.push_back({"pairreg_batch_mpi", PAIRREG_BATCH_MPI_PROGRAM,
                   "expected LIST OUTDIR, got 0 arguments",
                   {"--threads", "many", "a", "b"},
                   "--threads takes a number from 1 to 1024, not many",
                   {"--", "-x.pgm", "out"}, 1, ""});
#endif
#ifdef PAIRREG_STACK_MPI_PROGRAM
  // The refused value here is a file name: v.png has none of the accepted endings.
  tools.push_back({"pairreg_stack_mpi", PAIRREG_STACK_MPI_PROGRAM,
                   "expected SECTIONS OUTDIR, got 0 arguments",
                   {"--volume", "v.png", "a", "b"},
                   "--volume writes a BigTIFF or OME-Zarr: give a name ending in .tif, .tiff or .zarr",
                   {"--", "-x.pgm", "out"}, 1, ""});
#endif
  return tools;
}

// The complete text expected on standard error, both line ends included. For pairalign without
// arguments it is "pairalign: expected 4 arguments, got 0", then "Try 'pairalign --help' for more
// information."
std::string UsageError(const Tool &tool, const std::string &what) {
  return tool.name + ": " + what + "\nTry '" + tool.name + " --help' for more information.\n";
}

// gtest builds a new fixture for each test and tool, so a file written by one run cannot satisfy
// the check of another.
class CommandLine : public ::testing::TestWithParam<Tool> {
 protected:
  ProgramRun Run(const std::vector<std::string> &args) {
    return RunToEnd(GetParam().path, args, dir_.path().string());
  }
  TempDir dir_;
};

TEST_P(CommandLine, VersionIsTheProgramsNameAndTheProjectsVersion) {
  const ProgramRun run = Run({"--version"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().name + " " + PAIRREG_VERSION_TEXT + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_P(CommandLine, AUsageErrorIsTwoLinesOnStandardErrorAndStatusTwo) {
  const Tool &tool = GetParam();
  struct Case {
    std::vector<std::string> args;
    std::string what;
  };
  // "-x.pgm" stands here without "--" and must be taken for an option; the next test passes the
  // same word after "--" and expects a name.
  const std::vector<Case> cases = {
      {{"--no-such-option"}, "unknown option --no-such-option"},
      {{"-x.pgm"}, "unknown option -x.pgm"},
      {{}, tool.noArguments},
      {tool.badValue, tool.badValueLine},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.exitStatus, 2);
    // Compared whole, so an additional warning or a missing line end fails as well.
    EXPECT_EQ(run.err, UsageError(tool, c.what));
    EXPECT_EQ(run.out, "");
  }
}

TEST_P(CommandLine, EveryArgumentAfterTwoDashesIsAName) {
  const Tool &tool = GetParam();
  const ProgramRun run = Run(tool.dashName);
  // Status 2 here would mean that the word was still parsed as an option, and the checks below
  // would have nothing to look at.
  ASSERT_EQ(run.exitStatus, tool.dashNameStatus) << run.err;
  if (tool.written.empty()) {
    const std::vector<std::string> err = Lines(run.err);
    // One line, not the two of a usage error: the command line was accepted and the file was what
    // failed. It also guards the err[0] below.
    ASSERT_EQ(err.size(), 1u) << run.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(err[0].rfind(tool.name + ": ", 0), 0u) << run.err;
    EXPECT_NE(err[0].find("-x.pgm"), std::string::npos) << run.err;
  } else {
    // The word became the output folder's name: pairreg_demo_pair has to leave -x.pgm/image.pgm
    // under the test's directory.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.File(tool.written))) << run.err;
  }
}

TEST_P(CommandLine, HelpGoesToStandardOutputAndEndsWithTheConventions) {
  const ProgramRun run = Run({"--help"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
  // The phrase includes the help text's line break, so rewrapping that paragraph fails this test
  // even if its words stay the same.
  EXPECT_NE(run.out.find("A command line that cannot be used exits\nwith status 2"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "");
}

// The generator replaces gtest's numeric suffixes with the tool's name, so that a single tool can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(EveryTool, CommandLine, ::testing::ValuesIn(Tools()),
                         [](const ::testing::TestParamInfo<Tool> &info) { return info.param.name; });

// The batch and the stack have no result to print but their files: their
// progress, every line of it, goes to standard error.
TEST(Progress, GoesToStandardErrorLeavingStandardOutputEmpty) {
  TempDir dir;
  const std::string folder = dir.path().string();
  // These two runs make the inputs, pair/pairs.lst and stack/sections.lst, that the cases below
  // name relative to the same folder; without them there is nothing to register.
  ASSERT_EQ(RunToEnd(PAIRREG_DEMO_PAIR_PROGRAM, {"128", "pair"}, folder).exitStatus, 0);
  ASSERT_EQ(RunToEnd(PAIRREG_DEMO_STACK_PROGRAM, {"3", "128", "stack"}, folder).exitStatus, 0);
  struct Case {
    std::string program, name;
    std::vector<std::string> args;
    std::vector<std::string> said;
  };
  // The counts follow from the inputs made above: one pair gives 1/1, three sections give 3/3.
  // Each text is a fragment of a line, so the rest of that line may vary.
  const Case cases[] = {
      {PAIRREG_BATCH_PROGRAM, "pairreg_batch", {"pair/pairs.lst", "pair/out"},
       {"image.pgm--reference.pgm registered (1/1 done", "1 of 1 pairs have their map"}},
      {PAIRREG_STACK_PROGRAM, "pairreg_stack", {"stack/sections.lst", "stack/out"},
       {"pre-alignment: 3/3 sections", "registered (3/3 done", "global solve: 3/3 sections",
        "3 sections solved"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunToEnd(c.program, c.args, folder);
    // Leaves the whole test, so a failing batch run means that the stack is not tried.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    for (const std::string &line : Lines(run.err))
      EXPECT_EQ(line.rfind(c.name + ": ", 0), 0u) << line;
    // Exactly one line may hold each fragment: a final count reported twice fails just as a
    // missing one does.
    for (const std::string &said : c.said) EXPECT_EQ(CountLines(run.err, said), 1) << run.err;
  }
}

}  // namespace
}  // namespace pairreg_test
