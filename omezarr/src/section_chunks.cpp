// section_chunks.cpp -- WriteSectionChunks: each chunk gathered, compressed with zlib at level 1 (numcodecs's Zlib) and written.
#include "section_chunks.h"

#include <zlib.h>

#include <cstdio>

namespace omezarr {
namespace {

// Cuts one section of one level into chunks and stores each as a zlib stream in its own file.
// WriteChunks walks the chunk grid; for each cell GatherChunk copies the pixels into a raw byte
// buffer and WriteCompressed packs and writes it. The two buffers are reused from chunk to chunk.
// The first failure ends the walk, leaving the files already written.
void PutSample(std::uint8_t value, std::uint8_t *to) { *to = value; }
// Low byte first whatever the host's byte order, as the "<u2" in ArrayJson declares: 0x1234 is
// stored as 34 12.
void PutSample(std::uint16_t value, std::uint8_t *to) {
  to[0] = static_cast<std::uint8_t>(value & 0xff);
  to[1] = static_cast<std::uint8_t>(value >> 8);
}

template <typename Sample>
void GatherChunk(const std::vector<Sample> &pixels, const LevelShape &level, int cy, int cx,
                 std::vector<std::uint8_t> *chunk) {
  const int chunkWidth = level.ChunkWidth(), chunkHeight = level.ChunkHeight();
  // Zeroing the whole buffer pads edge chunks and also wipes what the previous chunk left in it.
  chunk->assign(static_cast<std::size_t>(chunkWidth) * chunkHeight * sizeof(Sample), 0);
  for (int y = 0; y < chunkHeight; ++y) {
    const int sy = cy * chunkHeight + y;
    if (sy >= level.height) break;
    for (int x = 0; x < chunkWidth; ++x) {
      const int sx = cx * chunkWidth + x;
      if (sx >= level.width) break;
      PutSample(pixels[static_cast<std::size_t>(sy) * level.width + sx],
                chunk->data() + (static_cast<std::size_t>(y) * chunkWidth + x) * sizeof(Sample));
    }
  }
}

std::string WriteCompressed(const std::string &file, const std::vector<std::uint8_t> &raw,
                            std::vector<std::uint8_t> *packed) {
  // compress2 takes the capacity in `size` and replaces it with the packed length, so only that
  // many bytes are written below.
  uLongf size = compressBound(raw.size());
  packed->resize(size);
  if (compress2(packed->data(), &size, raw.data(), raw.size(), 1) != Z_OK)
    return file + ": zlib could not compress the chunk";
  std::FILE *out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return file + ": cannot be created";
  const bool written = std::fwrite(packed->data(), 1, size, out) == size;
  // fclose flushes buffered bytes, so a full disk may show up only here; it runs first so that the
  // file is closed even after a short write.
  if (std::fclose(out) != 0 || !written) return file + ": could not be written whole";
  return "";
}

template <typename Sample>
std::string WriteChunks(const std::string &levelDir, int z, const LevelShape &level,
                        const std::vector<Sample> &pixels) {
  std::vector<std::uint8_t> raw, packed;
  // Rounded up so that a partly filled last row counts: a height of 1100 with chunks of 512 gives
  // 1611 / 512 = 3 rows.
  const int rows = (level.height + level.ChunkHeight() - 1) / level.ChunkHeight();
  const int columns = (level.width + level.ChunkWidth() - 1) / level.ChunkWidth();
  for (int cy = 0; cy < rows; ++cy)
    for (int cx = 0; cx < columns; ++cx) {
      GatherChunk(pixels, level, cy, cx, &raw);
      const std::string file = levelDir + "/" + std::to_string(z) + "." + std::to_string(cy) +
                               "." + std::to_string(cx);
      if (std::string why = WriteCompressed(file, raw, &packed); !why.empty()) return why;
    }
  return "";
}

}  // namespace

std::string WriteSectionChunks(const std::string &levelDir, int z, const LevelShape &level,
                               const std::vector<std::uint8_t> &pixels) {
  return WriteChunks(levelDir, z, level, pixels);
}

std::string WriteSectionChunks(const std::string &levelDir, int z, const LevelShape &level,
                               const std::vector<std::uint16_t> &pixels) {
  return WriteChunks(levelDir, z, level, pixels);
}

}  // namespace omezarr
