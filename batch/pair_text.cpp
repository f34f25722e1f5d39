// pair_text.cpp -- writes and reads a pair's NUL-ended fields.
#include "pair_text.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace {

// The names in the order they travel; const or not, as the pair is. Only
// files travel: a caller's samples stay in the process that holds them.
template <typename Pair>
auto Fields(Pair &pair) {
  return std::array{&pair.image,          &pair.reference,          &pair.imagePath.path,
                    &pair.referencePath.path, &pair.initialMapPath, &pair.imageMaskPath.path,
                    &pair.referenceMaskPath.path, &pair.output};
}

}  // namespace

std::string PairToText(int index, const BatchPair &pair) {
  std::string text = std::to_string(index);
  text += '\0';
  for (const std::string *field : Fields(pair)) {
    text += *field;
    text += '\0';
  }
  return text;
}

bool PairFromText(const std::string &text, int *index, BatchPair *pair) {
  std::vector<std::string> parts;
  // An empty name still counts as a part, because its NUL is there. Text whose last field lacks
  // its NUL is refused as cut short.
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\0', start);
    if (end == std::string::npos) return false;
    parts.push_back(text.substr(start, end - start));
  }
  const auto fields = Fields(*pair);
  if (parts.size() != fields.size() + 1) return false;
  char *end = nullptr;
  const long parsed = std::strtol(parts[0].c_str(), &end, 10);
  // An empty index needs its own test, since strtol then stops on the terminator just as it does
  // after a good number.
  if (parts[0].empty() || *end != '\0' || parsed < 0) return false;
  *index = static_cast<int>(parsed);
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = parts[i + 1];
  return true;
}
