// written_files.cpp -- the record read, the files of sections that left the list removed, and the record written whole.
#include "written_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "file_fingerprint.h"
#include "text_file.h"

namespace {

const char kHeader[] = "kind\tsection\tpath\tfile";

// kind: "map" or "render" of the section `stem`, or "picture" of the
// whole stack (stem "-"); path absolute.
struct WrittenFile {
  std::string kind, stem, path, fingerprint;
};

// Files of the whole stack, whatever sections it holds.
const char *const kStackPictures[] = {"stack_reslice.png"};

std::vector<WrittenFile> ReadRecord(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::vector<WrittenFile> files;
  if (!std::getline(in, line) || line != kHeader) return files;
  while (std::getline(in, line)) {
    WrittenFile file;
    std::size_t at = 0;
    for (std::string *field : {&file.kind, &file.stem, &file.path, &file.fingerprint}) {
      const std::size_t tab = line.find('\t', at);
      *field = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
      at = tab == std::string::npos ? line.size() : tab + 1;
    }
    if (!file.fingerprint.empty()) files.push_back(file);
  }
  return files;
}

std::string Absolute(const std::string &path) {
  std::error_code ignored;
  return std::filesystem::absolute(path, ignored).lexically_normal().string();
}

// The folder as the record's paths name it, whatever slashes end `folder`.
std::string FolderAsRecorded(const std::string &folder) {
  return std::filesystem::path(Absolute(folder + "/-")).parent_path().string();
}

void AddIfThere(const std::string &kind, const std::string &stem, const std::string &path,
                std::vector<WrittenFile> *files) {
  if (access(path.c_str(), F_OK) == 0)
    files->push_back({kind, stem, Absolute(path), FileFingerprint(path)});
}

// This run's files that are there now.
std::vector<WrittenFile> ThisRunsFiles(const std::string &outdir,
                                       const std::vector<StackSectionFile> &sections,
                                       const std::string &renderDir) {
  std::vector<WrittenFile> files;
  for (const StackSectionFile &s : sections) {
    if (s.entry.missing) continue;
    AddIfThere("map", s.stem, outdir + "/maps/" + s.stem + ".map", &files);
    if (!renderDir.empty()) AddIfThere("render", s.stem, renderDir + "/" + s.stem + ".tif", &files);
  }
  for (const char *name : kStackPictures) AddIfThere("picture", "-", outdir + "/" + name, &files);
  return files;
}

// A map of a section the list no longer names, or such a render in the
// folder this run renders into (renders elsewhere are another run's results).
bool LeftTheList(const WrittenFile &file, const std::set<std::string> &listed,
                 const std::string &renders) {
  if (file.kind == "picture" || listed.count(file.stem) != 0) return false;
  return file.kind == "map" || std::filesystem::path(file.path).parent_path().string() == renders;
}

}  // namespace

std::string SettleWrittenFiles(const std::string &outdir,
                               const std::vector<StackSectionFile> &sections,
                               const std::string &renderDir, StageProgress *progress) {
  const std::string record = outdir + "/written.tsv";
  std::set<std::string> listed;
  for (const StackSectionFile &s : sections)
    if (!s.entry.missing) listed.insert(s.stem);
  const std::string renders = renderDir.empty() ? "" : FolderAsRecorded(renderDir);
  std::vector<WrittenFile> kept = ThisRunsFiles(outdir, sections, renderDir);
  std::set<std::string> rewritten;
  for (const WrittenFile &file : kept) rewritten.insert(file.path);
  for (const WrittenFile &file : ReadRecord(record)) {
    if (rewritten.count(file.path) != 0) continue;
    if (!LeftTheList(file, listed, renders)) {
      kept.push_back(file);
      continue;
    }
    const std::string now = FileFingerprint(file.path);
    if (now == "absent") continue;
    if (now != file.fingerprint) {
      // No longer the file written: the user's now, and no longer recorded.
      progress->Say("left " + file.path + ": its section " + file.stem +
                    " is no longer listed, but the file changed since this program wrote it");
    } else if (unlink(file.path.c_str()) == 0) {
      progress->Say("removed " + file.path + ": its section " + file.stem + " is no longer listed");
    } else {
      progress->Say("cannot remove " + file.path + ": " + std::strerror(errno));
      kept.push_back(file);
    }
  }
  return WriteTextWhole(record, [&](std::FILE *out) {
    std::fprintf(out, "%s\n", kHeader);
    for (const WrittenFile &file : kept)
      std::fprintf(out, "%s\t%s\t%s\t%s\n", file.kind.c_str(), file.stem.c_str(), file.path.c_str(),
                   file.fingerprint.c_str());
  });
}
