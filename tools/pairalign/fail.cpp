// fail.cpp -- pairalign's one failure path.
#include "fail.h"

#include <cstdio>
#include <cstdlib>

void Fail(const std::string &what) {
  std::fprintf(stderr, "pairalign: %s\n", what.c_str());
  std::exit(1);
}
