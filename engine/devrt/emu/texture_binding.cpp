// texture_binding.cpp -- binding a program-wide texture record to a live array of the matching format.
#include "devices.h"
#include "operation.h"
#include "registry.h"

namespace pairreg {
namespace devrt {

namespace {

// Every field counts, kind included, so two formats whose four channel fields agree but whose
// kinds differ do not match.
bool SameFormat(const ChannelDesc &a, const ChannelDesc &b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w && a.kind == b.kind;
}

}  // namespace

// Both fields of the texture are written only after every check has passed, so a failed bind
// leaves the previous binding as it was.
Status BindTextureToArray(Texture *texture, Array array, const ChannelDesc *desc) {
  const char *name = texture != nullptr && texture->name != nullptr ? texture->name : "";
  return emu::RunOperation(emu::Op::kBindTextureToArray, name, [&]() -> Status {
    if (texture == nullptr || desc == nullptr) return kErrorInvalidValue;
    int device;
    const Status status = emu::UsableCurrentDevice(&device);
    if (status != kSuccess) return status;
    bool matches = false;
    // The lookup result is tested before `matches`, which also stays false when the array is not
    // live; this keeps a dead handle distinct from a format mismatch.
    const bool live = emu::UseArray(array, [&](DeviceArray &a) {
      matches = SameFormat(a.desc, *desc);
    });
    if (!live) return kErrorInvalidResourceHandle;
    if (!matches) return kErrorInvalidValue;
    texture->array = array;
    texture->desc = *desc;
    return kSuccess;
  });
}

}  // namespace devrt
}  // namespace pairreg
