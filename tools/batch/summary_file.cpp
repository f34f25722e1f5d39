// summary_file.cpp -- formats the summary and replaces the file atomically.
#include "summary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "temporary_names.h"

namespace {

// Builds the whole summary as text in memory and puts it in place of summary.tsv in one step. The
// text goes to a temporary file, which gets its permissions, is flushed to disk and closed, and
// only then is renamed over the old summary; a failure on the way removes the temporary and leaves
// the old summary standing. A figure that is not a number is written as "-", so each row keeps its
// columns.
std::string Number(double value, const char *format) {
  if (std::isnan(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string SummaryText(const std::vector<BatchPair> &pairs,
                        const std::vector<PairOutcome> &outcomes) {
  // The column names must stay in the order in which the loop joins the fields. outcomes[i]
  // belongs to pairs[i], so outcomes needs at least as many entries as pairs.
  std::string text = "image\treference\tstatus\tcorrelation\trms_displacement_px\tseconds\treason\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const PairOutcome &o = outcomes[i];
    text += pairs[i].image + "\t" + pairs[i].reference + "\t" + StatusName(o.status) + "\t" +
            Number(o.correlation, "%.4f") + "\t" + Number(o.displacement, "%.3f") + "\t" +
            Number(o.seconds, "%.2f") + "\t" + (o.reason.empty() ? "-" : o.reason) + "\n";
  }
  return text;
}

bool WriteAll(int fd, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    // A signal that arrives before any byte is written is no failure; the same write is tried
    // again.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// mkstemp creates the file private to its owner; the summary should get the
// permissions any newly created file gets.
mode_t UsualPermissions() {
  static const mode_t permissions = [] {
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }();
  return permissions;
}

}  // namespace

bool WriteSummary(const std::string &outdir, const std::vector<BatchPair> &pairs,
                  const std::vector<PairOutcome> &outcomes, std::string *error) {
  const std::string path = outdir + "/summary.tsv";
  std::string temporary = TemporaryPattern(path);
  // mkstemp writes the name it chose into the string itself; the rename and unlink below rely on
  // that.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  // The data must be on disk before the rename publishes it.
  const bool written = WriteAll(fd, SummaryText(pairs, outcomes)) && fchmod(fd, UsualPermissions()) == 0 &&
                       fsync(fd) == 0;
  // Some file systems report a failed write only at close, so its result counts too.
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}
