// stack_mpi_test.cpp -- pairreg_stack_mpi on 1, 2 and 3 ranks of this machine writes the serial run's outputs to the byte; a worker that stalls in a shared stage ends the job in one line.
#include <unistd.h>

#include <gtest/gtest.h>
#include <pairreg/picfile.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "deep_pgm.h"
#include "stack_fixture.h"

namespace pairreg_test {
namespace {

namespace fs = std::filesystem;

// mpirun's options for `ranks` ranks on this machine, as root too (as CI runs).
std::string MpirunOptions(int ranks) {
  return std::string(geteuid() == 0 ? "--allow-run-as-root " : "") + "--oversubscribe -n " +
         std::to_string(ranks);
}

ProgramRun RunMpi(const TempDir &dir, const std::string &script) {
  return RunToEnd("/bin/sh", {"-c", script, PAIRREG_MPIRUN, PAIRREG_STACK_MPI_PROGRAM},
                  dir.path().string());
}

// Every file under `folder` (or the file itself) by its relative name, with its bytes.
std::map<std::string, std::string> FilesIn(const TempDir &dir, const std::string &path) {
  std::map<std::string, std::string> files;
  const fs::path top = dir.File(path);
  if (fs::is_regular_file(top)) files[""] = dir.Read(top.string());
  if (!fs::is_directory(top)) return files;
  for (const auto &entry : fs::recursive_directory_iterator(top))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(top).string()] = dir.Read(entry.path().string());
  return files;
}

// Every section of the list made 16-bit, each with a gain and offset of
// its own, so that the ranks must share rank 0's one gray mapping.
void DeepenSections(const TempDir &dir) {
  int z = 0;
  for (const std::string &line : Lines(dir.Read(dir.File("sections.lst")))) {
    ++z;
    if (line == "missing" || line.empty()) continue;
    unsigned char *pixels = nullptr;
    int width = 0, height = 0;
    char error[4096];
    ASSERT_EQ(1, ReadPgmImage(dir.File(line).c_str(), &pixels, &width, &height, error)) << error;
    std::vector<uint16_t> deep;
    for (int i = 0; i < width * height; ++i)
      deep.push_back(static_cast<uint16_t>(300 * z + (40 + 9 * z) * pixels[i]));
    std::free(pixels);
    ASSERT_TRUE(WriteDeepPgm(dir.File(line), width, height, deep));
  }
}

struct RankCase {
  int ranks;
  const char *volume;  // its extension chooses OME-Zarr or BigTIFF
  bool deep;           // 16-bit sections
};

class StackMpi : public testing::TestWithParam<RankCase> {};

TEST_P(StackMpi, WritesTheSerialRunsOutputs) {
  const RankCase c = GetParam();
  TempDir dir;
  WriteSmallStack(dir);
  if (c.deep) DeepenSections(dir);
  const auto outputs = [&](const std::string &name) {
    return std::vector<std::string>{"sections.lst", name, "--render", name + "-renders",
                                    "--volume", name + "-" + c.volume};
  };
  const ProgramRun serial = RunToEnd(kStack, outputs("serial"), dir.path().string());
  ASSERT_EQ(serial.exitStatus, 0) << serial.err;
  if (c.deep) {
    EXPECT_NE(ReadReport(dir, "serial").gray.find(" stack"), std::string::npos);
  }
  std::string arguments;
  for (const std::string &argument : outputs("out")) arguments += " " + argument;
  const ProgramRun run = RunMpi(dir, "\"$0\" " + MpirunOptions(c.ranks) + " \"$1\" --threads 1" +
                                         arguments + "; echo \"status $?\"");
  EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(MapsIn(dir, "out"), MapsIn(dir, "serial"));
  for (const char *file : {"stack.tsv", "coarse.tsv", "stack_reslice.png"})
    EXPECT_EQ(dir.Read(dir.File(std::string("out/") + file)),
              dir.Read(dir.File(std::string("serial/") + file)))
        << file;
  const auto renders = FilesIn(dir, "serial-renders");
  EXPECT_EQ(renders.size(), static_cast<std::size_t>(kSections - 1));
  EXPECT_EQ(FilesIn(dir, "out-renders"), renders);
  const auto volume = FilesIn(dir, std::string("serial-") + c.volume);
  EXPECT_FALSE(volume.empty());
  EXPECT_EQ(FilesIn(dir, std::string("out-") + c.volume), volume);
}

// MPI with 3 ranks gives the serial chunks; 2 the serial BigTIFF, and the
// serial 16-bit chunks of 16-bit sections.
INSTANTIATE_TEST_SUITE_P(Ranks, StackMpi,
                         testing::Values(RankCase{1, "volume.zarr", false},
                                         RankCase{2, "volume.tif", false},
                                         RankCase{3, "volume.zarr", false},
                                         RankCase{2, "volume.zarr", true}));

// Rank 2 is stopped as rank 0 begins the pre-alignment, whose items it
// shares out: rank 0 must not wait for it. A stack long enough that the
// pre-alignment is still handing out items when the stop lands.
TEST(StackMpiStall, AWorkerStoppedInThePreAlignmentEndsTheJobInOneLine) {
  TempDir dir;
  DemoStackOptions options;
  DemoStackDefaults(64, kSide, 3, &options);
  char error[4096];
  ASSERT_EQ(WriteDemoStack(&options, dir.path().c_str(), error), 1) << error;
  const ProgramRun run = RunMpi(
      dir, "PAIRREG_MPI_HEARTBEAT=0.2 PAIRREG_MPI_SILENCE=2 timeout -k 5 90 \"$0\" " +
               MpirunOptions(3) + " \"$1\" --threads 1 sections.lst out 2>err & job=$!\n"
               "until grep -q 'pre-alignment: 0/' err; do sleep 0.01; done\n"
               "for rank in $(pgrep -P $(pgrep -P $job)); do\n"
               "  grep -qzx OMPI_COMM_WORLD_RANK=2 /proc/$rank/environ && kill -STOP $rank\n"
               "done\n"
               "wait $job\n"
               "echo \"status $?\"\n"
               "cat err >&2\n");
  EXPECT_EQ(run.out.find("status 124"), std::string::npos) << "the job did not end by itself";
  EXPECT_EQ(run.out.find("status 0"), std::string::npos) << run.out;
  EXPECT_TRUE(std::regex_search(
      run.err, std::regex("rank 2 went silent for 2 s (on pre-alignment item [0-9]+|in the "
                          "pre-alignment); ending the job")))
      << run.err;
}

}  // namespace
}  // namespace pairreg_test
