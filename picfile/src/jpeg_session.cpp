// jpeg_session.cpp -- a libjpeg decompression whose errors come back to the reader instead of ending the process.
#include "jpeg_session.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

#include "message.h"

namespace picfile {
namespace {

// Keeps libjpeg's text and returns to the setjmp of RunJpegStep; libjpeg's
// standard handler would print it and end the process instead.
[[noreturn]] void ReturnToReader(j_common_ptr info) {
  auto *trap = reinterpret_cast<JpegErrorTrap *>(info->err);
  info->err->format_message(info, trap->message);
  std::longjmp(trap->escape, 1);
}

// The library never prints. Warnings are dropped, except that a file that
// ends early is an error: libjpeg would pad the missing rows with gray and
// call the read a success.
void FilterWarning(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) ReturnToReader(info);
}

void PrintNothing(j_common_ptr) {}

void CreateAndReadHeader(JpegSession &session) {
  // The macro passes the API version of the installed headers (62 for
  // libjpeg-turbo on Debian) and the size of the object.
  jpeg_create_decompress(&session.info);
  jpeg_stdio_src(&session.info, session.file);
  jpeg_read_header(&session.info, TRUE);
}

}  // namespace

int RunJpegStep(JpegSession &session, void (*step)(JpegSession &),
                const char *filename, char *error) {
  // Nothing local changes between setjmp and a longjmp: all state lives in
  // the session, which outlives this frame.
  if (setjmp(session.trap.escape) != 0) {
    // libjpeg's text (under JMSG_LENGTH_MAX) comes first, so that only the
    // end of an absurdly long name can be cut to keep the line in bounds.
    ShownName room;
    return Fail(error, "JPEG error (%s) in file %s\n", session.trap.message,
                Shown(filename, room));
  }
  step(session);
  return 1;
}

int OpenJpegSession(JpegSession &session, const char *filename, char *error) {
  std::memset(&session, 0, sizeof session);
  session.info.err = jpeg_std_error(&session.trap.manager);
  session.trap.manager.error_exit = ReturnToReader;
  session.trap.manager.emit_message = FilterWarning;
  session.trap.manager.output_message = PrintNothing;
  session.file = std::fopen(filename, "rb");
  if (session.file == nullptr) {
    ShownName room;
    return Fail(error, "Could not open file %s for reading\n",
                Shown(filename, room));
  }
  return RunJpegStep(session, CreateAndReadHeader, filename, error);
}

void CloseJpegSession(JpegSession &session, bool keepBlock) {
  std::free(session.rows);
  if (!keepBlock) std::free(session.block);
  session.rows = nullptr;
  session.block = nullptr;
  // Safe on an object that was never created: the session starts zeroed.
  jpeg_destroy_decompress(&session.info);
  if (session.file != nullptr) std::fclose(session.file);
  session.file = nullptr;
}

}  // namespace picfile
