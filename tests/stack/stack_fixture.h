// stack_fixture.h -- a small demo stack with a lost and a noise section, two tiny sections, and ways to run pairreg_stack over it and read what it wrote.
#ifndef PAIRREG_TESTS_STACK_FIXTURE_H
#define PAIRREG_TESTS_STACK_FIXTURE_H

#include <gtest/gtest.h>
#include <pairreg/demostack.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace pairreg_test {

const std::string kStack = PAIRREG_STACK_PROGRAM;

// Twelve sections of 256 pixels, z 5 lost and z 8 pure noise. Deformations
// are a quarter of a 1024-pixel stack's, as its size is.
constexpr int kSections = 12, kSide = 256, kLost = 5, kNoise = 8;

inline void WriteSmallStack(const TempDir &dir) {
  const std::vector<int> missing = {kLost};
  DemoStackOptions options;
  DemoStackDefaults(kSections, kSide, 3, &options);
  options.missing = missing.data();
  options.missingCount = 1;
  options.noiseSection = kNoise;
  options.maxDisplacement = 2.5;
  char error[4096];
  ASSERT_EQ(WriteDemoStack(&options, dir.path().c_str(), error), 1) << error;
}

// Two small tissue sections to point at: a.pgm and b.pgm.
inline void WriteTwoSections(const TempDir &dir) {
  std::filesystem::create_directories(dir.path() / "demo");
  DemoStackOptions options;
  DemoStackDefaults(2, 64, 1, &options);
  char error[4096];
  ASSERT_EQ(WriteDemoStack(&options, dir.File("demo").c_str(), error), 1) << error;
  std::filesystem::copy_file(dir.File("demo/section-0000.pgm"), dir.File("a.pgm"));
  std::filesystem::copy_file(dir.File("demo/section-0001.pgm"), dir.File("b.pgm"));
}

// The bytes of every map in `outdir`/maps, by name.
inline std::map<std::string, std::string> MapsIn(const TempDir &dir, const std::string &outdir) {
  std::map<std::string, std::string> maps;
  for (const auto &entry : std::filesystem::directory_iterator(dir.File(outdir + "/maps")))
    maps[entry.path().filename().string()] = dir.Read(entry.path().string());
  return maps;
}

// stack.tsv's rows by z, each split at its tabs; the frame's size and the
// gray mapping from its header.
struct StackReport {
  int width = 0, height = 0;
  std::string gray;  // what follows "# gray "
  std::vector<std::vector<std::string>> rows;
};

inline StackReport ReadReport(const TempDir &dir, const std::string &outdir) {
  StackReport report;
  const std::vector<std::string> lines = Lines(dir.Read(dir.File(outdir + "/stack.tsv")));
  const std::string grayTag = "# gray ";
  if (lines.size() < 3 ||
      std::sscanf(lines[0].c_str(), "# frame %d %d", &report.width, &report.height) != 2 ||
      lines[1].rfind(grayTag, 0) != 0)
    return report;
  report.gray = lines[1].substr(grayTag.size());
  for (std::size_t i = 3; i < lines.size(); ++i) report.rows.push_back(TabFields(lines[i]));
  return report;
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_STACK_FIXTURE_H
