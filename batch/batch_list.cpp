// batch_list.cpp -- reads the pair list through the driver's reader and places every file of each pair.
#include "batch_list.h"

#include <strings.h>

#include <cstdlib>

#include "list_text.h"
#include "mask_convention.h"
#include "pair_list.h"

namespace {

std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// An absolute name stays as it is; any other is relative to the list's folder.
std::string Beside(const std::string &folder, const std::string &name) {
  if (!name.empty() && name[0] == '/') return name;
  return folder + name;
}

void FreeList(Pair *list, int count) {
  for (int i = 0; i < count; ++i) {
    std::free(list[i].imgName);
    std::free(list[i].refName);
    std::free(list[i].mapName);
  }
  std::free(list);
}

}  // namespace

std::string StemOf(const std::string &image) {
  const std::size_t slash = image.find_last_of('/');
  std::string name = slash == std::string::npos ? image : image.substr(slash + 1);
  static const char *const kExtensions[] = {".tif", ".tiff", ".pgm", ".jpg", ".jpeg", ".png"};
  for (const char *extension : kExtensions) {
    const std::size_t length = std::string(extension).size();
    if (name.size() > length &&
        strcasecmp(name.c_str() + name.size() - length, extension) == 0) {
      name.resize(name.size() - length);
      break;
    }
  }
  return name;
}

std::string MapNameOf(const std::string &image) { return StemOf(image) + ".map"; }

bool LoadBatchList(const std::string &listPath, const std::string &outdir,
                   std::vector<BatchPair> *pairs, std::string *error) {
  // The driver's reader says neither why a list cannot be read nor that its
  // last pair is cut short; a batch must not quietly do less than asked.
  std::string text;
  if (!ReadListText(listPath, &text, error)) return false;
  const bool marked = SkipByteOrderMark(&text);
  *error = CheckNoPartialPair(listPath, text);
  if (!error->empty()) return false;
  Pair *list = nullptr;
  int count = 0;
  char message[4096];
  const bool read = ReadPairList(listPath.c_str(), &list, &count, message, sizeof message) != 0;
  if (!read) {
    *error = message;
    while (!error->empty() && error->back() == '\n') error->pop_back();
  }
  const std::string folder = FolderOf(listPath);
  for (int i = 0; read && i < count; ++i) {
    BatchPair pair;
    pair.image = list[i].imgName;
    // The driver's reader takes the mark for the start of the first name.
    if (i == 0 && marked) SkipByteOrderMark(&pair.image);
    pair.reference = list[i].refName;
    pair.imagePath = Beside(folder, pair.image);
    pair.referencePath = Beside(folder, pair.reference);
    pair.initialMapPath = folder + "cmaps/" + list[i].mapName + ".map";
    pair.imageMaskPath = MaskBeside(pair.imagePath.path);
    pair.referenceMaskPath = MaskBeside(pair.referencePath.path);
    pair.output = outdir + "/" + MapNameOf(pair.image);
    pairs->push_back(pair);
  }
  FreeList(list, count);
  return read;
}
