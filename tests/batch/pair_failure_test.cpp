// pair_failure_test.cpp -- pairs of a batch that cannot give a usable map fail alone, each with its reason, and the batch goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "batch_fixture.h"

namespace pairreg_test {
namespace {

const std::string kBatch = PAIRREG_BATCH_PROGRAM;

// Every node of the initial map of pair `k` at NaN.
void SpoilInitialMap(const TempDir &dir, int k) {
  const std::string n = std::to_string(k);
  int level, width, height;
  MapElement *nodes = DemoIdentityMap(128, &level, &width, &height);
  for (int i = 0; i < width * height; ++i) nodes[i].x = nodes[i].y = NAN;
  char error[4096];
  ASSERT_TRUE(WriteMap(dir.File("cmaps/id" + n + ".map").c_str(), nodes, level, width, height, 0,
                       0, ("img" + n + ".pgm").c_str(), ("ref" + n + ".pgm").c_str(), 0, error));
  std::free(nodes);
}

TEST(PairFailure, PairsWithoutAUsableMapFailWithTheirReasons) {
  TempDir dir;
  std::string list;
  for (int k = 1; k <= 3; ++k) WriteGeneratedPair(dir, k, 128, &list);
  SpoilInitialMap(dir, 1);
  const std::string flat = "P5\n128 128\n255\n" + std::string(128 * 128, '\x40');
  dir.Write("img2.pgm", flat);
  dir.Write("ref2.pgm", flat);
  dir.Write("pairs.lst", list);

  const ProgramRun run = RunToEnd(kBatch, {"pairs.lst", "out"}, dir.path().string());
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  struct Failure {
    const char *image, *reason;
  };
  const Failure failures[] = {
      {"img1.pgm", "the initial map has a node that is not a finite number (node 0, 0)"},
      {"img2.pgm", "no usable contrast"},
  };
  for (const Failure &failure : failures) {
    SCOPED_TRACE(failure.image);
    EXPECT_EQ(StatusOf(dir, "out", failure.image), "failed");
    EXPECT_EQ(ReasonOf(dir, "out", failure.image), failure.reason);
  }
  EXPECT_EQ(StatusOf(dir, "out", "img3.pgm"), "registered");
  EXPECT_EQ(FilesIn(dir.File("out")), (std::vector<std::string>{".pairreg.lock", "img3.map", "summary.tsv"}));
}

// ulimit -v is the shell's and its child's alone: the test runner keeps its memory.
TEST(PairFailure, APairOutOfMemoryFailsAloneAndTheNextRegisters) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a memory limit";
#endif
  TempDir dir;
  std::string list;
  WriteGeneratedPair(dir, 1, 2048, &list);
  WriteGeneratedPair(dir, 2, 256, &list);
  dir.Write("pairs.lst", list);
  // 60000 kB runs out in the search's own buffers, 90000 in the refinement's.
  for (const char *limit : {"60000", "90000"}) {
    SCOPED_TRACE(limit);
    std::filesystem::remove_all(dir.path() / "out");
    const ProgramRun run = RunToEnd(
        "/bin/sh", {"-c", std::string("ulimit -v ") + limit + " && exec \"$0\" pairs.lst out", kBatch},
        dir.path().string());
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(StatusOf(dir, "out", "img1.pgm"), "failed");
    EXPECT_EQ(ReasonOf(dir, "out", "img1.pgm"), "out of memory");
    EXPECT_EQ(StatusOf(dir, "out", "img2.pgm"), "registered");
  }
}

}  // namespace
}  // namespace pairreg_test
