// batch_mpi_test.cpp -- pairreg_batch_mpi on three ranks of this machine: the serial batch's maps, and resuming after a killed job.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_fixture.h"

namespace pairreg_test {
namespace {

const std::string kBatch = PAIRREG_BATCH_PROGRAM;
const std::string kBatchMpi = PAIRREG_BATCH_MPI_PROGRAM;
const std::string kMpirun = PAIRREG_MPIRUN;
constexpr int kPairs = 6;

// mpirun's options for three ranks on this machine, as root too (as CI runs).
std::string MpirunOptions() {
  return std::string(geteuid() == 0 ? "--allow-run-as-root " : "") + "--oversubscribe -n 3";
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
    WriteGeneratedPairs(dir_, kPairs, 256);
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
  // Once a pair is in the summary, one rank (a child of mpirun) is killed.
  const ProgramRun killed = RunScript(
      "\"$0\" " + MpirunOptions() + " \"$1\" --threads 1 pairs.lst out & job=$!\n"
      "until grep -q '\tregistered\t' out/summary.tsv 2>/dev/null; do sleep 0.01; done\n"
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

}  // namespace
}  // namespace pairreg_test
