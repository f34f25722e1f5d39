// render_item_text.cpp -- the request and the frame one value a line; a page's samples as raw bytes after its error line.
#include "render_item_text.h"

#include <cstring>

#include "item_text.h"

namespace {

// Two bytes a sample in the machine's own byte order at 16 bits, one byte at 8. Neither size nor
// depth is written, so the reader has to know both.
std::string PageBytes(const pairreg::GrayPage &page) {
  if (page.bits == 16)
    return std::string(reinterpret_cast<const char *>(page.pixels16.data()),
                       page.pixels16.size() * sizeof(uint16_t));
  return std::string(page.pixels8.begin(), page.pixels8.end());
}

// Reverses PageBytes. `page->bits` must be set beforehand, since it picks the buffer to fill; the
// number of samples follows from the byte count, so 200 bytes make 100 samples at 16 bits and 200
// at 8.
void PageFromBytes(const std::string &bytes, pairreg::GrayPage *page) {
  if (page->bits == 16) {
    page->pixels16.resize(bytes.size() / sizeof(uint16_t));
    std::memcpy(page->pixels16.data(), bytes.data(), page->pixels16.size() * sizeof(uint16_t));
  } else {
    page->pixels8.assign(bytes.begin(), bytes.end());
  }
}

}  // namespace

// The order of these values is the format: RenderRequestFrom takes them back by position, so a
// value added here must be added there at the same place.
std::string RenderContext(const StackFrame &frame, const RenderRequest &request) {
  return ItemWriter()
      .Frame(frame)
      .Line(request.renderDir)
      .Line(request.volumePath)
      .Number(request.scale)
      .Range(request.range)
      .Number(request.bits)
      .Line(request.mapsDir)
      .Number(request.voxel.z)
      .Number(request.voxel.y)
      .Number(request.voxel.x)
      .Line(request.voxel.unit)
      .Finish();
}

void RenderRequestFrom(const std::string &context, StackFrame *frame, RenderRequest *request) {
  ItemReader text(context);
  *frame = text.Frame();
  request->renderDir = text.Line();
  request->volumePath = text.Line();
  request->scale = text.Integer();
  request->range = text.Range();
  request->bits = text.Integer();
  request->mapsDir = text.Line();
  request->voxel.z = text.Number();
  request->voxel.y = text.Number();
  request->voxel.x = text.Number();
  request->voxel.unit = text.Line();
}

// A null page gives the error line alone; otherwise the samples follow that line directly.
std::string RenderResult(const std::string &error, const pairreg::GrayPage *page) {
  const std::string line = ItemWriter().Line(error).Finish();
  if (page == nullptr) return line;
  return line + PageBytes(*page);
}

// The error line has to be taken first, as what remains is read as samples. When nothing remains,
// the page's sample buffer ends up empty.
std::string PageOfResult(const std::string &result, pairreg::GrayPage *page) {
  ItemReader text(result);
  const std::string error = text.Line();
  PageFromBytes(text.Rest(), page);
  return error;
}
