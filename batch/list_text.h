// list_text.h -- the pair list's own file: read with the system's reason when it cannot be, and its names counted by line.
#ifndef PAIRREG_BATCH_LIST_TEXT_H
#define PAIRREG_BATCH_LIST_TEXT_H

#include <string>

// Reads the whole of `path` into `text`. Returns false with
// "Could not read pair list <path>: <why>" in `error` (a folder is one).
bool ReadListText(const std::string &path, std::string *text, std::string *error);

// Removes a UTF-8 byte-order mark, which Windows editors put before the
// first line, from the head of `text`; returns whether there was one.
bool SkipByteOrderMark(std::string *text);

// The names are read three at a time across lines; names left over at the
// end are a pair cut short. Returns "" when there are none, else one line
// naming the list and the first line that does not hold three names (where
// the incomplete pair starts, or a name with a space was read as two).
std::string CheckNoPartialPair(const std::string &path, const std::string &text);

#endif  // PAIRREG_BATCH_LIST_TEXT_H
