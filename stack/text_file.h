// text_file.h -- a text file written whole or not at all, its lines from a callback.
#ifndef PAIRREG_STACK_TEXT_FILE_H
#define PAIRREG_STACK_TEXT_FILE_H

#include <cstdio>
#include <functional>
#include <string>

// Has `body` print the file's text, through a temporary renamed into
// place. Returns "" or one line naming `path`.
std::string WriteTextWhole(const std::string &path, const std::function<void(std::FILE *)> &body);

#endif  // PAIRREG_STACK_TEXT_FILE_H
