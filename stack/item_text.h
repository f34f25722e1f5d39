// item_text.h -- a stage's context and an item's result as text that every rank reads back to the same bits: one value a line, numbers in hexadecimal floating point.
#ifndef PAIRREG_STACK_ITEM_TEXT_H
#define PAIRREG_STACK_ITEM_TEXT_H

#include <pairreg/anyimage.h>

#include <string>

#include "section_placement.h"
#include "stack_report.h"

class ItemWriter {
 public:
  ItemWriter &Number(double value);
  ItemWriter &Line(const std::string &line);  // one line: no newline in it
  ItemWriter &Affine(const StackAffine &affine);
  ItemWriter &Range(const pairreg::GrayRange &range);
  ItemWriter &Frame(const StackFrame &frame);
  // Any bytes, last: the rest of the text.
  std::string Finish(const std::string &rest = "") const { return text_ + rest; }

 private:
  std::string text_;
};

class ItemReader {
 public:
  explicit ItemReader(const std::string &text) : text_(text) {}
  double Number();
  int Integer() { return static_cast<int>(Number()); }
  std::string Line();
  StackAffine Affine();
  pairreg::GrayRange Range();
  StackFrame Frame();
  std::string Rest() const { return text_.substr(at_); }

 private:
  const std::string &text_;
  std::size_t at_ = 0;
};

#endif  // PAIRREG_STACK_ITEM_TEXT_H
