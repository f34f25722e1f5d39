// client_record.h -- the registry's client record, private to the client library.
#ifndef PAIRREG_CLIENT_RECORD_H
#define PAIRREG_CLIENT_RECORD_H

#include <pairreg/client.h>

// Only the identifier that matches `type` is ever given a value.
struct client {
  int type;
  int sock;
  Window win;
  float sens;
  int dev_idx;
  struct client *next;
};

#endif  // PAIRREG_CLIENT_RECORD_H
