// omezarr.h -- a z stack written one section at a time as an OME-Zarr volume (NGFF 0.4, zarr format 2) with its multiscale pyramid.
//
// The group holds arrays "0", "1", ...: level 0 the sections as given, each
// further level half the one before in y and x (2 x 2 block means, rounded
// half up), until the longer side is at most 256 pixels. Chunks are
// 1 x 512 x 512 (clipped to the level), zlib level 1, keys "z.y.x"; the
// group is marked {"pairreg": {"volume": 1}} as pairreg's Python writer
// marks its volumes.
//
// Errors are values: each function returns "" or one line naming the path.
#ifndef PAIRREG_OMEZARR_H
#define PAIRREG_OMEZARR_H

#include <pairreg/voxel_size.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pairreg {

enum class ZarrSample { kUint8, kUint16 };

struct OmeZarrVolume {
  int width = 0, height = 0, sections = 0;
  ZarrSample sample = ZarrSample::kUint8;
  VoxelSize voxel;  // of level 0's voxels; unknown: 1 x 1 x 1 in no unit
  // What the sections are made from, in any words: a partial write made
  // from something else is started over rather than resumed.
  std::string source;
};

// One section: its pixels row by row in `u8` or `u16` after the volume's
// sample, or `missing` (then it has no chunks, and readers see 0).
struct OmeZarrSection {
  bool missing = false;
  int width = 0, height = 0;
  std::vector<std::uint8_t> u8;
  std::vector<std::uint16_t> u16;
};

// Fills `out` with section `z`, or says why it cannot; its message is
// returned as it is.
using OmeZarrSource = std::function<std::string(int z, OmeZarrSection *out)>;

// "" when `path` may be written: absent, or a volume pairreg wrote (which
// a write replaces); else why not. Lets a caller refuse before long work.
std::string CheckOmeZarrTarget(const std::string &path);

// Writes the volume into the hidden folder OmeZarrPartialFolder(path),
// asking `source` for each section in turn, and renames it to `path` once
// whole (replacing a volume pairreg wrote there; anything else is
// refused). Each section's chunks of every level are written before the
// next is asked for; OmeZarrProgressFile then counts it complete. A write
// killed part way is resumed by the next call for the same volume and
// source: its complete sections are kept, not asked for again, and the
// result is the same bytes as a write never stopped. A write that fails
// removes its partial folder and leaves `path` as it was.
std::string WriteOmeZarr(const std::string &path, const OmeZarrVolume &volume,
                         const OmeZarrSource &source);

// The same write shared by several processes at once (the ranks of an MPI
// job): one begins it, any of them writes each section once, in any
// order, the one that began records what is complete and finishes it.
// WriteOmeZarr is these steps in z order.
//
// Checks the target as WriteOmeZarr does and prepares or resumes its
// partial folder; `complete` says which sections it holds already.
std::string BeginOmeZarr(const std::string &path, const OmeZarrVolume &volume,
                         std::vector<bool> *complete);
// Writes section `z`'s chunks of every level into the partial folder (none
// for a missing one): only that section's files, beside other writers.
std::string WriteOmeZarrSection(const std::string &path, const OmeZarrVolume &volume, int z,
                                OmeZarrSection section);
// Records the sections whose WriteOmeZarrSection has returned "": what a
// resumed write keeps.
std::string RecordOmeZarrSections(const std::string &path, const OmeZarrVolume &volume,
                                  const std::vector<bool> &complete);
// Once every section is recorded: the folder renamed to `path`.
std::string FinishOmeZarr(const std::string &path);
// After a failure: the partial folder removed, `path` left as it was.
void AbandonOmeZarr(const std::string &path);

// ".<name>.partial" beside `path`.
std::string OmeZarrPartialFolder(const std::string &path);

// The file in the partial folder that says how many sections are complete.
std::string OmeZarrProgressFile(const std::string &path);

}  // namespace pairreg

#endif  // PAIRREG_OMEZARR_H
