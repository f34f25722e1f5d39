// output_folder.cpp -- creates and checks OUTDIR, and clears what a killed run left in it.
#include "output_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <pairreg/warp.h>

bool PrepareOutputFolder(const std::string &outdir, OutputLock *lock, std::string *error) {
  if (mkdir(outdir.c_str(), 0777) != 0 && errno != EEXIST) {
    *error = "cannot create the output folder " + outdir + ": " + std::strerror(errno);
    return false;
  }
  char message[4096];
  if (!CheckOutputPath((outdir + "/summary.tsv").c_str(), message)) {
    *error = "cannot write into the output folder " + outdir + ": " + message;
    while (!error->empty() && error->back() == '\n') error->pop_back();
    return false;
  }
  // Locked first, so that the clean-up never races another run's writes.
  if (!lock->Take(outdir, error)) return false;
  RemoveStaleTemporaries(outdir.c_str());
  return true;
}
