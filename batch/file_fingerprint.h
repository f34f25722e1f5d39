// file_fingerprint.h -- what a file was when a stage used it: size, modification time and a hash of its bytes.
#ifndef PAIRREG_BATCH_FILE_FINGERPRINT_H
#define PAIRREG_BATCH_FILE_FINGERPRINT_H

#include <string>

// "<bytes>:<mtime in ns>:<16 hex digits>", "-" for no path, "absent" for a
// path with no file. Files up to 4 MiB are hashed whole; larger ones by 64
// blocks of 64 KiB spread over the file, first and last included, so that
// a resume of a stack of huge sections reads a few MiB of each, not all.
// Any edit moves the modification time, and a file swapped in that kept
// size and time (cp -p, rsync -t, tar) still differs in its hash unless it
// differs only between the blocks of a large file.
std::string FileFingerprint(const std::string &path);

#endif  // PAIRREG_BATCH_FILE_FINGERPRINT_H
