// batch_fixture.h -- a folder of generated pairs with their pairs.lst, and ways to run and inspect a batch over it.
#ifndef PAIRREG_TESTS_BATCH_FIXTURE_H
#define PAIRREG_TESTS_BATCH_FIXTURE_H

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pairreg/demopair.h>
#include <pairreg/picfile.h>

#include "program_run.h"
#include "temp_dir.h"

namespace pairreg_test {

// Writes pair k of `size` pixels as img<k>.pgm, ref<k>.pgm and
// cmaps/id<k>.map (the identity) into `dir`, and its line into `list`.
inline void WriteGeneratedPair(const TempDir &dir, int k, int size, std::string *list) {
  char error[4096];
  DemoPair pair{};
  ASSERT_TRUE(MakeDemoPair(size, 100 + k, 8.0, &pair, error)) << error;
  const std::string n = std::to_string(k);
  std::filesystem::create_directories(dir.path() / "cmaps");
  ASSERT_TRUE(WriteImage(dir.File("img" + n + ".pgm").c_str(), pair.image, size, size, 0, error));
  ASSERT_TRUE(WriteImage(dir.File("ref" + n + ".pgm").c_str(), pair.reference, size, size, 0, error));
  FreeDemoPair(&pair);
  int level, width, height;
  MapElement *identity = DemoIdentityMap(size, &level, &width, &height);
  ASSERT_TRUE(WriteMap(dir.File("cmaps/id" + n + ".map").c_str(), identity, level, width, height,
                       0, 0, ("img" + n + ".pgm").c_str(), ("ref" + n + ".pgm").c_str(), 0, error));
  std::free(identity);
  *list += "img" + n + ".pgm ref" + n + ".pgm id" + n + "\n";
}

// `count` generated pairs and pairs.lst naming them.
inline void WriteGeneratedPairs(const TempDir &dir, int count, int size) {
  std::string list;
  for (int k = 1; k <= count; ++k) WriteGeneratedPair(dir, k, size, &list);
  dir.Write("pairs.lst", list);
}

// pairs.lst as held.lst, but for the pairs `held`, whose images are named
// pipes (held<k>.pgm) that no one writes: a run that reaches one waits
// there until the test opens the pipe and closes it again (the pair then
// fails), so that it cannot end before the test has stopped it, however fast
// or slow the machine. Opening the pipe for writing waits until a run reads it.
inline void WriteHeldList(const TempDir &dir, const std::vector<int> &held) {
  std::vector<std::string> lines = Lines(dir.Read(dir.File("pairs.lst")));
  for (const int k : held) {
    const std::string n = std::to_string(k);
    lines[k - 1] = "held" + n + ".pgm ref" + n + ".pgm id" + n;
    ASSERT_EQ(mkfifo(dir.File("held" + n + ".pgm").c_str(), 0600), 0);
  }
  std::string list;
  for (const std::string &line : lines) list += line + "\n";
  dir.Write("held.lst", list);
}

// The files of `folder`, by name.
inline std::vector<std::string> FilesIn(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names in `folder` that are a killed writer's temporaries.
inline std::vector<std::string> TemporariesIn(const std::string &folder) {
  std::vector<std::string> found;
  for (const std::string &name : FilesIn(folder))
    if (name.rfind(".pairreg-", 0) == 0) found.push_back(name);
  return found;
}

// image, reference, status, search, correlation, rms_displacement_px,
// seconds, reason, inputs.
constexpr std::size_t kSummaryColumns = 9;

// The summary's lines for the image `image`, split at the tabs.
inline std::vector<std::string> SummaryRow(const TempDir &dir, const std::string &outdir,
                                           const std::string &image) {
  for (const std::string &line : Lines(dir.Read(dir.File(outdir + "/summary.tsv")))) {
    if (line.compare(0, image.size() + 1, image + "\t") != 0) continue;
    return TabFields(line);
  }
  return {};
}

inline std::string StatusOf(const TempDir &dir, const std::string &outdir, const std::string &image) {
  const std::vector<std::string> row = SummaryRow(dir, outdir, image);
  return row.size() > 2 ? row[2] : "(no line)";
}

// The last column: why a pair failed or was redone.
inline std::string ReasonOf(const TempDir &dir, const std::string &outdir, const std::string &image) {
  const std::vector<std::string> row = SummaryRow(dir, outdir, image);
  return row.size() == kSummaryColumns ? row[7] : "(no line of every field)";
}

// Whether `path` is a map that ReadMap accepts.
inline bool ReadsBack(const std::string &path) {
  MapElement *nodes = nullptr;
  int level, width, height, offsetX, offsetY;
  char error[4096];
  const bool read =
      ReadMap(path.c_str(), &nodes, &level, &width, &height, &offsetX, &offsetY, nullptr, nullptr, error);
  std::free(nodes);
  return read;
}

inline ino_t InodeOf(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_BATCH_FIXTURE_H
