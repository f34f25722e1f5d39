// stack_api_test.cpp -- RunStack in this process: the program's maps and report, its refusals as the same one line, and not a byte printed.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <pairreg/anyimage.h>

#include "held_samples.h"
#include "stack_api.h"
#include "stack_fixture.h"
#include "stack_list.h"

namespace pairreg_test {
namespace {

// Everything written on file descriptors 1 and 2 while `run` runs.
std::string PrintedBy(const std::function<void()> &run) {
  // Text still buffered from before would otherwise be flushed into the sink and be taken for
  // output of `run`.
  std::fflush(nullptr);
  FILE *sink = std::tmpfile();
  const int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
  // Redirecting the descriptors, not the streams, catches stdio, iostreams and direct writes
  // alike. Both descriptors share the sink's file offset, so output and errors follow one another
  // instead of overwriting each other.
  dup2(fileno(sink), STDOUT_FILENO);
  dup2(fileno(sink), STDERR_FILENO);
  run();
  // Must come before the descriptors are restored, or text still buffered would go to the real
  // output and be missed.
  std::fflush(nullptr);
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  std::string printed;
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) printed += static_cast<char>(c);
  std::fclose(sink);
  return printed;
}

// The status starts at -1, so a run that never set it cannot pass for a success (0) or a refusal
// (1).
struct QuietRun {
  int status = -1;
  std::string error, printed;
};

// RunStack without progress on `dir`/sections.lst into `dir`/`outdir`.
QuietRun RunQuietly(const TempDir &dir, const std::string &outdir, int scale = 0) {
  StackOptions options;
  options.list = dir.File("sections.lst");
  options.outdir = dir.File(outdir);
  options.engine.scale = scale;
  QuietRun run;
  // `run` is filled from two sides: the lambda stores status and error, while PrintedBy returns
  // what was written meanwhile. The `false` turns progress off.
  run.printed = PrintedBy([&] { run.status = RunStack(options, false, &run.error); });
  return run;
}

// A null new action makes sigaction only report the current one. Anything but the default counts
// as handled, an ignored signal included.
bool HandlesSignal(int signal) {
  struct sigaction action = {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler != SIG_DFL;
}

// The program's run in a child process gives the reference. RunStack must match it twice: from an
// empty folder, and when it takes over a folder the program left half done.
TEST(StackApi, WritesTheProgramsMapsAndReportAndResumesItsRunSilently) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteSmallStack(dir));
  const ProgramRun program = RunToEnd(kStack, {"sections.lst", "program"}, dir.path().string());
  ASSERT_EQ(program.exitStatus, 0) << program.out << program.err;

  const QuietRun whole = RunQuietly(dir, "api");
  EXPECT_EQ(whole.status, 0) << whole.error;
  EXPECT_EQ(whole.error, "");
  EXPECT_EQ(whole.printed, "");
  EXPECT_EQ(MapsIn(dir, "api"), MapsIn(dir, "program"));
  EXPECT_EQ(dir.Read(dir.File("api/stack.tsv")), dir.Read(dir.File("program/stack.tsv")));
  // RunStack runs inside the caller's process, so the caller's signal handling must be as before
  // once it returns.
  EXPECT_FALSE(HandlesSignal(SIGINT));
  EXPECT_FALSE(HandlesSignal(SIGTERM));

  // Stopping after at least 10 registered pairs leaves real work in the folder to resume from.
  const ProgramRun killed = RunUntilProgress(kStack, {"sections.lst", "resumed"},
                                             dir.path().string(), [](const std::string &err) {
                                               return CountLines(err, " registered (") >= 10;
                                             });
  // Had the program finished first, there would be nothing left to resume and the checks below
  // would prove little.
  ASSERT_TRUE(killed.stopped) << "the stack ended before it could be killed";
  const QuietRun resumed = RunQuietly(dir, "resumed");
  EXPECT_EQ(resumed.status, 0) << resumed.error;
  EXPECT_EQ(resumed.printed, "");
  EXPECT_EQ(MapsIn(dir, "resumed"), MapsIn(dir, "program"));
  EXPECT_EQ(dir.Read(dir.File("resumed/stack.tsv")), dir.Read(dir.File("program/stack.tsv")));
}

// One failing set-up, given to the program and to RunStack alike. Cases that leave out `scale`
// register at full size, since 1 / 2^0 is 1.
struct Refusal {
  const char *name;
  const char *list;     // sections.lst's text
  const char *outdir;
  const char *blocked;  // a folder in the way of an output, "" when none
  int scale = 0;        // the pairs registered at 1 / 2^scale
};

// 64 x 64 pixels of noise, which no section matches.
std::string NoiseSection() {
  std::string pgm = "P5\n64 64\n255\n";
  // The fixed seed gives the same noise in each run, so the case cannot pass or fail by chance.
  unsigned state = 12345;
  for (int i = 0; i < 64 * 64; ++i) {
    state = state * 1103515245u + 12345u;
    // The top 8 of the 32 bits are used because the low bits of such a generator repeat after
    // short periods.
    pgm += static_cast<char>(state >> 24);
  }
  return pgm;
}

TEST(StackApi, FailsWithTheProgramsLineAndStatusAndPrintsNothing) {
  const Refusal cases[] = {
      {"a list of one section", "a.pgm\n", "out", ""},
      {"a section that is not there", "a.pgm\nabsent.pgm\n", "out", ""},
      {"an output folder that is a file", "a.pgm\nb.pgm\n", "b.pgm", ""},
      {"an output folder that cannot be made", "a.pgm\nb.pgm\n", "no/such/folder", ""},
      {"a report that cannot be written", "a.pgm\nb.pgm\n", "out", "out/stack.tsv/in-the-way"},
      {"a scale that leaves the sections too small", "a.pgm\nb.pgm\n", "out", "", 1},
      {"no pair that could be used", "a.pgm\nnoise.pgm\n", "out", ""},
  };
  // Each case has a new folder, but within a case the program runs first and RunStack then meets
  // whatever it left in the output folder.
  for (const Refusal &k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteTwoSections(dir));
    dir.Write("noise.pgm", NoiseSection());
    dir.Write("sections.lst", k.list);
    // For "out/stack.tsv/in-the-way" this makes stack.tsv a folder that is not empty, so no file
    // of that name can be put in its place.
    if (*k.blocked != '\0') std::filesystem::create_directories(dir.File(k.blocked));
    // Whole paths, so that the program's line and RunStack's name the same files.
    const ProgramRun program =
        RunToEnd(kStack, {dir.File("sections.lst"), dir.File(k.outdir), "--scale",
                          std::to_string(k.scale)},
                 dir.path().string());
    ASSERT_EQ(program.exitStatus, 1) << program.err;
    // The reason is the program's last line; the pairs' summary may come before it.
    const std::string prefix = "pairreg_stack: ", line = Lines(program.err).back();
    // Searching back from position 0 can match only at the start, so this asks whether the line
    // begins with the prefix.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << program.err;

    const QuietRun run = RunQuietly(dir, k.outdir, k.scale);
    EXPECT_EQ(run.status, 1);
    // The program puts its name before the reason; RunStack gives the reason alone, so the prefix
    // is cut off before comparing.
    EXPECT_EQ(run.error, line.substr(prefix.size()));
    EXPECT_EQ(run.printed, "");
  }
}

// The list's sections, each image's samples read into memory and handed
// over as the caller's, named "section Z (NAME)".
std::vector<StackListEntry> HeldSections(const TempDir &dir) {
  std::vector<StackListEntry> entries;
  std::string error;
  // EXPECT and not ASSERT, as gtest's fatal checks work only in functions that return void.
  EXPECT_TRUE(LoadStackList(dir.File("sections.lst"), &entries, &error)) << error;
  for (StackListEntry &entry : entries) {
    // An entry marked missing has no image to read and is passed on unchanged.
    if (entry.missing) continue;
    pairreg::GrayValues values;
    EXPECT_EQ(pairreg::ReadGrayValues(entry.imagePath, 0, &values), "");
    // The path is replaced by samples in memory and a name. That name is what an error can show,
    // as the last part of the test below checks.
    entry.imagePath = pairreg::ImageInput(
        "section " + std::to_string(entry.z) + " (" + entry.image + ")",
        std::make_shared<HeldSamples>(values.width, values.height, values.bits, values.values));
  }
  return entries;
}

TEST(StackApi, TakesTheCallersSectionsAsTheFilesTellsEachPairAndResumesByTheirSamples) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteSmallStack(dir));
  const ProgramRun program = RunToEnd(kStack, {"sections.lst", "program"}, dir.path().string());
  ASSERT_EQ(program.exitStatus, 0) << program.out << program.err;

  StackOptions options;
  // The sections are given directly and options.list stays unset, so nothing here points RunStack
  // to the list file.
  options.sections = HeldSections(dir);
  options.outdir = dir.File("held");
  std::vector<std::pair<int, int>> told;
  // The callback holds a reference to `told`, which must therefore outlive each run made with
  // these options.
  options.pairDone = [&](int done, int total) { told.emplace_back(done, total); };
  std::string error;
  ASSERT_EQ(RunStack(options, false, &error), 0) << error;
  EXPECT_EQ(MapsIn(dir, "held"), MapsIn(dir, "program"));
  const int pairs = static_cast<int>(told.size());
  ASSERT_GT(pairs, 0);
  // The calls must count up from 1 without gaps or repeats and give the same total each time: with
  // 3 pairs, (1, 3), (2, 3), (3, 3).
  for (int k = 0; k < pairs; ++k) EXPECT_EQ(told[k], std::pair(k + 1, pairs));

  told.clear();
  // New objects with equal samples, so a resume can recognise them only by content and not by
  // their address.
  options.sections = HeldSections(dir);
  ASSERT_EQ(RunStack(options, false, &error), 0) << error;
  EXPECT_TRUE(told.empty()) << told.size() << " pairs registered again";

  // A section whose store fails is named in the run's one line.
  options.sections = HeldSections(dir);
  const int last = kSections - 1;
  int width, height, bits;
  ASSERT_EQ(options.sections[last].imagePath.samples->Layout(&width, &height, &bits), "");
  // The failing store copies the real section's size and depth, so the error must come from the
  // store and not from a layout that does not fit.
  auto failing = std::make_shared<HeldSamples>(width, height, bits,
                                               std::vector<int>(width * height));
  failing->Fail("the store is offline");
  // Only the samples are exchanged; the name given by HeldSections stays and is looked for in the
  // message.
  options.sections[last].imagePath.samples = failing;
  EXPECT_NE(RunStack(options, false, &error), 0);
  // `last` is an index into the sections but stands here for z, so the two must agree in the list.
  const std::string named = "section " + std::to_string(last) + " (" +
                            options.sections[last].image + "): the store is offline";
  EXPECT_NE(error.find(named), std::string::npos) << error;
}

}  // namespace
}  // namespace pairreg_test
