// write_progress.h -- how many sections of a partial volume are complete, kept in a small file of the partial folder.
#ifndef PAIRREG_OMEZARR_WRITE_PROGRESS_H
#define PAIRREG_OMEZARR_WRITE_PROGRESS_H

#include <string>
#include <vector>

namespace omezarr {

// Which of `sections` `file` records complete for the write named `key`;
// none when it is absent, unreadable or of another write.
std::vector<bool> CompleteSections(const std::string &file, const std::string &key, int sections);

// Records the complete sections for `key`, whole: how many lead without a
// gap, then (where sections are written out of order) the others.
std::string RecordCompleteSections(const std::string &file, const std::string &key,
                                   const std::vector<bool> &complete);

// A short fixed-width digest of the text a write is named by.
std::string WriteKey(const std::string &text);

}  // namespace omezarr

#endif  // PAIRREG_OMEZARR_WRITE_PROGRESS_H
