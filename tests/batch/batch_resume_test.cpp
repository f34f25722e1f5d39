// batch_resume_test.cpp -- pairreg_batch run again on its OUTDIR: what it keeps and redoes, what it refuses, and how it stops.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "batch_fixture.h"
#include "pseudo_terminal.h"
#include "pair_files.h"

namespace pairreg_test {
namespace {

// Runs the batch more than once on one OUTDIR, or interferes with a run, and checks which maps are
// kept, redone or refused. Most tests call Batch, which waits for the end, then change a file or
// an option, call it again and read the summary rows and the map bytes. The signal tests need a
// live process, so they start it with StartBatch, wait for a file that shows how far it has come,
// send the signal and collect the exit status with waitpid.
const std::string kBatch = PAIRREG_BATCH_PROGRAM;

// Runs in the test's folder, so the relative names in the arguments and in the list are found
// there.
ProgramRun Batch(const TempDir &dir, std::vector<std::string> args) {
  return RunToEnd(kBatch, args, dir.path().string());
}

TEST(BatchResume, KeptPairsKeepTheirFiguresAndAShorterListKeepsTheOtherRows) {
  TempDir dir;
  WriteGeneratedPairs(dir, 3, 128);
  ASSERT_EQ(Batch(dir, {"pairs.lst", "out"}).exitStatus, 0);
  const std::vector<std::string> first = SummaryRow(dir, "out", "img2.pgm");
  ASSERT_EQ(Batch(dir, {"pairs.lst", "out"}).exitStatus, 0);
  std::vector<std::string> kept = SummaryRow(dir, "out", "img2.pgm");
  ASSERT_EQ(kept.size(), first.size());
  EXPECT_EQ(kept[2], "kept");
  // The status is the one field allowed to differ, so it is set back to the first run's before the
  // whole rows are compared.
  kept[2] = first[2];
  EXPECT_EQ(kept, first) << "the figures of a kept pair are carried over";

  dir.Write("one.lst", "img1.pgm ref1.pgm id1\n");
  ASSERT_EQ(Batch(dir, {"one.lst", "out"}).exitStatus, 0);
  const std::vector<std::string> lines = Lines(dir.Read(dir.File("out/summary.tsv")));
  // Four lines are the header and three pairs: the one in the short list and the two that only the
  // old summary knew.
  ASSERT_EQ(lines.size(), 4u) << dir.Read(dir.File("out/summary.tsv"));
  EXPECT_EQ(lines[1].rfind("img1.pgm\t", 0), 0u) << "the list's rows come first";
  EXPECT_EQ(StatusOf(dir, "out", "img3.pgm"), "kept");
}

// Each case spoils pair 1's map after a first run; the next run must make it again.
struct SpoiledMap {
  const char *name;
  // A function, not a string, because cases such as AnotherPairs read files that exist only after
  // the test's own first run.
  std::function<std::string(const TempDir &)> bytes;  // what out/img1.map becomes
  const char *why;                                   // in the reason after "redone: "
};

class BatchRedoes : public ::testing::TestWithParam<SpoiledMap> {};

TEST_P(BatchRedoes, AMapThatIsNotThePairsFinishedMap) {
  TempDir dir;
  WriteGeneratedPairs(dir, 2, 128);
  ASSERT_EQ(Batch(dir, {"pairs.lst", "out"}).exitStatus, 0);
  const std::string good = dir.Read(dir.File("out/img1.map"));
  dir.Write("out/img1.map", GetParam().bytes(dir));
  const ProgramRun again = Batch(dir, {"pairs.lst", "out"});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  const std::vector<std::string> row = SummaryRow(dir, "out", "img1.pgm");
  ASSERT_EQ(row.size(), kSummaryColumns);
  EXPECT_EQ(row[2], "registered");
  EXPECT_EQ(row[7].rfind("redone: ", 0), 0u) << row[7];
  EXPECT_NE(row[7].find(GetParam().why), std::string::npos) << row[7];
  EXPECT_EQ(dir.Read(dir.File("out/img1.map")), good);
  EXPECT_EQ(StatusOf(dir, "out", "img2.pgm"), "kept");
}

// The cases fail at different points. Identity is a readable map that even names pair 1's images,
// yet it is the initial map and not the result. AnotherPairs is a finished map with the wrong
// image names, and TrailingBytes is the right map with something added.
INSTANTIATE_TEST_SUITE_P(
    Maps, BatchRedoes,
    ::testing::Values(
        SpoiledMap{"Identity", [](const TempDir &d) { return d.Read(d.File("cmaps/id1.map")); }, "finished map"},
        SpoiledMap{"AnotherPairs", [](const TempDir &d) { return d.Read(d.File("out/img2.map")); },
                   "the map is of img2.pgm"},
        SpoiledMap{"NoNodes", [](const TempDir &) { return std::string("M1\n5\n0 0\n0 0\nimg1.pgm ref1.pgm\n"); },
                   "finished map"},
        SpoiledMap{"TrailingBytes",
                   [](const TempDir &d) { return d.Read(d.File("out/img1.map")) + "garbage"; },
                   "bytes after its nodes"},
        SpoiledMap{"NotANumber",
                   [](const TempDir &d) {
                     std::string map = d.Read(d.File("out/img1.map"));
                     // The last four bytes become 0x7fc00000 in little-endian order, a NaN as a
                     // 32-bit float. The size stays the same, so a check of the length cannot
                     // catch it. The explicit 4 is needed because the literal begins with a zero
                     // byte and would otherwise give an empty string.
                     map.replace(map.size() - 4, 4, std::string("\x00\x00\xc0\x7f", 4));
                     return map;
                   },
                   "not numbers"}),
    [](const ::testing::TestParamInfo<SpoiledMap> &info) { return info.param.name; });

// Each case changes what pair 1's map was made from after a first run; the
// next run must make it again, saying what changed, as a fresh run makes it.
struct ChangedInput {
  const char *name;
  std::function<void(const TempDir &)> change;
  std::vector<std::string> options;  // the second run's
  const char *why;                   // in the reason after "redone: "
  bool otherKept;                    // whether pair 2's map is kept
};

void PrintTo(const ChangedInput &change, std::ostream *out) { *out << change.name; }

class BatchRedoesChanged : public ::testing::TestWithParam<ChangedInput> {};

TEST_P(BatchRedoesChanged, InputAsAFreshRunWould) {
  TempDir dir;
  WriteGeneratedPairs(dir, 3, 128);
  dir.Write("two.lst", Lines(dir.Read(dir.File("pairs.lst")))[0] + "\n" +
                           Lines(dir.Read(dir.File("pairs.lst")))[1] + "\n");
  ASSERT_EQ(Batch(dir, {"two.lst", "out"}).exitStatus, 0);
  GetParam().change(dir);
  std::vector<std::string> args = GetParam().options;
  args.insert(args.end(), {"two.lst", "out"});
  const ProgramRun again = Batch(dir, args);
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(StatusOf(dir, "out", "img1.pgm"), "registered");
  EXPECT_EQ(ReasonOf(dir, "out", "img1.pgm"), std::string("redone: ") + GetParam().why);
  EXPECT_EQ(StatusOf(dir, "out", "img2.pgm"), GetParam().otherKept ? "kept" : "registered");
  args.back() = "fresh";
  ASSERT_EQ(Batch(dir, args).exitStatus, 0);
  EXPECT_EQ(dir.Read(dir.File("out/img1.map")), dir.Read(dir.File("fresh/img1.map")));
}

// Another image's bytes under img1.pgm's name, keeping its modification
// time when asked, as cp -p would.
void ReplaceImage(const TempDir &dir, bool keepTime) {
  struct stat before {};
  ASSERT_EQ(stat(dir.File("img1.pgm").c_str(), &before), 0);
  dir.Write("img1.pgm", dir.Read(dir.File("img3.pgm")));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  if (keepTime) {
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File("img1.pgm").c_str(), times, 0), 0);
  }
}

// Pair 1's initial map, shifted by three pixels.
void ShiftInitialMap(const TempDir &dir) {
  int level, width, height;
  MapElement *nodes = DemoIdentityMap(128, &level, &width, &height);
  for (int i = 0; i < width * height; ++i) nodes[i].x += 3.0f / (1 << level);
  char error[4096];
  ASSERT_TRUE(WriteMap(dir.File("cmaps/id1.map").c_str(), nodes, level, width, height, 0, 0,
                       "img1.pgm", "ref1.pgm", 0, error))
      << error;
  std::free(nodes);
}

// A mask for img1.pgm, a black band across its middle.
void AddMask(const TempDir &dir) {
  std::filesystem::create_directories(dir.path() / "masks");
  std::string pbm = "P4\n128 128\n";
  for (int y = 0; y < 128; ++y) pbm += std::string(16, (y >= 56 && y < 72) ? '\xff' : '\0');
  dir.Write("masks/img1.pbm", pbm);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BatchRedoesChanged,
    ::testing::Values(
        ChangedInput{"ImageReplaced", [](const TempDir &d) { ReplaceImage(d, false); }, {},
                     "changed: image", true},
        ChangedInput{"ImageSwappedKeepingItsTime", [](const TempDir &d) { ReplaceImage(d, true); },
                     {}, "changed: image", true},
        ChangedInput{"MaskAdded", AddMask, {}, "changed: image mask", true},
        ChangedInput{"InitialMapChanged", ShiftInitialMap, {}, "changed: initial map", true},
        ChangedInput{"RangeGiven", [](const TempDir &) {}, {"--range", "0", "200"},
                     "changed: --range", false},
        // A summary that an earlier pairreg_batch wrote records no inputs.
        ChangedInput{"NoRecord",
                     [](const TempDir &d) {
                       std::string summary;
                       for (const std::string &line : Lines(d.Read(d.File("out/summary.tsv"))))
                         summary += line.substr(0, line.rfind('\t')) + "\n";
                       d.Write("out/summary.tsv", summary);
                     },
                     {}, "no record of its inputs", false}),
    [](const ::testing::TestParamInfo<ChangedInput> &info) { return info.param.name; });

TEST(BatchResume, AMapMadeByAnotherSearchIsRedone) {
  TempDir dir;
  WriteGeneratedPairs(dir, 1, 128);
  ASSERT_EQ(Batch(dir, {"--search", "exact", "pairs.lst", "out"}).exitStatus, 0);
  ASSERT_EQ(Batch(dir, {"pairs.lst", "out"}).exitStatus, 0);
  const std::vector<std::string> row = SummaryRow(dir, "out", "img1.pgm");
  ASSERT_EQ(row.size(), kSummaryColumns);
  EXPECT_EQ(row[2], "registered");
  EXPECT_EQ(row[3], "refined");
}

TEST(BatchResume, AMapThatWouldLandOnAnInputFailsAndLeavesItAlone) {
  TempDir dir;
  WriteGeneratedPairs(dir, 1, 128);
  // pairreg_host names the initial maps after the images.
  std::filesystem::copy_file(dir.File("cmaps/id1.map"), dir.File("cmaps/img1.map"));
  dir.Write("pairs.lst", "img1.pgm ref1.pgm img1\n");
  const std::string initial = dir.Read(dir.File("cmaps/img1.map"));
  // With cmaps as OUTDIR, the map of img1.pgm would be cmaps/img1.map, the pair's own initial map.
  // --force makes sure that the file does not survive merely by being kept.
  const ProgramRun run = Batch(dir, {"--force", "pairs.lst", "cmaps"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(StatusOf(dir, "cmaps", "img1.pgm"), "failed");
  EXPECT_EQ(dir.Read(dir.File("cmaps/img1.map")), initial);
}

// With "." as OUTDIR the summary's path is that of the input image summary.tsv. A failed row could
// not be recorded without overwriting that image, so the whole run is refused with a line on
// stderr.
TEST(BatchResume, ASummaryThatWouldLandOnAnInputRefusesTheRun) {
  TempDir dir;
  WriteGeneratedPairs(dir, 1, 128);
  dir.Write("summary.tsv", dir.Read("img1.pgm"));
  dir.Write("pairs.lst", "summary.tsv ref1.pgm id1\n");
  const ProgramRun run = Batch(dir, {"pairs.lst", "."});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_EQ(dir.Read("summary.tsv"), dir.Read("img1.pgm"));
}

struct BadList {
  const char *name;
  std::function<void(const TempDir &)> make;  // makes "pairs.lst"
  const char *message;
};

class BatchRefusesList : public ::testing::TestWithParam<BadList> {};

TEST_P(BatchRefusesList, WithOneLineSayingWhyBeforeAnyWork) {
  TempDir dir;
  GetParam().make(dir);
  const ProgramRun run = Batch(dir, {"pairs.lst", "out"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // OUTDIR must not even be created, which shows that the list is checked first.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BatchRefusesList,
    ::testing::Values(
        BadList{"ShortLastLine",
                [](const TempDir &d) {
                  WriteGeneratedPairs(d, 1, 128);
                  d.Write("pairs.lst", d.Read("pairs.lst") + "img2.pgm ref2.pgm\n");
                },
                "line 2"},
        BadList{"NameWithASpace",
                [](const TempDir &d) {
                  WriteGeneratedPairs(d, 1, 128);
                  d.Write("pairs.lst", d.Read("pairs.lst") + "my img.pgm ref1.pgm id1\n");
                },
                "line 2 of pair list pairs.lst has 4 names where a pair needs three (image, "
                "reference, initial map); a name cannot hold a space"},
        BadList{"Missing", [](const TempDir &) {}, "No such file"},
        BadList{"Folder",
                [](const TempDir &d) { std::filesystem::create_directories(d.File("pairs.lst")); },
                "folder"}),
    [](const ::testing::TestParamInfo<BadList> &info) { return info.param.name; });

TEST(BatchResume, ASecondRunOnTheSameOutdirIsRefusedWhileTheFirstRuns) {
  TempDir dir;
  WriteGeneratedPairs(dir, 6, 256);
  // The first run's output is thrown away, so what the test reads comes from the second. The loop
  // holds the second back until the first has a summary, and the final wait keeps the folder from
  // being removed while the first still writes to it.
  const std::string script =
      "\"$0\" --threads 1 pairs.lst out >/dev/null 2>&1 & first=$!\n"
      "until [ -f out/summary.tsv ]; do sleep 0.01; done\n"
      "\"$0\" pairs.lst out; echo \"second $?\"\n"
      "wait $first\n";
  const ProgramRun run = RunToEnd("/bin/sh", {"-c", script, kBatch}, dir.path().string());
  EXPECT_NE(run.out.find("second 1"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.err.find("out/.pairreg.lock"), std::string::npos) << run.err;
}

TEST(BatchResume, AMapThatCannotBeWrittenStopsTheRun) {
  TempDir dir;
  WriteGeneratedPairs(dir, 3, 256);
  // Files over 512 bytes cannot be written: the summary fits, a map does not,
  // as on a disk that filled up after the start.
  const std::string script = "trap '' XFSZ; ulimit -f 1; exec \"$0\" pairs.lst out";
  const ProgramRun run = RunToEnd("/bin/sh", {"-c", script, kBatch}, dir.path().string());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(CountLines(run.err, "img2.pgm"), 0) << run.err;
  const std::vector<std::string> err = Lines(run.err);
  ASSERT_FALSE(err.empty());
  EXPECT_NE(err.back().find("stopped"), std::string::npos) << run.err;
  EXPECT_NE(err.back().find("cannot write map out/img1.map"), std::string::npos) << run.err;
}

// Starts the batch on the list in `dir` with its progress thrown away and its
// messages on `messages` (a path), and returns its process.
pid_t StartBatch(const TempDir &dir, const std::string &messages) {
  // The parent returns here, also with -1 when fork fails, so callers check the result before they
  // signal it.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(messages.c_str(), O_WRONLY | O_NOCTTY);
  // _exit leaves out the exit handlers and the buffered output that the child copied from the test
  // program. As in a shell, 126 means that the setup failed and 127 that the program could not be
  // started.
  if (fd < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
  freopen("/dev/null", "w", stdout);
  execl(kBatch.c_str(), kBatch.c_str(), "--threads", "1", "pairs.lst", "out", nullptr);
  _exit(127);
}

bool HasEnded(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child to be collected, so the caller's waitpid still gets its status. With
  // WNOHANG the call also returns 0 when the child is still running; si_pid then stays 0 from the
  // initializer, which tells the two apart.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Two pairs, the second's image a named pipe: a run that reaches it waits
// there until the test writes to the pipe or closes it, however fast or
// slow the machine.
void WriteHeldPairs(const TempDir &dir) {
  WriteGeneratedPairs(dir, 2, 128);
  std::filesystem::remove(dir.File("img2.pgm"));
  ASSERT_EQ(mkfifo(dir.File("img2.pgm").c_str(), 0600), 0);
}

// Waits until the run `pid` reads the second pair's image and returns the
// pipe's writing end, which keeps it there; -1 when the run ended first.
int HoldSecondPair(const TempDir &dir, pid_t pid) {
  for (;;) {
    // Opening the writing end succeeds only once a reader has the pipe open.
    const int fd = open(dir.File("img2.pgm").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENXIO || HasEnded(pid)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(BatchResume, ASecondStopSignalEndsTheRunByThatSignal) {
  TempDir dir;
  WriteHeldPairs(dir);
  PseudoTerminal terminal;
  const pid_t pid = StartBatch(dir, terminal.slave_path());
  ASSERT_GE(pid, 0);
  const int held = HoldSecondPair(dir, pid);
  EXPECT_GE(held, 0) << "the run ended before its second pair";
  kill(pid, SIGTERM);
  // Acknowledged: the first signal is handled, and the run is still held.
  const std::string said = terminal.ReceiveUntil("again to stop now");
  EXPECT_NE(said.find("again to stop now"), std::string::npos) << said;
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (held >= 0) close(held);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// At a terminal the first stop signal is answered at once, though the pair
// under way may take minutes: the user must learn that it was heard.
TEST(BatchResume, AFirstStopSignalIsAcknowledgedOnATerminal) {
  TempDir dir;
  WriteHeldPairs(dir);
  PseudoTerminal terminal;
  const pid_t pid = StartBatch(dir, terminal.slave_path());
  ASSERT_GE(pid, 0);
  const int held = HoldSecondPair(dir, pid);
  EXPECT_GE(held, 0) << "the run ended before its second pair";
  kill(pid, SIGINT);
  const std::string said = terminal.ReceiveUntil("again to stop now");
  // The pair under way ends (its image cut short) and the run stops after it.
  if (held >= 0) close(held);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_NE(said.find("stopping after the current pair; again to stop now"), std::string::npos)
      << said;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
}

}  // namespace
}  // namespace pairreg_test
