// write_progress.h -- how many sections of a partial volume are complete, kept in a small file of the partial folder.
#ifndef PAIRREG_OMEZARR_WRITE_PROGRESS_H
#define PAIRREG_OMEZARR_WRITE_PROGRESS_H

#include <string>

namespace omezarr {

// The number of complete sections `file` records for the write named
// `key`, 0 when it is absent, unreadable or of another write.
int CompleteSections(const std::string &file, const std::string &key);

// Records `count` complete sections for `key`, whole. "" or one line.
std::string RecordCompleteSections(const std::string &file, const std::string &key, int count);

// A short fixed-width digest of the text a write is named by.
std::string WriteKey(const std::string &text);

}  // namespace omezarr

#endif  // PAIRREG_OMEZARR_WRITE_PROGRESS_H
