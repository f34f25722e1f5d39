// client_registry.cpp -- the process-wide client list: adding, removing and walking clients.
#include <cstdlib>

#include "client_record.h"

namespace {

// Keeps the clients in one singly linked list that owns its malloc'ed records: add_client pushes
// at the head and remove_client unlinks and frees. A walk starts with first_client and goes on
// with next_client; both share one cursor, so two walks cannot be interleaved.
struct client *client_list = nullptr;  // newest client first
struct client *client_iter = nullptr;  // the walking cursor

bool is_known_kind(int type) { return type == CLIENT_X11 || type == CLIENT_UNIX; }

}  // namespace

extern "C" struct client *add_client(int type, void *cdata) {
  if (!is_known_kind(type) || cdata == nullptr) return nullptr;
  struct client *added = static_cast<struct client *>(std::malloc(sizeof(struct client)));
  if (added == nullptr) return nullptr;
  added->type = type;
  // The type decides how cdata is read: an int for CLIENT_UNIX, a Window for CLIENT_X11. The value
  // is copied, so the caller keeps its storage.
  if (type == CLIENT_UNIX) {
    added->sock = *static_cast<const int *>(cdata);
  } else {
    added->win = *static_cast<const Window *>(cdata);
  }
  added->sens = 1.0f;
  added->dev_idx = 0;
  added->next = client_list;
  client_list = added;
  return added;
}

extern "C" void remove_client(struct client *client) {
  if (client_list == nullptr) return;
  if (client_list == client) {
    client_list = client->next;
    std::free(client);
    // The walk below reads walker->next, so an emptied list must stop here.
    if (client_list == nullptr) return;
  }
  struct client *walker = client_list;
  while (walker->next != nullptr) {
    if (walker->next == client) {
      walker->next = client->next;
      std::free(client);
    } else {
      walker = walker->next;
    }
  }
}

extern "C" struct client *first_client(void) {
  client_iter = client_list;
  return client_iter;
}

extern "C" struct client *next_client(void) {
  if (client_iter == nullptr) return nullptr;
  client_iter = client_iter->next;
  return client_iter;
}
