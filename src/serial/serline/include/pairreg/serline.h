/* serline.h -- access to the serial line of a Spaceball-type motion device.
 *
 * sball_comm_open opens the port raw and non-blocking at 9600 baud, 8 data
 * bits, no parity, one stop bit:
 *   open flags  O_RDWR | O_NOCTTY | O_NONBLOCK (the port never becomes the
 *               controlling terminal; nothing ever waits)
 *   c_iflag     IGNBRK | IGNPAR  (breaks and bad bytes dropped, no translation)
 *   c_oflag     0                (no output processing)
 *   c_cflag     CS8 | CREAD | HUPCL | CLOCAL, speed B9600 in and out
 *   c_lflag     0                (non-canonical, no echo, no signals)
 *   c_cc        VEOL 13, VERASE 0, VKILL 0, VMIN 0, VTIME 0 (a read returns
 *               at once with whatever is waiting); other entries as read
 *   applied with tcsetattr(TCSAFLUSH): queued output is sent first, unread
 *   input is discarded.
 * Failures to read or apply these settings are not reported.
 *
 * A handle is used from one thread at a time; different handles are
 * independent. Results are ints: a count, 0 on success, -1 on failure.
 */
#ifndef PAIRREG_SERLINE_H
#define PAIRREG_SERLINE_H

#ifdef __cplusplus
extern "C" {
#endif

/* An open port; NULL stands for no open port. */
typedef struct commstruct *SBallCommHandle;

/* Opens the port device `commname` with the settings above and stores a
 * new handle in *commhandleptr, which the caller releases with
 * sball_comm_close. Returns 0, or -1 (with *commhandleptr NULL and no
 * message) when memory is exhausted or the port cannot be opened.
 * `commhandleptr` must not be NULL. */
int sball_comm_open(const char *commname, SBallCommHandle *commhandleptr);

/* Writes the bytes of the NUL-terminated `buf`, without the terminator, in
 * one write call. Returns what write returned (a partial count, or -1 when
 * the port would block; nothing is retried), or -1 for a NULL handle. */
int sball_comm_write(SBallCommHandle commhandle, const char *buf);

/* Makes one read of at most `sz` bytes into `buf`; appends nothing.
 * Returns what read returned: a count, 0 or -1 (errno EAGAIN) at once when
 * nothing is waiting. Returns -1 without touching `buf` for a NULL handle
 * or a negative `sz`. */
int sball_comm_read(SBallCommHandle commhandle, char *buf, int sz);

/* Closes the port of *commhandleptr, frees the handle, sets *commhandleptr
 * to NULL and returns 0. Returns -1 when *commhandleptr (or
 * commhandleptr) is NULL, so a second close is harmless. */
int sball_comm_close(SBallCommHandle *commhandleptr);

/* Returns the file descriptor of an open handle, or -1 for NULL. */
int sball_comm_fd(SBallCommHandle commhandle);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_SERLINE_H */
