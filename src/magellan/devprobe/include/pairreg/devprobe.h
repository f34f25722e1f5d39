/* devprobe.h -- identifies the six-degree-of-freedom device on a serial device file.
 *
 * The probe calls the serial primitives of smag.h (smag_open_device,
 * smag_set_port_spaceball, smag_set_port_magellan, smag_wait_read,
 * smag_write, smag_init_device, get_version_string) without linking them:
 * link pairreg::smag, or other definitions of the same functions, into the
 * program beside devprobe.
 */
#ifndef PAIRREG_DEVPROBE_H
#define PAIRREG_DEVPROBE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Probes the device on `fname` and leaves its identification in `buf`, of
 * `sz` bytes. Blocks the caller for at least one second, two when the
 * Magellan-mode probe runs.
 *
 * First, in Spaceball mode, it listens for one second and collects what
 * the device says; if it said anything it is sent "hm" and then '"', and
 * the answers are collected too (at most 512 bytes in all). That text, its
 * carriage returns turned into line feeds, is copied into `buf` as strncpy
 * does. Then the device is reopened in Magellan mode, initialised, and its
 * version text, carriage returns again turned into line feeds, replaces it.
 *
 * Returns 0 with the version text NUL-terminated in `buf` (an empty text
 * included). Returns -1 when:
 *   - the device file cannot be opened: "devprobe: couldn't open device
 *     file: <fname>" on standard error;
 *   - the Spaceball-mode port set-up fails: "devprobe: couldn't setup port";
 *   - the Spaceball-mode text or the version text does not fit `buf` with
 *     its terminator (`sz` bytes or more): "devprobe: buffer overrun", and
 *     `buf` holds the first `sz` bytes of that text, unterminated;
 *   - the Magellan-mode reopening or port set-up fails: no message, and
 *     `buf` keeps the Spaceball-mode text, if any.
 * Every descriptor it opens is closed before it returns. Keeps no state.
 */
int devprobe(const char *fname, char *buf, int sz);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_DEVPROBE_H */
