// list_text.h -- the pair list's own file: read with the system's reason when it cannot be, and its names counted by line.
#ifndef PAIRREG_BATCH_LIST_TEXT_H
#define PAIRREG_BATCH_LIST_TEXT_H

#include <string>

// Reads the whole of `path` into `text`. Returns false with
// "Could not read pair list <path>: <why>" in `error` (a folder is one).
bool ReadListText(const std::string &path, std::string *text, std::string *error);

// The names are read three at a time across lines; names left over at the
// end are a pair cut short. Returns "" when there are none, else one line
// naming the list and the line where the incomplete pair starts.
std::string CheckNoPartialPair(const std::string &path, const std::string &text);

#endif  // PAIRREG_BATCH_LIST_TEXT_H
