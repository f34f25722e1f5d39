// summary_file.cpp -- formats the summary, replaces the file atomically and reads an earlier one back.
#include "summary_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <pairreg/warp.h>

namespace {

// The order must match the fields that Line writes, and the names those that RowOf looks up; a
// changed name makes that column of earlier summaries read as "-".
const char *const kColumns[] = {"image",  "reference", "status", "search", "correlation",
                                "rms_displacement_px", "seconds", "reason", "inputs"};

std::string Number(double value, const char *format) {
  // NAN means not measured; ReadNumber turns the "-" back into NAN.
  if (std::isnan(value)) return "-";
  char text[64];
  // The value is rounded for good: 0.98768 with "%.4f" becomes "0.9877", and a row read back and
  // written again keeps that.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The dash keeps an empty field visible and its column in place; ReadText undoes it, so a text
// that is itself "-" comes back empty.
std::string Field(const std::string &text) { return text.empty() ? "-" : text; }

std::string Line(const std::string &image, const std::string &reference, const PairOutcome &o) {
  return image + "\t" + reference + "\t" + StatusName(o.status) + "\t" + Field(o.search) + "\t" +
         Number(o.correlation, "%.4f") + "\t" + Number(o.displacement, "%.3f") + "\t" +
         Number(o.seconds, "%.2f") + "\t" + Field(o.reason) + "\t" + Field(o.inputs) + "\n";
}

std::string SummaryText(const std::vector<BatchPair> &pairs, const std::vector<PairOutcome> &outcomes,
                        const std::vector<SummaryRow> &others) {
  std::string text;
  // The text is empty only before the first column, so a tab goes before each later one.
  for (const char *column : kColumns) text += std::string(text.empty() ? "" : "\t") + column;
  text += "\n";
  // Outcomes are matched to pairs by index, so there must be at least as many of them.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    text += Line(pairs[i].image, pairs[i].reference, outcomes[i]);
  for (const SummaryRow &row : others) text += Line(row.image, row.reference, row.outcome);
  return text;
}

std::vector<std::string> SplitTabs(const std::string &line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  // An empty field after a final tab is not returned: "a", tab, "b", tab gives two fields. RowOf
  // copes with such short rows.
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  return fields;
}

double ReadNumber(const std::string &text) {
  char *end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "-" gives strtod nothing to convert and "0.98x" leaves a
  // rest, so both read as NAN.
  return end != text.c_str() && *end == '\0' ? value : NAN;
}

std::string ReadText(const std::string &text) { return text == "-" ? "" : text; }

SummaryRow RowOf(const std::vector<std::string> &header, const std::vector<std::string> &fields) {
  auto field = [&](const char *name) -> std::string {
    // Bounded by both lengths, so a row shorter than the header gives "-" for the columns it
    // lacks, and the order of the columns does not matter.
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
      if (header[i] == name) return fields[i];
    return "-";
  };
  SummaryRow row;
  row.image = field("image");
  row.reference = field("reference");
  // A missing status column gives "-", which StatusNamed reads as pending.
  row.outcome.status = StatusNamed(field("status"));
  row.outcome.search = ReadText(field("search"));
  row.outcome.correlation = ReadNumber(field("correlation"));
  row.outcome.displacement = ReadNumber(field("rms_displacement_px"));
  row.outcome.seconds = ReadNumber(field("seconds"));
  row.outcome.reason = ReadText(field("reason"));
  row.outcome.inputs = ReadText(field("inputs"));
  return row;
}

// Fills the temporary file that WriteFileWhole hands over with the text.
int WriteText(const char *file, void *textPointer, char *error) {
  // The pointer is the address of the string in WriteSummary, which outlives the call.
  const std::string &text = *static_cast<const std::string *>(textPointer);
  FILE *stream = std::fopen(file, "w");
  bool written = stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // Buffered text may reach the disk only on closing, so a full disk can show up first here; the
  // stream is closed after a short write as well.
  if (stream != nullptr && std::fclose(stream) != 0) written = false;
  if (written) return 1;
  // The size must match the message buffer in WriteSummary.
  std::snprintf(error, 4096, "cannot write %s: %s\n", file, std::strerror(errno));
  return 0;
}

}  // namespace

std::vector<SummaryRow> ReadSummary(const std::string &outdir) {
  std::ifstream file(outdir + "/summary.tsv");
  std::vector<SummaryRow> rows;
  std::string line;
  // A missing file and an empty one both end here, with no rows.
  if (!std::getline(file, line)) return rows;
  const std::vector<std::string> header = SplitTabs(line);
  while (std::getline(file, line))
    if (!line.empty()) rows.push_back(RowOf(header, SplitTabs(line)));
  return rows;
}

bool WriteSummary(const std::string &outdir, const std::vector<BatchPair> &pairs,
                  const std::vector<PairOutcome> &outcomes,
                  const std::vector<SummaryRow> &others, std::string *error) {
  const std::string path = outdir + "/summary.tsv";
  // The whole text is built before any file is opened.
  std::string text = SummaryText(pairs, outcomes, others);
  char message[4096];
  if (WriteFileWhole(path.c_str(), &WriteText, &text, message)) return true;
  *error = message;
  while (!error->empty() && error->back() == '\n') error->pop_back();
  return false;
}
