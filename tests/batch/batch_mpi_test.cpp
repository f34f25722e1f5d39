// batch_mpi_test.cpp -- pairreg_batch_mpi on three ranks of this machine: the serial batch's maps, and resuming after a killed job.
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "batch_fixture.h"

namespace pairreg_test {
namespace {

const std::string kBatch = PAIRREG_BATCH_PROGRAM;
const std::string kBatchMpi = PAIRREG_BATCH_MPI_PROGRAM;
const std::string kMpirun = PAIRREG_MPIRUN;
constexpr int kPairs = 6;
// Large enough that a rank is still busy with its second pair well after the
// first map is written, whatever else the machine is doing.
constexpr int kSize = 512;

// mpirun's options for `ranks` ranks on this machine, as root too (as CI runs).
std::string MpirunOptions(int ranks = 3) {
  return std::string(geteuid() == 0 ? "--allow-run-as-root " : "") + "--oversubscribe -n " +
         std::to_string(ranks);
}

void ExpectSerialMaps(const TempDir &dir, const std::string &outdir) {
  for (int k = 1; k <= kPairs; ++k) {
    const std::string map = "/img" + std::to_string(k) + ".map";
    EXPECT_FALSE(dir.Read(dir.File(outdir + map)).empty()) << map;
    EXPECT_EQ(dir.Read(dir.File(outdir + map)), dir.Read(dir.File("serial" + map))) << map;
  }
}

class BatchMpi : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteGeneratedPairs(dir_, kPairs, kSize);
    const ProgramRun serial = RunToEnd(kBatch, {"pairs.lst", "serial"}, dir_.path().string());
    ASSERT_EQ(serial.exitStatus, 0) << serial.err;
  }
  ProgramRun RunScript(const std::string &script) {
    return RunToEnd("/bin/sh", {"-c", script, kMpirun, kBatchMpi}, dir_.path().string());
  }
  TempDir dir_;
};

TEST_F(BatchMpi, ThreeRanksWriteTheSerialBatchsMaps) {
  const ProgramRun run =
      RunScript("\"$0\" " + MpirunOptions() + " \"$1\" --threads 1 pairs.lst out; echo \"status $?\"");
  EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out << run.err;
  ExpectSerialMaps(dir_, "out");
  for (int k = 1; k <= kPairs; ++k)
    EXPECT_EQ(StatusOf(dir_, "out", "img" + std::to_string(k) + ".pgm"), "registered");
}

TEST_F(BatchMpi, AJobWhoseRankIsKilledLeavesWholeFilesAndTheNextJobResumes) {
  // Once a rank reads the held third pair, the job cannot end by itself and
  // others are at work: one rank (a child of mpirun) is killed.
  WriteHeldList(dir_, {3});
  const ProgramRun killed = RunScript(
      "\"$0\" " + MpirunOptions() + " \"$1\" --threads 1 held.lst out & job=$!\n"
      "exec 3>held3.pgm\n"
      "kill -KILL $(pgrep -P $job | tail -n 1)\n"
      "wait $job\n"
      "echo \"status $?\"\n");
  EXPECT_EQ(killed.out.find("status 0"), std::string::npos) << killed.out << killed.err;
  for (int k = 1; k <= kPairs; ++k) {
    const std::string path = dir_.File("out/img" + std::to_string(k) + ".map");
    if (std::filesystem::exists(path)) {
      EXPECT_TRUE(ReadsBack(path)) << path;
    }
  }
  const ProgramRun resumed =
      RunScript("\"$0\" " + MpirunOptions() + " \"$1\" pairs.lst out; echo \"status $?\"");
  EXPECT_NE(resumed.out.find("status 0"), std::string::npos) << resumed.out << resumed.err;
  ExpectSerialMaps(dir_, "out");
  EXPECT_TRUE(TemporariesIn(dir_.File("out")).empty());
}

TEST_F(BatchMpi, HelpIsPrintedOnceAndEveryRankEndsProperly) {
  const ProgramRun run =
      RunScript("\"$0\" " + MpirunOptions(2) + " \"$1\" --help; echo \"status $?\"");
  EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(CountLines(run.out, "Usage: pairreg_batch_mpi"), 1) << run.out;
  EXPECT_EQ(run.err.find("improperly"), std::string::npos) << run.err;
}

// Rank 0 alone says why the job cannot start, and every rank ends properly:
// a command line that cannot be used with status 2, a list with 1.
TEST_F(BatchMpi, AJobThatCannotStartIsReportedOnceWithItsStatus) {
  struct Case { const char *arguments, *line, *status; };
  const Case cases[] = {
      {"--bogus", "pairreg_batch_mpi: unknown option --bogus", "status 2"},
      {"missing.lst out", "pairreg_batch_mpi: Could not read pair list missing.lst", "status 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunScript("\"$0\" " + MpirunOptions(2) + " \"$1\" " + c.arguments +
                                     "; echo \"status $?\"");
    EXPECT_NE(run.out.find(c.status), std::string::npos) << run.out << run.err;
    EXPECT_EQ(CountLines(run.err, c.line), 1) << run.err;
    EXPECT_EQ(run.err.find("improperly"), std::string::npos) << run.err;
  }
}

TEST_F(BatchMpi, AWorkerThatDiesEndsTheJobNamingItsPairAndTheNextJobResumes) {
  // With --enable-recovery mpirun keeps the job alive when rank 2 dies, as
  // schedulers without kill-on-bad-exit do; only rank 0 can end it. Once the
  // three held pairs are read, each by a rank that can take no other, rank 2
  // holds one of them. mpirun itself then exits 0 whatever the ranks do (and
  // its own report of rank 0's abort does not always come), so the test
  // reads rank 0's line and the summary. timeout only keeps a hang from
  // outliving the test.
  WriteHeldList(dir_, {4, 5, 6});
  const ProgramRun lost = RunScript(
      "PAIRREG_MPI_HEARTBEAT=0.2 PAIRREG_MPI_SILENCE=2 timeout -k 5 90 \"$0\" --enable-recovery " +
      MpirunOptions() + " \"$1\" --threads 1 held.lst out & job=$!\n"
      "exec 4>held4.pgm 5>held5.pgm 6>held6.pgm\n"
      "for rank in $(pgrep -P $(pgrep -P $job)); do\n"
      "  grep -qzx OMPI_COMM_WORLD_RANK=2 /proc/$rank/environ && kill -KILL $rank\n"
      "done\n"
      "wait $job\n"
      "echo \"status $?\"\n");
  EXPECT_EQ(lost.out.find("status 124"), std::string::npos) << "the job did not end by itself";
  std::smatch named;
  ASSERT_TRUE(std::regex_search(lost.err, named,
                                std::regex("rank 2 went silent .* registering (held[4-6].pgm)")))
      << lost.err;
  EXPECT_EQ(StatusOf(dir_, "out", named[1]), "failed");
  const ProgramRun resumed =
      RunScript("\"$0\" " + MpirunOptions() + " \"$1\" pairs.lst out; echo \"status $?\"");
  EXPECT_NE(resumed.out.find("status 0"), std::string::npos) << resumed.out << resumed.err;
  ExpectSerialMaps(dir_, "out");
}

}  // namespace
}  // namespace pairreg_test
