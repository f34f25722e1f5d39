// summary_file.cpp -- formats the summary and replaces the file atomically.
#include "summary_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <pairreg/warp.h>

namespace {

std::string Number(double value, const char *format) {
  if (std::isnan(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string SummaryText(const std::vector<BatchPair> &pairs,
                        const std::vector<PairOutcome> &outcomes) {
  std::string text = "image\treference\tstatus\tcorrelation\trms_displacement_px\tseconds\treason\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const PairOutcome &o = outcomes[i];
    text += pairs[i].image + "\t" + pairs[i].reference + "\t" + StatusName(o.status) + "\t" +
            Number(o.correlation, "%.4f") + "\t" + Number(o.displacement, "%.3f") + "\t" +
            Number(o.seconds, "%.2f") + "\t" + (o.reason.empty() ? "-" : o.reason) + "\n";
  }
  return text;
}

// Fills the temporary file that WriteFileWhole hands over with the text.
int WriteText(const char *file, void *textPointer, char *error) {
  const std::string &text = *static_cast<const std::string *>(textPointer);
  FILE *stream = std::fopen(file, "w");
  bool written = stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (stream != nullptr && std::fclose(stream) != 0) written = false;
  if (written) return 1;
  std::snprintf(error, 4096, "cannot write %s: %s\n", file, std::strerror(errno));
  return 0;
}

}  // namespace

bool WriteSummary(const std::string &outdir, const std::vector<BatchPair> &pairs,
                  const std::vector<PairOutcome> &outcomes, std::string *error) {
  const std::string path = outdir + "/summary.tsv";
  std::string text = SummaryText(pairs, outcomes);
  char message[4096];
  if (WriteFileWhole(path.c_str(), &WriteText, &text, message)) return true;
  *error = message;
  while (!error->empty() && error->back() == '\n') error->pop_back();
  return false;
}
