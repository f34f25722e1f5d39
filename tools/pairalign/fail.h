// fail.h -- how pairalign gives up: one line on standard error, exit status 1.
#ifndef PAIRREG_PAIRALIGN_FAIL_H
#define PAIRREG_PAIRALIGN_FAIL_H

#include <string>

// Prints "pairalign: <what>" and a line end on standard error and exits 1.
[[noreturn]] void Fail(const std::string &what);

#endif  // PAIRREG_PAIRALIGN_FAIL_H
