// output_size.cpp -- finds and checks the output size and the output name of pairreg_warp.
#include "output_size.h"

#include <strings.h>

#include <pairreg/anyimage.h>

namespace {

// A name shorter than the ending is refused first, since the tail pointer would otherwise start
// before the string.
bool EndsWith(const std::string &name, const char *ending, bool anyCase) {
  const std::size_t length = std::char_traits<char>::length(ending);
  if (name.size() < length) return false;
  const char *tail = name.c_str() + name.size() - length;
  return anyCase ? strcasecmp(tail, ending) == 0 : name.compare(name.size() - length, length, ending) == 0;
}

}  // namespace

std::string Quoted(const char *message) {
  std::string text = message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string ReferenceSize(const std::string &reference, OutputSize *size) {
  const std::string problem = pairreg::ReadImageFileSize(reference, &size->width, &size->height);
  if (problem.empty()) return "";
  return "cannot read the size of reference " + problem;
}

std::string ReferenceSizeFromMap(const std::string &reference, const std::string &mapName,
                                 OutputSize *size) {
  const std::size_t slash = mapName.find_last_of('/');
  // An absolute name has no place beside the map, and a map name without a slash lies in the
  // current folder, where the name as given already points. For map "out/a.map" and reference
  // "ref.tif" the first try is "out/ref.tif".
  if (reference[0] != '/' && slash != std::string::npos) {
    const std::string beside = mapName.substr(0, slash + 1) + reference;
    // A failure here is dropped: the reason returned below is that of the name as given.
    if (ReferenceSize(beside, size).empty()) return "";
  }
  const std::string reason = ReferenceSize(reference, size);
  if (reason.empty()) return "";
  return reason + " (named in map " + mapName + "; give --reference REF or --size W H)";
}

std::string CheckOutputSize(const OutputSize &size, const std::string &source) {
  const std::string shown =
      "output size " + std::to_string(size.width) + " x " + std::to_string(size.height) + " (" +
      source + ")";
  if (size.width < 1 || size.height < 1) return "the " + shown + " must be positive";
  // Both sides are positive by now, so two negative ones cannot pass as a product. The cast
  // matters, as 65536 x 65536 overflows an int; 32768 x 32768 is exactly the limit and passes.
  if (static_cast<long long>(size.width) * size.height > kMaxOutputPixels)
    return "the " + shown + " is too large: at most " + std::to_string(kMaxOutputPixels) +
           " pixels";
  return "";
}

// More than four characters are needed, so a bare ".tif" or ".pgm" is refused.
std::string CheckImageName(const std::string &name) {
  // The writer's rule: .tif or .tiff in any case, .pgm in exact case.
  const bool known = name.size() > 4 && (EndsWith(name, ".tif", true) ||
                                         EndsWith(name, ".tiff", true) ||
                                         EndsWith(name, ".pgm", false));
  if (known) return "";
  return "cannot write image " + name + ": the name must end in .pgm, .tif or .tiff";
}
