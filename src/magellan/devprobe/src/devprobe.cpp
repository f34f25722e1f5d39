// devprobe.cpp -- probes a serial motion device in Spaceball mode, then reads its Magellan version.
#include <pairreg/devprobe.h>
#include <pairreg/smag.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "make_printable.h"

namespace {

constexpr char kName[] = "devprobe";
constexpr int kTextMax = 512;  // the most bytes of text taken from the device
constexpr int kWaitLimit = 1;  // in smag_wait_read's unit

// Working space for the device's text; the byte past kTextMax keeps the
// text terminated however much of it arrived.
struct ProbeText {
  char bytes[kTextMax + 1];
};

// Appends to the `bytesrd` bytes already in `text` whatever the device
// sends until it falls silent; returns the new count, the text terminated.
int collect(int fd, ProbeText &text, int bytesrd) {
  for (;;) {
    const int room = kTextMax - bytesrd;
    const int got = smag_wait_read(fd, text.bytes + bytesrd, room, kWaitLimit);
    if (got <= 0) break;
    // The primitive never delivers more than the room; a larger claim is
    // held to it, so the count stays inside the buffer. Either way the
    // buffer is full, and a read with no room could only return 0.
    if (got >= room) {
      bytesrd = kTextMax;
      break;
    }
    bytesrd += got;
  }
  text.bytes[bytesrd] = '\0';
  return bytesrd;
}

// Copies `text` into `buf` as strncpy does with limit `sz`; a size of 0 or
// less copies nothing.
void copy_out(char *buf, int sz, const char *text) {
  if (sz > 0) std::strncpy(buf, text, static_cast<size_t>(sz));
}

// Closes the port and reports a text that did not fit the caller's buffer.
int overrun(int fd) {
  close(fd);
  std::fprintf(stderr, "%s: buffer overrun\n", kName);
  return -1;
}

// Listens in Spaceball mode and, if the device speaks, asks it two
// requests; copies the text into `buf`. Returns 0 (the port closed) when
// the Magellan-mode probe may follow, -1 after reporting a failure.
int probe_spaceball(const char *fname, char *buf, int sz) {
  const int fd = smag_open_device(fname);
  if (fd == -1) {
    std::fprintf(stderr, "%s: couldn't open device file: %s\n", kName, fname);
    return -1;
  }
  if (smag_set_port_spaceball(fd) == -1) {
    close(fd);
    std::fprintf(stderr, "%s: couldn't setup port\n", kName);
    return -1;
  }
  sleep(1);
  ProbeText text;
  int bytesrd = collect(fd, text, 0);
  if (bytesrd > 0) {
    smag_write(fd, "hm", 2);
    bytesrd = collect(fd, text, bytesrd);
    smag_write(fd, "\"", 1);
    bytesrd = collect(fd, text, bytesrd);
    make_printable(text.bytes, bytesrd);
    copy_out(buf, sz, text.bytes);
    if (bytesrd >= sz) return overrun(fd);
  }
  close(fd);
  return 0;
}

// Reopens the device in Magellan mode and copies its version text into
// `buf`. Returns 0, or -1 when the port cannot be reopened (silently) or
// the text does not fit `buf` with its terminator (reported).
int probe_magellan(const char *fname, char *buf, int sz) {
  const int fd = smag_open_device(fname);
  if (fd == -1) return -1;
  if (smag_set_port_magellan(fd) == -1) {
    close(fd);
    return -1;
  }
  sleep(1);
  smag_init_device(fd);
  ProbeText text;
  // A query that fails without writing leaves an empty text, not garbage.
  text.bytes[0] = '\0';
  get_version_string(fd, text.bytes, kTextMax);
  text.bytes[kTextMax] = '\0';
  const int length = static_cast<int>(std::strlen(text.bytes));
  make_printable(text.bytes, length);
  copy_out(buf, sz, text.bytes);
  if (length >= sz) return overrun(fd);
  close(fd);
  return 0;
}

}  // namespace

extern "C" int devprobe(const char *fname, char *buf, int sz) {
  if (probe_spaceball(fname, buf, sz) == -1) return -1;
  return probe_magellan(fname, buf, sz);
}
