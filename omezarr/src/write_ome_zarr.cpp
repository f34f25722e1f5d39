// write_ome_zarr.cpp -- WriteOmeZarr: the partial folder prepared or resumed, each section's levels written, the whole renamed into place.
#include <pairreg/omezarr.h>

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "block_means.h"
#include "section_chunks.h"
#include "volume_folder.h"
#include "write_progress.h"
#include "zarr_metadata.h"

namespace pairreg {
namespace {

namespace fs = std::filesystem;
using omezarr::LevelShape;

// Writes a volume section by section into a partial folder beside the target, then renames that
// folder into place. BeginOmeZarr checks the request, lays out the level folders and reports which
// sections an earlier run finished; WriteOmeZarrSection writes one section at every level;
// RecordOmeZarrSections notes progress; FinishOmeZarr publishes the result and AbandonOmeZarr
// discards it. WriteOmeZarr drives these steps itself. The steps find each other's work on disk by
// deriving folder, level shapes and key again from path and volume, so both must stay the same
// throughout. Errors come back as text, empty on success.
std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string CheckVolume(const std::string &path, const OmeZarrVolume &volume) {
  if (volume.width < 1 || volume.height < 1)
    return path + ": a volume's sections must have pixels (they are " +
           Size(volume.width, volume.height) + ")";
  if (volume.sections < 1)
    return path + ": a volume needs at least one section (" + std::to_string(volume.sections) +
           " asked)";
  if (std::string why = CheckVoxelSize(volume.voxel); !why.empty()) return path + ": " + why;
  return "";
}

std::string LevelDir(const std::string &folder, int level) {
  return folder + "/" + std::to_string(level);
}

// The metadata files, and the key that tells this write from any other.
struct Layout {
  std::vector<LevelShape> levels;
  std::string attributes;
  std::vector<std::string> arrays;
  std::string key;
};

Layout LayoutOf(const OmeZarrVolume &volume) {
  Layout layout;
  layout.levels = omezarr::PyramidShapes(volume.width, volume.height);
  layout.attributes = omezarr::AttributesJson(volume, static_cast<int>(layout.levels.size()));
  // The key covers the source text, the attributes (voxel size, level count) and each array
  // description (shape, section count, sample type). A change in what these texts say gives
  // another key, so old progress is not taken up.
  std::string described = layout.attributes + volume.source;
  for (const LevelShape &level : layout.levels) {
    layout.arrays.push_back(omezarr::ArrayJson(level, volume.sections, volume.sample));
    described += layout.arrays.back();
  }
  layout.key = omezarr::WriteKey(described);
  return layout;
}

// The sections a partial folder of this same write holds complete; any
// other partial folder is cleared, and the metadata written afresh.
std::string Prepare(const std::string &path, const std::string &folder, const Layout &layout,
                    int sections, std::vector<bool> *complete) {
  *complete = omezarr::CompleteSections(OmeZarrProgressFile(path), layout.key, sections);
  std::error_code failed;
  // With no section recorded under this key there is nothing to resume, so the folder goes, old
  // progress file included. A single complete section is enough to keep it; the chunks of a
  // section cut short are overwritten when that section is written again.
  if (std::find(complete->begin(), complete->end(), true) == complete->end())
    fs::remove_all(folder, failed);
  // create_directories also returns false when the folder already exists, as it does on a resumed
  // write, so only a set error code counts as failure.
  for (std::size_t level = 0; level < layout.levels.size(); ++level)
    if (!fs::create_directories(LevelDir(folder, static_cast<int>(level)), failed) && failed)
      return folder + ": cannot be created (" + failed.message() + ")";
  std::string why = omezarr::WriteTextWhole(folder + "/.zgroup", omezarr::GroupJson());
  if (why.empty()) why = omezarr::WriteTextWhole(folder + "/.zattrs", layout.attributes);
  for (std::size_t level = 0; level < layout.levels.size() && why.empty(); ++level)
    why = omezarr::WriteTextWhole(LevelDir(folder, static_cast<int>(level)) + "/.zarray",
                                  layout.arrays[level]);
  return why;
}

// Level 0 is the section itself; each further level is halved from the
// one before, so that only one level's section is held besides it.
template <typename Sample>
std::string WriteLevels(const std::string &folder, int z, const std::vector<LevelShape> &levels,
                        std::vector<Sample> section) {
  // The swap below makes the halved section the current one and keeps the old buffer as room for
  // the next halving. HalveSection needs the shape of the level it reads from, hence `upper` and
  // not `shape`.
  std::vector<Sample> half;
  for (std::size_t level = 0; level < levels.size(); ++level) {
    const LevelShape &shape = levels[level];
    if (level > 0) {
      const LevelShape &upper = levels[level - 1];
      omezarr::HalveSection(section, upper.width, upper.height, &half);
      section.swap(half);
    }
    const std::string why = omezarr::WriteSectionChunks(LevelDir(folder, static_cast<int>(level)),
                                                        z, shape, section);
    if (!why.empty()) return why;
  }
  return "";
}

std::string CheckSection(const std::string &path, int z, const OmeZarrVolume &volume,
                         const OmeZarrSection &section) {
  // A missing section is accepted whatever its size, as no chunk is written for it; zarr readers
  // fill absent chunks with the array's fill_value, 0.
  if (section.missing) return "";
  const std::size_t pixels = static_cast<std::size_t>(volume.width) * volume.height;
  // Only the vector that matches the volume's sample type is counted, so pixels delivered in the
  // other one are refused as a wrong size.
  const std::size_t given =
      volume.sample == ZarrSample::kUint8 ? section.u8.size() : section.u16.size();
  if (section.width != volume.width || section.height != volume.height || given != pixels)
    return path + ": section " + std::to_string(z) + " is " +
           Size(section.width, section.height) + ", not " + Size(volume.width, volume.height) +
           " as the volume's sections";
  return "";
}

std::string WriteSections(const std::string &path, const OmeZarrVolume &volume,
                          const OmeZarrSource &source, std::vector<bool> complete) {
  OmeZarrSection section;
  for (int z = 0; z < volume.sections; ++z) {
    if (complete[z]) continue;
    // Starting from a fresh section keeps the previous one's fields, and its moved-from pixels,
    // away from the source.
    section = OmeZarrSection();
    std::string why = source(z, &section);
    if (why.empty()) why = WriteOmeZarrSection(path, volume, z, std::move(section));
    if (why.empty()) {
      // A section is marked only after its chunks are written, and recorded at once. Were the
      // order reversed, a run stopped in between would later skip a section that is not there.
      complete[z] = true;
      why = RecordOmeZarrSections(path, volume, complete);
    }
    if (!why.empty()) return why;
  }
  return "";
}

std::string Write(const std::string &path, const OmeZarrVolume &volume,
                  const OmeZarrSource &source) {
  std::vector<bool> complete;
  std::string why = BeginOmeZarr(path, volume, &complete);
  if (why.empty()) why = WriteSections(path, volume, source, complete);
  if (why.empty()) why = FinishOmeZarr(path);
  return why;
}

}  // namespace

std::string OmeZarrPartialFolder(const std::string &path) {
  // A trailing slash leaves filename() empty, so the name is then taken one step up: "a/b.zarr"
  // and "a/b.zarr/" both give "a/.b.zarr.partial". Sharing the target's parent lets the final step
  // be a plain rename.
  const fs::path target(path);
  const fs::path name = target.filename().empty() ? target.parent_path().filename()
                                                  : target.filename();
  const fs::path parent = target.filename().empty() ? target.parent_path().parent_path()
                                                    : target.parent_path();
  return (parent / ("." + name.string() + ".partial")).string();
}

std::string OmeZarrProgressFile(const std::string &path) {
  return OmeZarrPartialFolder(path) + "/progress";
}

std::string CheckOmeZarrTarget(const std::string &path) {
  const std::string parent = fs::path(OmeZarrPartialFolder(path)).parent_path().string();
  // A bare name such as "b.zarr" has an empty parent, which stands for the current directory.
  const std::string folder = parent.empty() ? "." : parent;
  std::error_code failed;
  if (!fs::is_directory(folder, failed))
    return path + ": the folder " + folder + " for it does not exist";
  // Creating and renaming entries in a folder takes both write and search permission on it.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return path + ": the folder " + folder + " for it cannot be written";
  // symlink_status does not follow links, so a dangling link at `path` also counts as something
  // existing there.
  if (!fs::exists(fs::symlink_status(path, failed)) || omezarr::IsPairregVolume(path)) return "";
  return path + ": exists and is not a volume pairreg wrote; remove it or choose another name";
}

// Both checks come before Prepare, so a refused request changes nothing on disk and leaves
// `complete` as it was.
std::string BeginOmeZarr(const std::string &path, const OmeZarrVolume &volume,
                         std::vector<bool> *complete) {
  if (std::string why = CheckVolume(path, volume); !why.empty()) return why;
  if (std::string why = CheckOmeZarrTarget(path); !why.empty()) return why;
  return Prepare(path, OmeZarrPartialFolder(path), LayoutOf(volume), volume.sections, complete);
}

std::string WriteOmeZarrSection(const std::string &path, const OmeZarrVolume &volume, int z,
                                OmeZarrSection section) {
  std::string why = CheckSection(path, z, volume, section);
  if (!why.empty() || section.missing) return why;
  // The same shapes that Prepare made folders for; WriteLevels relies on those folders being
  // there.
  const std::vector<LevelShape> levels = omezarr::PyramidShapes(volume.width, volume.height);
  const std::string folder = OmeZarrPartialFolder(path);
  try {
    return volume.sample == ZarrSample::kUint8 ? WriteLevels(folder, z, levels, std::move(section.u8))
                                               : WriteLevels(folder, z, levels, std::move(section.u16));
  } catch (const std::bad_alloc &) {
    return path + ": not enough memory to write it";
  }
}

std::string RecordOmeZarrSections(const std::string &path, const OmeZarrVolume &volume,
                                  const std::vector<bool> &complete) {
  return omezarr::RecordCompleteSections(OmeZarrProgressFile(path), LayoutOf(volume).key,
                                         complete);
}

std::string FinishOmeZarr(const std::string &path) {
  // Progress is removed first so that it does not end up inside the finished volume. Removing an
  // absent file is an error, so RecordOmeZarrSections must have succeeded at least once. That
  // every section is complete is left to the caller.
  if (std::remove(OmeZarrProgressFile(path).c_str()) != 0)
    return OmeZarrProgressFile(path) + ": cannot be removed (" + std::strerror(errno) + ")";
  return omezarr::PutInPlace(OmeZarrPartialFolder(path), path);
}

void AbandonOmeZarr(const std::string &path) {
  std::error_code ignored;
  fs::remove_all(OmeZarrPartialFolder(path), ignored);
}

std::string WriteOmeZarr(const std::string &path, const OmeZarrVolume &volume,
                         const OmeZarrSource &source) {
  if (!source) return path + ": no source of sections given";
  std::string why;
  try {
    why = Write(path, volume, source);
  } catch (const std::bad_alloc &) {
    why = path + ": not enough memory to write it";
  }
  // Any failure past the source check discards the partial folder. What a later call can resume is
  // therefore a write that stopped without returning, or one driven through the separate steps.
  if (!why.empty()) AbandonOmeZarr(path);
  return why;
}

}  // namespace pairreg
