// stack_gray.h -- how a stack's deeper sections become 8 bits for the pairs and an 8-bit volume: one mapping for the whole stack, the user's range, or each section its own stretch.
#ifndef PAIRREG_STACK_STACK_GRAY_H
#define PAIRREG_STACK_STACK_GRAY_H

#include <pairreg/anyimage.h>

#include <string>
#include <vector>

#include "stack_options.h"
#include "stack_sections.h"

struct StackGray {
  // What every reader of a section is given: not given for each section's
  // own stretch. 8-bit sections pass through whatever it says.
  pairreg::GrayRange range;
  int deepest = 8;           // bits of the deepest present section
  std::string warning;       // a saturation or floor level left out, else ""
};

// With `options.engine.range` given, that range; with sections of 8 bits
// only, or --normalise section, none; else the stretch of every present
// section's values at the pairs' --scale, counted together. Returns "" or
// one line naming the section or the stack.
std::string ChooseStackGray(const std::vector<StackSectionFile> &sections,
                            const StackOptions &options, StackGray *gray);

// The mapping as stack.tsv's "# gray" line tells it, after "# gray ":
// "LO HI stack", "LO HI range", "section" (each its own stretch) or
// "as read" (8-bit sections only, kept as they are).
std::string GrayText(const StackGray &gray, const StackOptions &options);

// The bits of the volume and the renders: --depth, else 16 when a section
// is deeper than 8 bits, else 8.
int RenderBits(const StackGray &gray, const StackOptions &options);

#endif  // PAIRREG_STACK_STACK_GRAY_H
