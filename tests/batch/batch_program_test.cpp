// batch_program_test.cpp -- pairreg_batch run as a program: pairalign's maps, resuming, failed pairs and an unusable OUTDIR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_fixture.h"
#include "pair_files.h"

namespace pairreg_test {
namespace {

// Both program paths are macros that the build has to define as strings; they are not set in this
// file.
const std::string kBatch = PAIRREG_BATCH_PROGRAM;
const std::string kPairalign = PAIRREG_PAIRALIGN_PROGRAM;

// The name becomes the suffix of the generated test's name, so it has to be unique and hold only
// letters, digits and underscores.
struct SearchCase {
  const char *name;
  std::vector<std::string> options;  // given to both programs
};

class BatchMatchesPairalign : public ::testing::TestWithParam<SearchCase> {};

// Three runs share one OUTDIR and their order matters: the first makes the maps, the second has to
// find them and keep them, and the third has to replace them although they are still good.
TEST_P(BatchMatchesPairalign, EveryMapIsPairalignsThenAReRunKeepsThemAndForceRedoes) {
  TempDir dir;
  WriteGeneratedPairs(dir, 3, 128);
  std::vector<std::string> args = GetParam().options;
  // The options stay in front of the two positional arguments, so OneThread runs as --threads 1
  // pairs.lst out.
  args.insert(args.end(), {"pairs.lst", "out"});
  const ProgramRun first = RunToEnd(kBatch, args, dir.path().string());
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  for (const std::string n : {"1", "2", "3"}) {
    std::vector<std::string> one = GetParam().options;
    // The single maps go beside the inputs rather than into out, whose exact contents are checked
    // below.
    one.insert(one.end(), {"img" + n + ".pgm", "ref" + n + ".pgm", "cmaps/id" + n + ".map", "alone" + n + ".map"});
    const ProgramRun alone = RunToEnd(kPairalign, one, dir.path().string());
    ASSERT_EQ(alone.exitStatus, 0) << alone.err;
    const std::string map = dir.Read(dir.File("out/img" + n + ".map"));
    // Two empty reads would compare equal, so an empty map is ruled out before the comparison.
    EXPECT_FALSE(map.empty());
    EXPECT_EQ(map, dir.Read("alone" + n + ".map")) << "pair " << n;
    EXPECT_EQ(StatusOf(dir, "out", "img" + n + ".pgm"), "registered");
  }
  // The whole listing is compared, so a leftover temporary fails the test too. The lock file stays
  // after the run has ended, and sorts first because a dot comes before the letters.
  EXPECT_EQ(FilesIn(dir.File("out")),
            (std::vector<std::string>{".pairreg.lock", "img1.map", "img2.map", "img3.map", "summary.tsv"}));

  // A map made again from the same inputs has the same bytes, so only the inode can tell a kept
  // file from a new one.
  const ino_t before = InodeOf(dir.File("out/img2.map"));
  const ProgramRun again = RunToEnd(kBatch, args, dir.path().string());
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(InodeOf(dir.File("out/img2.map")), before) << "a kept map is not rewritten";
  for (const std::string n : {"1", "2", "3"}) EXPECT_EQ(StatusOf(dir, "out", "img" + n + ".pgm"), "kept");

  // The vector is changed in place, so this has to come after the plain re-run.
  args.insert(args.begin(), "--force");
  const ProgramRun forced = RunToEnd(kBatch, args, dir.path().string());
  ASSERT_EQ(forced.exitStatus, 0) << forced.err;
  EXPECT_NE(InodeOf(dir.File("out/img2.map")), before);
  for (const std::string n : {"1", "2", "3"}) {
    EXPECT_EQ(StatusOf(dir, "out", "img" + n + ".pgm"), "registered");
    EXPECT_EQ(dir.Read(dir.File("out/img" + n + ".map")), dir.Read("alone" + n + ".map"));
  }
}

INSTANTIATE_TEST_SUITE_P(Searches, BatchMatchesPairalign,
                         ::testing::Values(SearchCase{"Defaults", {}},
                                           SearchCase{"OneThread", {"--threads", "1"}},
                                           SearchCase{"Exact", {"--search", "exact"}},
                                           SearchCase{"Device", {"--engine", "device"}}),
                         [](const ::testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

TEST(BatchProgram, BadPairsAreRecordedWithTheirReasonsAndTheGoodOnesRegistered) {
  TempDir dir;
  std::string list;
  // Both calls append to list, but the first line is spelled out again in pairs.lst below and only
  // the second is taken from here.
  WriteGeneratedPair(dir, 1, 128, &list);
  WriteGeneratedPair(dir, 2, 128, &list);
  // A side of 100 is not a power of two: the default search registers this pair, and the exact
  // search at the end refuses it.
  dir.Write("odd.pgm", PgmBytes(100));
  dir.Write("oddref.pgm", PgmBytes(100));
  dir.Write("oblong.pgm", PgmBytes(128, 0.0, 64));
  dir.Write("cmaps/tiny.map", IdentityMapBytes(7, 1, "img1.pgm", "ref1.pgm"));
  dir.Write("cmaps/broken.map", "M1\n7\n2 2\n0 0\nimg1.pgm ref1.pgm\n");  // no nodes
  // The header asks for 2 x 2 nodes and 48 bytes supply them at 12 each, so unlike broken.map this
  // one can be read and fails for its offset of 5000000.
  dir.Write("cmaps/astray.map", "M1\n7\n2 2\n5000000 0\nx y\n" + std::string(48, '\0'));
  // Each bad line has one fault of its own. The last one would write out/img1.map, which the first
  // line already claims. Pair 2 comes at the very end, so its map shows that the failures before
  // it do not end the batch. The first line of list is 21 characters long, so the substr starts at
  // 22, just past its newline.
  dir.Write("pairs.lst", "img1.pgm ref1.pgm id1\n"
                         "missing.pgm ref1.pgm id1\n"
                         "odd.pgm oddref.pgm id1\n"
                         "oblong.pgm ref1.pgm id1\n"
                         "img3.pgm ref2.pgm id9\n"
                         "img4.pgm ref1.pgm tiny\n"
                         "img5.pgm ref1.pgm broken\n"
                         "img6.pgm ref1.pgm astray\n"
                         "sub/img1.pgm ref1.pgm id1\n" + list.substr(list.find('\n') + 1));
  // These images are good copies, which leaves the initial map as the only reason for their pairs
  // to fail.
  for (const std::string n : {"3", "4", "5", "6"}) dir.Write("img" + n + ".pgm", dir.Read("img1.pgm"));
  std::filesystem::create_directories(dir.path() / "sub");
  // This image has to exist, or the pair would fail as unreadable instead of for its clashing map
  // name.
  dir.Write("sub/img1.pgm", dir.Read("img1.pgm"));

  const ProgramRun run = RunToEnd(kBatch, {"pairs.lst", "out"}, dir.path().string());
  // One failed pair is enough for status 1, even though four others are registered.
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(ReadsBack(dir.File("out/img1.map")));
  EXPECT_TRUE(ReadsBack(dir.File("out/img2.map")));
  // Pairs of any size are registered by the refined search.
  for (const char *image : {"img1.pgm", "img2.pgm", "odd.pgm", "oblong.pgm"})
    EXPECT_EQ(StatusOf(dir, "out", image), "registered") << image;
  const struct {
    const char *image, *reason;
  } kFailures[] = {
      {"missing.pgm", "cannot read image missing.pgm"},
      {"img3.pgm", "cannot read initial map cmaps/id9.map"},
      {"img4.pgm", "at least 2 x 2 nodes"},
      {"img5.pgm", "cannot read initial map cmaps/broken.map"},
      {"img6.pgm", "does not reach the image"},
      {"sub/img1.pgm", "same map"},
  };
  for (const auto &failure : kFailures) {
    // SummaryRow matches from the start of the line up to the tab, so img1.pgm and sub/img1.pgm
    // find separate rows. It returns an empty row when there is none, hence the size check before
    // indexing.
    const std::vector<std::string> row = SummaryRow(dir, "out", failure.image);
    ASSERT_EQ(row.size(), kSummaryColumns) << failure.image;
    EXPECT_EQ(row[2], "failed") << failure.image;
    EXPECT_NE(row[7].find(failure.reason), std::string::npos) << failure.image << ": " << row[7];
  }
  // A failed pair leaves no map behind, not even a partial one.
  EXPECT_EQ(FilesIn(dir.File("out")),
            (std::vector<std::string>{".pairreg.lock", "img1.map", "img2.map", "oblong.map", "odd.map",
                                      "summary.tsv"}));

  // The exact search is the fixed aligner's, and takes only square powers of two.
  const ProgramRun exact = RunToEnd(kBatch, {"pairs.lst", "exact", "--search", "exact"},
                                    dir.path().string());
  EXPECT_EQ(exact.exitStatus, 1) << exact.err;
  for (const char *image : {"odd.pgm", "oblong.pgm"}) {
    const std::vector<std::string> row = SummaryRow(dir, "exact", image);
    ASSERT_EQ(row.size(), kSummaryColumns) << image;
    EXPECT_EQ(row[2], "failed") << image;
    EXPECT_NE(row[7].find("power of two"), std::string::npos) << image << ": " << row[7];
  }
}

TEST(BatchProgram, AnOutdirThatCannotBeWrittenIsOneMessageAndStatusOne) {
  TempDir dir;
  WriteGeneratedPairs(dir, 1, 128);
  dir.Write("plain", "a regular file\n");
  // A path below a regular file cannot be created even by root, whom permission bits would not
  // stop.
  const ProgramRun run = RunToEnd(kBatch, {"pairs.lst", "plain/out"}, dir.path().string());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("plain/out"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Read("plain"), "a regular file\n");
}

TEST(BatchProgram, AListThatCannotBeReadIsOneMessageAndStatusOne) {
  TempDir dir;
  // The folder is empty, so the list is the first thing the run can miss.
  const ProgramRun run = RunToEnd(kBatch, {"nolist.lst", "out"}, dir.path().string());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("nolist.lst"), std::string::npos) << run.err;
}

// Windows editors save UTF-8 with a byte-order mark before the first name.
TEST(BatchProgram, ReadsAListThatStartsWithAByteOrderMark) {
  TempDir dir;
  WriteGeneratedPairs(dir, 1, 128);
  // Were the mark taken as part of the first name, the only pair would name an image that does not
  // exist and the run would end with status 1.
  dir.Write("marked.lst", "\xEF\xBB\xBF" + dir.Read(dir.File("pairs.lst")));
  const ProgramRun run = RunToEnd(kBatch, {"marked.lst", "out"}, dir.path().string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(StatusOf(dir, "out", "img1.pgm"), "registered");
  EXPECT_TRUE(ReadsBack(dir.File("out/img1.map")));
}

}  // namespace
}  // namespace pairreg_test
