// stack_mpi_test.cpp -- pairreg_stack_mpi on three ranks of this machine writes the serial run's maps.
#include <unistd.h>

#include <gtest/gtest.h>

#include "stack_fixture.h"

namespace pairreg_test {
namespace {

TEST(StackMpi, ThreeRanksWriteTheSerialMaps) {
  TempDir dir;
  WriteSmallStack(dir);
  const ProgramRun serial = RunToEnd(kStack, {"sections.lst", "serial"}, dir.path().string());
  ASSERT_EQ(serial.exitStatus, 0) << serial.err;
  // Open MPI refuses to start as root without the first flag, and --oversubscribe lets three ranks
  // run on fewer cores.
  const std::string options =
      std::string(geteuid() == 0 ? "--allow-run-as-root " : "") + "--oversubscribe -n 3";
  // The two paths reach the shell as $0 and $1, so spaces in them do no harm. The closing echo
  // makes the shell itself succeed, so mpirun's status is read from the output.
  const ProgramRun run = RunToEnd(
      "/bin/sh",
      {"-c", "\"$0\" " + options + " \"$1\" --threads 1 sections.lst out; echo \"status $?\"",
       PAIRREG_MPIRUN, PAIRREG_STACK_MPI_PROGRAM},
      dir.path().string());
  EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(MapsIn(dir, "out"), MapsIn(dir, "serial"));
  EXPECT_EQ(dir.Read(dir.File("out/stack.tsv")), dir.Read(dir.File("serial/stack.tsv")));
}

}  // namespace
}  // namespace pairreg_test
