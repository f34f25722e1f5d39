// event_pool.cpp -- hands out motion event records from a capped free list.
#include <pairreg/motionrec.h>

#include <cstdlib>

extern "C" {
int evpool_size = 0;
}

namespace {
struct motionrec *ev_free_list = nullptr;  // most recently returned first
}  // namespace

extern "C" struct motionrec *alloc_event(void) {
  if (ev_free_list != nullptr) {
    struct motionrec *reused = ev_free_list;
    ev_free_list = reused->next;
    return reused;
  }
  struct motionrec *fresh = static_cast<struct motionrec *>(std::malloc(sizeof(struct motionrec)));
  if (fresh == nullptr) return nullptr;
  ++evpool_size;
  return fresh;
}

extern "C" void free_event(struct motionrec *ev) {
  if (ev == nullptr) return;
  if (evpool_size > EVPOOL_KEEP_MAX) {
    std::free(ev);
    --evpool_size;
    return;
  }
  ev->next = ev_free_list;
  ev_free_list = ev;
}
