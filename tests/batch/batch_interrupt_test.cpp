// batch_interrupt_test.cpp -- pairreg_batch killed or stopped in the middle, then run again to the end.
#include <gtest/gtest.h>

#include <string>

#include "batch_fixture.h"

namespace pairreg_test {
namespace {

const std::string kBatch = PAIRREG_BATCH_PROGRAM;
// Enough pairs, large enough, for a run to outlast the summary's one-second
// rewrite interval by far, so that the summary names registered pairs
// before the run reaches a held pair (below). Sixteen pairs of 256 pixels
// now register in about a second.
constexpr int kPairs = 16;
constexpr int kSize = 512;

// The uninterrupted run's maps, in `reference`.
void RunUninterrupted(const TempDir &dir) {
  const ProgramRun run = RunToEnd(kBatch, {"pairs.lst", "reference"}, dir.path().string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
}

int MapsIn(const TempDir &dir, const std::string &outdir) {
  int maps = 0;
  for (int k = 1; k <= kPairs; ++k) {
    const std::string path = dir.File(outdir + "/img" + std::to_string(k) + ".map");
    if (!std::filesystem::exists(path)) continue;
    EXPECT_TRUE(ReadsBack(path)) << path << " is not whole";
    ++maps;
  }
  return maps;
}

void ExpectResumedToTheEnd(const TempDir &dir, const std::string &outdir) {
  const ProgramRun rerun = RunToEnd(kBatch, {"pairs.lst", outdir}, dir.path().string());
  ASSERT_EQ(rerun.exitStatus, 0) << rerun.err;
  for (int k = 1; k <= kPairs; ++k) {
    const std::string map = "/img" + std::to_string(k) + ".map";
    EXPECT_EQ(dir.Read(dir.File(outdir + map)), dir.Read(dir.File("reference" + map))) << map;
  }
  EXPECT_TRUE(TemporariesIn(dir.File(outdir)).empty());
}

TEST(BatchInterrupt, KilledInTheMiddleThenRunAgainEndsWithEveryMapOfAnUninterruptedRun) {
  TempDir dir;
  WriteGeneratedPairs(dir, kPairs, kSize);
  RunUninterrupted(dir);
  WriteHeldList(dir, {kPairs});
  // A killed writer's leftover, as if the kill had come during a write (no
  // process has that number), beside user files that only look temporary.
  std::filesystem::create_directories(dir.path() / "out");
  dir.Write("out/.pairreg-999999999-Ab12Cd.img3.map", "M1\n6\n");
  const std::vector<std::string> userFiles = {"notes.txt", "scan.tmp-000001.pgm",
                                              "notes.tmp-backup", "img3.tmp-Ab12Cd.map"};
  for (const std::string &name : userFiles) dir.Write("out/" + name, "the user's own file\n");
  const ProgramRun killed = RunProgram(
      kBatch, {"--threads", "1", "held.lst", "out"}, dir.path().string(),
      // Killed once the summary holds two pairs: a map that the summary does
      // not name yet is made again, so only then is "kept" what resuming owes.
      [&dir](const std::string &) {
        return CountLines(dir.Read(dir.File("out/summary.tsv")), "\tregistered\t") >= 2;
      });
  ASSERT_TRUE(killed.stopped) << killed.out << killed.err;
  const int before = MapsIn(dir, "out");
  EXPECT_GE(before, 2);
  EXPECT_LT(before, kPairs);
  ExpectResumedToTheEnd(dir, "out");
  EXPECT_EQ(StatusOf(dir, "out", "img1.pgm"), "kept");
  for (const std::string &name : userFiles)
    EXPECT_EQ(dir.Read(dir.File("out/" + name)), "the user's own file\n") << name;
}

TEST(BatchInterrupt, SigtermStopsAfterTheCurrentPairAndTheNextRunResumes) {
  TempDir dir;
  WriteGeneratedPairs(dir, kPairs, kSize);
  RunUninterrupted(dir);
  WriteHeldList(dir, {2});
  // The shell sends SIGTERM once the run reads the second pair's image, then
  // ends that image (the pair fails) by closing the pipe: the run must stop
  // there. Opening the pipe for writing waits for its reader.
  const std::string script =
      "\"$0\" --threads 1 held.lst out & batch=$!\n"
      "exec 3>held2.pgm\n"
      "kill -TERM $batch\n"
      "exec 3>&-\n"
      "wait $batch\n"
      "echo \"status $?\"\n";
  const ProgramRun run = RunToEnd("/bin/sh", {"-c", script, kBatch}, dir.path().string());
  EXPECT_NE(run.out.find("status 143"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(MapsIn(dir, "out"), 1) << "the batch went on after SIGTERM";
  EXPECT_EQ(StatusOf(dir, "out", "held2.pgm"), "failed");
  EXPECT_EQ(StatusOf(dir, "out", "img" + std::to_string(kPairs) + ".pgm"), "pending");
  EXPECT_TRUE(TemporariesIn(dir.File("out")).empty());
  ExpectResumedToTheEnd(dir, "out");
}

}  // namespace
}  // namespace pairreg_test
