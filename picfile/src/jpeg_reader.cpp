// jpeg_reader.cpp -- JPEG: size from the header, pixels decoded as gray (a colour file as its luminance).
#include <pairreg/picfile.h>

#include <cstdlib>

#include "file_room.h"
#include "jpeg_session.h"
#include "message.h"
#include "pixel_count.h"

namespace {

using picfile::CloseJpegSession;
using picfile::Fail;
using picfile::JpegSession;
using picfile::RunJpegStep;
using picfile::Shown;
using picfile::ShownName;

// Settles the output size before decompression starts, so that DecodeGray can check it and
// allocate rows first. The colour space is set beforehand because the calculation depends on it.
void RequestGray(JpegSession &session) {
  session.info.out_color_space = JCS_GRAYSCALE;
  jpeg_calc_output_dimensions(&session.info);
}

void StartDecompress(JpegSession &session) {
  jpeg_start_decompress(&session.info);
}

// Asks for all remaining rows at once; libjpeg returns as many as it can.
void ReadRowsAndFinish(JpegSession &session) {
  jpeg_decompress_struct &info = session.info;
  // One call may deliver fewer rows than asked. libjpeg advances output_scanline by the rows
  // delivered, so the next call resumes at the first unfilled row.
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, session.rows + info.output_scanline,
                        info.output_height - info.output_scanline);
  }
  // libjpeg accepts this call only once all rows have been read; earlier it raises an error.
  jpeg_finish_decompress(&info);
}

// The pixel block and its row table for the output size.
int AllocateRows(JpegSession &session, int width, int height, int pixels,
                 const char *filename, char *error) {
  // The extra byte keeps the request above zero when there are no pixels. Both blocks belong to
  // the session at once, so CloseJpegSession frees whichever was obtained if the other fails.
  session.block = static_cast<unsigned char *>(std::malloc(pixels + 1u));
  session.rows = static_cast<JSAMPROW *>(
      std::malloc((static_cast<std::size_t>(height) + 1) * sizeof(JSAMPROW)));
  if (session.block == nullptr || session.rows == nullptr) {
    ShownName room;
    return Fail(error, "Could not allocate enough memory for image in file %s\n",
                Shown(filename, room));
  }
  // Rows lie back to back without padding: with width 5, row 2 starts at byte 10.
  for (int i = 0; i < height; ++i) {
    session.rows[i] = session.block + static_cast<std::size_t>(i) * width;
  }
  return 1;
}

// libjpeg makes no gray of CMYK (Adobe's inverted kind included); saying so
// by name beats its "Unsupported color conversion request".
int CheckColourSpace(const JpegSession &session, const char *filename, char *error) {
  const J_COLOR_SPACE space = session.info.jpeg_color_space;
  if (space != JCS_CMYK && space != JCS_YCCK) return 1;
  ShownName room;
  return Fail(error, "Image file %s is a CMYK jpg; save it as gray or RGB.\n",
              Shown(filename, room));
}

// Huffman coding spends at least one bit on every 8 x 8 block of every
// scanned component, and the most sparsely sampled component has a block
// for at most 32 x 32 pixels: a header declaring more pixels than that
// lets the file's bytes pay for is refused before the block is allocated.
// Arithmetic coding has no such floor.
int CheckDataHolds(const JpegSession &session, const char *filename, long long w,
                   long long h, char *error) {
  constexpr long long kPixelsPerByte = 8 * 32 * 32;
  const long long length = picfile::FileLength(filename);
  if (session.info.arith_code || length < 0 || w * h <= kPixelsPerByte * length) return 1;
  ShownName room;
  return Fail(error,
              "JPEG file %s declares %lld x %lld pixels, more than its data "
              "can hold\n",
              Shown(filename, room), w, h);
}

int DecodeGray(JpegSession &session, const char *filename, int *width,
               int *height, char *error) {
  int pixels = 0;
  if (!CheckColourSpace(session, filename, error) ||
      !RunJpegStep(session, RequestGray, filename, error)) {
    return 0;
  }
  const long long w = session.info.output_width;
  const long long h = session.info.output_height;
  if (!picfile::CheckedPixelCount(w, h, filename, pixels, error) ||
      !CheckDataHolds(session, filename, w, h, error)) {
    return 0;
  }
  if (!AllocateRows(session, static_cast<int>(w), static_cast<int>(h), pixels,
                    filename, error) ||
      !RunJpegStep(session, StartDecompress, filename, error)) {
    return 0;
  }
  if (session.info.output_components != 1) {
    ShownName room;
    return Fail(error, "Image file %s is not a grayscale jpg.\n",
                Shown(filename, room));
  }
  if (!RunJpegStep(session, ReadRowsAndFinish, filename, error)) return 0;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return 1;
}

}  // namespace

extern "C" int ReadJpgImageSize(const char *filename, int *width, int *height,
                                char *error) {
  JpegSession session;
  const int ok = picfile::OpenJpegSession(session, filename, error);
  if (ok) {
    *width = static_cast<int>(session.info.image_width);
    *height = static_cast<int>(session.info.image_height);
  }
  // Needed after a failed open too, since the file may already be open. No block was allocated
  // here.
  CloseJpegSession(session, false);
  return ok;
}

extern "C" int ReadJpgImage(const char *filename, unsigned char **image,
                            int *width, int *height, char *error) {
  JpegSession session;
  int w = 0, h = 0;
  const int ok = picfile::OpenJpegSession(session, filename, error) &&
                 DecodeGray(session, filename, &w, &h, error);
  if (ok) {
    *image = session.block;
    *width = w;
    *height = h;
  }
  // On success the block now belongs to the caller, who must free it. The pointer has to be copied
  // out first, because closing clears session.block.
  CloseJpegSession(session, ok != 0);
  return ok;
}
