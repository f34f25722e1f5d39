// item_text.cpp -- %a writes a double exactly and strtod reads it back, NAN and infinities too.
#include "item_text.h"

#include <cstdio>
#include <cstdlib>

// Turns numbers, lines, affines, gray ranges and frames into text and back. The text carries no
// names or types, so values must be read in exactly the order they were written. Affines, ranges
// and frames are plain runs of Number lines, so a field added or moved on one side alone shifts
// whatever is read after it.
ItemWriter &ItemWriter::Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a\n", value);
  text_ += text;
  return *this;
}

ItemWriter &ItemWriter::Line(const std::string &line) {
  std::string one = line;
  // A newline left inside would split the value and shift later reads by one line; "a\nb" comes
  // back as "a b".
  for (char &c : one)
    if (c == '\n') c = ' ';
  text_ += one + "\n";
  return *this;
}

ItemWriter &ItemWriter::Affine(const StackAffine &affine) {
  for (double value : affine.a) Number(value);
  return *this;
}

ItemWriter &ItemWriter::Range(const pairreg::GrayRange &range) {
  return Number(range.given).Number(range.low).Number(range.high);
}

ItemWriter &ItemWriter::Frame(const StackFrame &frame) {
  return Number(frame.shiftX).Number(frame.shiftY).Number(frame.width).Number(frame.height);
}

std::string ItemReader::Line() {
  const std::size_t end = text_.find('\n', at_);
  const std::size_t stop = end == std::string::npos ? text_.size() : end;
  std::string line = text_.substr(at_, stop - at_);
  // After the last line at_ rests at the text's end, so further calls give "" and Number() gives
  // 0.
  at_ = end == std::string::npos ? text_.size() : end + 1;
  return line;
}

double ItemReader::Number() { return std::strtod(Line().c_str(), nullptr); }

StackAffine ItemReader::Affine() {
  StackAffine affine;
  for (double &value : affine.a) value = Number();
  return affine;
}

pairreg::GrayRange ItemReader::Range() {
  pairreg::GrayRange range;
  range.given = Number() != 0;
  range.low = Number();
  range.high = Number();
  return range;
}

StackFrame ItemReader::Frame() {
  StackFrame frame;
  frame.shiftX = Number();
  frame.shiftY = Number();
  frame.width = Integer();
  frame.height = Integer();
  return frame;
}
