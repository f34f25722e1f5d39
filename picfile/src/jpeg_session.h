// jpeg_session.h -- a libjpeg decompression whose errors come back to the reader instead of ending the process.
#ifndef PICFILE_JPEG_SESSION_H
#define PICFILE_JPEG_SESSION_H

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace picfile {

// libjpeg's error manager extended with the way back into the reader and
// room for the library's own text of the error.
struct JpegErrorTrap {
  jpeg_error_mgr manager;  // first, so that info.err points at the whole trap
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

// Everything one JPEG read holds; ended by CloseJpegSession whatever happened.
struct JpegSession {
  JpegErrorTrap trap;
  jpeg_decompress_struct info;
  FILE *file;
  unsigned char *block;  // the pixels, handed to the caller on success
  JSAMPROW *rows;        // row i points at byte i * width of block
};

// Opens `filename` ("rb") and reads the header, an image required, with
// the error trap installed and libjpeg's own printing silenced. Returns 1,
// or 0 after writing a message: "Could not open file %s for reading\n",
// or "JPEG error (<libjpeg's text>) in file %s\n". Call CloseJpegSession
// in either case.
int OpenJpegSession(JpegSession &session, const char *filename, char *error);

// Runs `step` on the session; a libjpeg error inside it (or a file that
// ends early) returns 0 after writing one line with libjpeg's text.
int RunJpegStep(JpegSession &session, void (*step)(JpegSession &),
                const char *filename, char *error);

// Releases everything the session holds except a block it was told to
// keep (`keepBlock`): row table, block, file, decompression object.
void CloseJpegSession(JpegSession &session, bool keepBlock);

}  // namespace picfile

#endif  // PICFILE_JPEG_SESSION_H
