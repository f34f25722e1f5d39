// stack_files.cpp -- writes a demo stack a section at a time: images, the fold's mask, truths and the section list.
#include <pairreg/demostack.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <pairreg/picfile.h>

#include "demo_folder.h"

namespace {

std::string SectionName(int z) {
  char name[32];
  std::snprintf(name, sizeof name, "section-%04d", z);
  return name;
}

// A truth left by an earlier stack in this folder must not pass for a
// lost or noise section's.
bool RemoveStaleTruth(const std::string &path, char *error) {
  if (std::remove(path.c_str()) == 0 || errno == ENOENT) return true;
  std::snprintf(error, 4096, "Could not remove the stale truth %.4000s\n", path.c_str());
  return false;
}

// Writes the section's files and appends its line to the list.
bool WriteSection(const DemoSection &section, const std::string &base, std::string *list, char *error) {
  const std::string name = SectionName(section.z);
  const std::string truth = base + "truth/" + name + ".map";
  if (section.kind == DEMO_SECTION_MISSING) {
    *list += "missing\n";
    return RemoveStaleTruth(truth, error);
  }
  const std::string image = name + ".pgm";
  if (!WriteImage((base + image).c_str(), section.image, section.size, section.size, 0, error)) return false;
  *list += image;
  if (section.mask != nullptr) {
    const std::string mask = "masks/" + name + ".pbm";
    if (!demopair::MakeFolder(base + "masks", error) ||
        !demopair::WriteMaskBitmap(section.mask, section.size, base + mask, error))
      return false;
    *list += " " + mask;
  }
  *list += "\n";
  if (section.truth == nullptr) return RemoveStaleTruth(truth, error);
  return WriteMap(truth.c_str(), section.truth, section.truthLevel, section.truthWidth,
                  section.truthHeight, 0, 0, image.c_str(), "specimen", 0, error) != 0;
}

}  // namespace

extern "C" int WriteDemoStack(const DemoStackOptions *options, const char *folder, char *error) {
  DemoSpecimen *specimen;
  if (!MakeDemoSpecimen(options, &specimen, error)) return 0;
  const std::string base = std::string(folder) + "/";
  std::string list;
  bool written = demopair::MakeFolder(base + "truth", error);
  for (int z = 0; written && z < options->sections; ++z) {
    DemoSection section;
    written = MakeDemoSection(specimen, z, &section, error) != 0;
    if (!written) break;
    written = WriteSection(section, base, &list, error);
    FreeDemoSection(&section);
  }
  FreeDemoSpecimen(specimen);
  return written && demopair::WriteTextFile(base + "sections.lst", list, error);
}
