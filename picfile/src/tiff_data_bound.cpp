// tiff_data_bound.cpp -- how many bytes the strips or tiles of a TIFF can decode to, from their byte counts and codec.
#include <pairreg/picfile.h>

#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>

namespace {

// The most bytes one stored byte can become. Deflate's longest match (258
// bytes) in a code of 2 bits gives about 1032; a PackBits run of 128 bytes
// takes 2; an LZW code of at least 9 bits stands for at most one entry of
// libtiff's table of 5119. Other codecs have no bound worth trusting.
long long Expansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4551;
    default: return -1;
  }
}

long long FileBytes(TIFF *tiff) {
  struct stat info;
  if (fstat(TIFFFileno(tiff), &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

// The stored bytes of the image data; a count past the file's end reads
// nothing more than the file holds.
long long StoredBytes(TIFF *tiff, long long fileBytes) {
  const uint32_t striles = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  unsigned long long total = 0;
  for (uint32_t s = 0; s < striles && total < static_cast<unsigned long long>(fileBytes); ++s) {
    total += TIFFGetStrileByteCount(tiff, s);
  }
  return static_cast<long long>(std::min<unsigned long long>(total, fileBytes));
}

}  // namespace

extern "C" long long TiffDecodedBytesBound(TIFF *tiff) {
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  // Data libtiff cannot decode at all decode to nothing.
  if (!TIFFIsCODECConfigured(compression)) return 0;
  const long long expansion = Expansion(compression);
  const long long fileBytes = FileBytes(tiff);
  if (expansion < 0 || fileBytes < 0) return -1;
  return StoredBytes(tiff, fileBytes) * expansion;
}
