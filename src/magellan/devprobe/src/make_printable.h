// make_printable.h -- turns a device's carriage returns into line feeds.
#ifndef PAIRREG_DEVPROBE_MAKE_PRINTABLE_H
#define PAIRREG_DEVPROBE_MAKE_PRINTABLE_H

// Replaces every carriage return among the first `length` bytes of `text`
// with a line feed, in place; no other byte changes.
inline void make_printable(char *text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\r') text[i] = '\n';
  }
}

#endif  // PAIRREG_DEVPROBE_MAKE_PRINTABLE_H
