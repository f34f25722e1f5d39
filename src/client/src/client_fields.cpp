// client_fields.cpp -- reads and writes the single fields of a client record.
#include "client_record.h"

// Plain one-field reads and writes on a client record, with no null check, so the pointer must be
// valid; get_client_type tells whether the socket (CLIENT_UNIX) or the window (CLIENT_X11) is the
// one that holds a value.
extern "C" int get_client_type(struct client *client) { return client->type; }

extern "C" int get_client_socket(struct client *client) { return client->sock; }

extern "C" Window get_client_window(struct client *client) { return client->win; }

extern "C" void set_client_sensitivity(struct client *client, float sens) {
  client->sens = sens;
}

extern "C" float get_client_sensitivity(struct client *client) { return client->sens; }

extern "C" void set_client_device_index(struct client *client, int dev_idx) {
  client->dev_idx = dev_idx;
}

extern "C" int get_client_device_index(struct client *client) { return client->dev_idx; }
