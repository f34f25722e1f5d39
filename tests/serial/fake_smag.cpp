// fake_smag.cpp -- scripted definitions of the smag primitives and of sleep, for probing without a device.
#include "fake_smag.h"

#include <pairreg/smag.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace fake_smag {
namespace {

// Plays the serial device for the probe by defining the primitives, and sleep, under the names the
// probe links against. Four variables are shared by all of them: the script to follow, the record
// of what was asked, the current mode and the unread bytes. An open clears mode and unread bytes,
// a port set-up selects the mode, and the mode then decides where a write is logged and whether it
// brings an answer. Reset has to run before each probe, or counts from the last one carry over.
enum class Mode { kNone, kSpaceball, kMagellan };

Script script;
Record record;
Mode mode = Mode::kNone;
std::string pending;  // bytes the device has sent and the probe not yet read

}  // namespace

void Reset(const Script &next) {
  script = next;
  record = Record();
  mode = Mode::kNone;
  pending.clear();
}

const Record &Recorded() { return record; }

}  // namespace fake_smag

using namespace fake_smag;

extern "C" int smag_open_device(const char *) {
  ++record.opens;
  // The count goes up first, so failing_open counts from 1 and its default 0 matches no open. A
  // failed open is counted but leaves no descriptor to check.
  if (record.opens == script.failing_open) return -1;
  const int fd = open("/dev/null", O_RDWR);
  record.opened_fds.push_back(fd);
  mode = Mode::kNone;
  pending.clear();
  return fd;
}

extern "C" int smag_set_port_spaceball(int) {
  if (script.spaceball_setup_fails) return -1;
  mode = Mode::kSpaceball;
  pending = script.greeting;
  return 0;
}

extern "C" int smag_set_port_magellan(int) {
  if (script.magellan_setup_fails) return -1;
  mode = Mode::kMagellan;
  return 0;
}

extern "C" int smag_wait_read(int, char *buf, int room, int wait_limit) {
  record.wait_limits.push_back(wait_limit);
  record.most_room = std::max(record.most_room, room);
  // With 600 bytes pending and a chunk of 40, twelve reads bring 480; a read then offered 32 bytes
  // of room gets just 32.
  const int n = std::min({room, script.chunk, static_cast<int>(pending.size())});
  if (n <= 0) return 0;
  std::memcpy(buf, pending.data(), static_cast<size_t>(n));
  pending.erase(0, static_cast<size_t>(n));
  if (mode == Mode::kSpaceball) record.delivered += n;
  // Only the returned number is inflated: n bytes were copied and recorded, so the fake itself
  // stays within the caller's room.
  return script.overclaims && n == room ? room + 5 : n;
}

extern "C" int smag_write(int, const char *buf, int count) {
  const std::string bytes(buf, static_cast<size_t>(count));
  if (mode == Mode::kSpaceball) {
    record.sent_spaceball += bytes;
    // The bytes of one write are compared as a whole, so "h" and "m" sent separately would get no
    // answer.
    if (bytes == "hm") pending += script.answer_hm;
    if (bytes == "\"") pending += script.answer_quote;
  } else {
    record.sent_magellan += bytes;
  }
  return count;
}

extern "C" int smag_init_device(int) {
  ++record.inits;
  return 0;
}

extern "C" int get_version_string(int, char *buf, int sz) {
  record.version_sizes.push_back(sz);
  if (script.version_unterminated) {
    std::memset(buf, 'u', static_cast<size_t>(sz));
    return sz;
  }
  // Keeps one byte for the terminator, so sz must be at least 1; with 0 the cast would turn -1
  // into an enormous limit.
  const size_t length = std::min(script.version.size(), static_cast<size_t>(sz - 1));
  std::memcpy(buf, script.version.data(), length);
  buf[length] = '\0';
  return static_cast<int>(length);
}

// The probe's one-second pauses are counted, not waited.
extern "C" unsigned int sleep(unsigned int seconds) {
  // Returning 0 means no time was left unslept.
  record.slept += seconds;
  return 0;
}
