/* smag.h -- serial primitives for Spaceball and Magellan motion devices.
 *
 * A thin layer over the POSIX terminal interface. Descriptors come from
 * smag_open_device and the caller closes them with close(2).
 *
 * Line settings (both modes): 9600 baud in and out, 8 data bits, no parity,
 * receiver on, modem lines ignored, no flow control, raw (no input or
 * output translation: a carriage return arrives as byte 13), no echo,
 * VMIN 0 and VTIME 0; applied with TCSAFLUSH (unread input is dropped).
 *   Spaceball mode: one stop bit.
 *   Magellan mode:  two stop bits.
 *
 * Waiting: smag_wait_read counts its wait limit in tenths of a second.
 *
 * Magellan commands, each ended by a carriage return (byte 13):
 *   "m3\r"  smag_init_device: report translation and rotation.
 *   "vQ\r"  get_version_string: ask for the version text.
 * The answer to a command is what the device sends until it has been
 * silent for SMAG_SETTLE_TENTHS tenths of a second (the version query
 * waits up to SMAG_REPLY_TENTHS for the answer to begin). At most
 * SMAG_ANSWER_MAX bytes of it are read and the rest stays unread, so a
 * device that never falls silent cannot hold the caller forever.
 *
 * Results are ints; -1 is a failure.
 */
#ifndef PAIRREG_SMAG_H
#define PAIRREG_SMAG_H

#ifdef __cplusplus
extern "C" {
#endif

/* How long a device stays silent, in tenths of a second, before its
 * answer to a command counts as complete. */
#define SMAG_SETTLE_TENTHS 1

/* How long a device may take to start answering the version query, in
 * tenths of a second. */
#define SMAG_REPLY_TENTHS 10

/* The most bytes of an answer that are read. */
#define SMAG_ANSWER_MAX 512

/* Opens the device file `fname` for reading and writing without waiting
 * and without making it the controlling terminal. Returns the descriptor,
 * or -1. */
int smag_open_device(const char *fname);

/* Sets the port of `fd` up for Spaceball mode (see above). Returns 0, or
 * -1 when `fd` is not a terminal or refuses the settings. */
int smag_set_port_spaceball(int fd);

/* Sets the port of `fd` up for Magellan mode (see above). Returns 0, or
 * -1 when `fd` is not a terminal or refuses the settings. */
int smag_set_port_magellan(int fd);

/* Waits up to `wait_tenths` tenths of a second for input on `fd`, then
 * makes one read of at most `room` bytes into `buf`. Returns the count
 * read (never more than `room`), 0 when nothing arrived within the wait or
 * `room` is 0 or less, or -1 on a read failure (a hung-up line included).
 * Nothing is appended to the bytes read. */
int smag_wait_read(int fd, char *buf, int room, int wait_tenths);

/* Sends the `count` bytes of `buf`, waiting up to a tenth of a second
 * whenever the line is full. Returns the count sent (less than `count`
 * only when the line stayed full), or -1 on a write failure. */
int smag_write(int fd, const char *buf, int count);

/* Initialises a Magellan-mode device: sends "m3\r" and drops any answer
 * that begins within the settle time. Returns 0, or -1 when the command
 * could not be sent. */
int smag_init_device(int fd);

/* Asks a Magellan-mode device for its version ("vQ\r") after dropping any
 * unread input, and stores its answer, as received, in `buf` as a
 * NUL-terminated text of at most `sz` bytes, terminator included (a longer
 * answer is cut). Returns the length of the text, or -1 when `sz` is 0 or
 * less (`buf` untouched) or the command could not be sent (`buf` then
 * holds an empty text). */
int get_version_string(int fd, char *buf, int sz);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_SMAG_H */
