// map_header_scan.cpp -- the scanf-like number and name items of a map header, bounded and overflow-checked.
#include "map_header_scan.h"

#include <climits>

namespace picfile {
namespace {

// The white space of the "C" locale, spelled out so that no locale setting
// of the calling program changes what a map file means.
bool IsMapSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Returns the first character that is not white space (or EOF), consumed.
int SkipSpace(std::FILE *fp) {
  int c = std::getc(fp);
  while (IsMapSpace(c)) c = std::getc(fp);
  return c;
}

}  // namespace

bool ScanMapNumber(std::FILE *fp, int &value) {
  int c = SkipSpace(fp);
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = std::getc(fp);
  if (!IsDigit(c)) return false;
  // INT_MIN has one more unit of magnitude than INT_MAX.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; IsDigit(c); c = std::getc(fp)) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return false;
  }
  if (c != EOF) std::ungetc(c, fp);
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool ScanMapName(std::FILE *fp, char *name) {
  int c = SkipSpace(fp);
  if (c == EOF) return false;
  std::size_t length = 0;
  for (; c != EOF && !IsMapSpace(c); c = std::getc(fp)) {
    if (length == kMaxMapName) return false;
    name[length++] = static_cast<char>(c);
  }
  name[length] = '\0';
  if (c != EOF) std::ungetc(c, fp);
  return true;
}

bool IsStorableMapName(const char *name) {
  if (name == nullptr || name[0] == '\0') return false;
  std::size_t length = 0;
  for (; name[length] != '\0'; ++length) {
    if (length == kMaxMapName || IsMapSpace(static_cast<unsigned char>(name[length]))) {
      return false;
    }
  }
  return true;
}

}  // namespace picfile
