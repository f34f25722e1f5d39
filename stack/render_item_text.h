// render_item_text.h -- the render stage told as text: its context (the frame and the request) for every rank, and an item's result (its error, and the page where a BigTIFF volume needs it back).
#ifndef PAIRREG_STACK_RENDER_ITEM_TEXT_H
#define PAIRREG_STACK_RENDER_ITEM_TEXT_H

#include <pairreg/stackrender.h>

#include <string>

#include "stack_outputs.h"
#include "stack_report.h"

std::string RenderContext(const StackFrame &frame, const RenderRequest &request);
void RenderRequestFrom(const std::string &context, StackFrame *frame, RenderRequest *request);

// An item's result: `error` ("" when none), then `page`'s samples where given.
std::string RenderResult(const std::string &error, const pairreg::GrayPage *page);

// The error of an item's result, and its page where it sent one back into
// `page`, whose size and bits are set already.
std::string PageOfResult(const std::string &result, pairreg::GrayPage *page);

#endif  // PAIRREG_STACK_RENDER_ITEM_TEXT_H
