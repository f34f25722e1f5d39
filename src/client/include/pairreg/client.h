/* client.h -- the registry of clients of the motion-device service.
 *
 * A client is either an X11 window (CLIENT_X11) or a UNIX-domain socket
 * connection (CLIENT_UNIX). The registry keeps every registered client in
 * one process-wide list, newest first, and owns the records: add_client
 * allocates a record and remove_client frees it. Callers hold plain
 * pointers to records and never free them.
 *
 * The list and the walking cursor are unprotected process state: call
 * everything from one thread, or serialise the calls.
 */
#ifndef PAIRREG_CLIENT_H
#define PAIRREG_CLIENT_H

#include <X11/X.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Client kinds, the values of a record's type. */
enum { CLIENT_X11 = 0, CLIENT_UNIX = 1 };

/* One registered client; its fields are reached through the functions below. */
struct client;

/* Registers a client of kind `type` whose identifier `cdata` points at: an
 * int socket descriptor for CLIENT_UNIX, a Window for CLIENT_X11. The
 * identifier is copied. The new client has sensitivity 1.0 and device
 * index 0 and becomes the head of the list. Returns the record, or NULL
 * (and the list is unchanged) when `type` is not a known kind, `cdata` is
 * NULL or memory is exhausted. */
struct client *add_client(int type, void *cdata);

/* Unlinks `client` from the list and frees it. A pointer that is not a
 * registered record (NULL included) is ignored. The walking cursor is not
 * moved: after removing the record it stands on, call first_client before
 * the next next_client. */
void remove_client(struct client *client);

/* Field access. Each takes a registered, non-null record and reads or
 * writes that one field only. The socket is meaningful for CLIENT_UNIX
 * clients, the window for CLIENT_X11 clients. */
int get_client_type(struct client *client);
int get_client_socket(struct client *client);
Window get_client_window(struct client *client);
void set_client_sensitivity(struct client *client, float sens);
float get_client_sensitivity(struct client *client);
void set_client_device_index(struct client *client, int dev_idx);
int get_client_device_index(struct client *client);

/* Moves the process-wide cursor to the head of the list and returns it,
 * or NULL when no client is registered. */
struct client *first_client(void);

/* Moves the cursor to the record after it and returns that record; NULL
 * after the last one, and NULL (the cursor staying unset) when
 * first_client has not been called. A walk: first_client, then
 * next_client until it returns NULL. */
struct client *next_client(void);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_CLIENT_H */
