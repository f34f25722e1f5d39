/* motionrec.h -- a pool of event records for input from serial motion devices.
 *
 * Records come from alloc_event and go back with free_event. Returned
 * records wait on a last-in, first-out free list for reuse while at most
 * EVPOOL_KEEP_MAX records exist; a record returned while more exist is
 * released to the system. The pool never releases the records on its free
 * list.
 *
 * The free list and evpool_size are unprotected process state: call
 * everything from one thread, or serialise the calls.
 */
#ifndef PAIRREG_MOTIONREC_H
#define PAIRREG_MOTIONREC_H

#include <sys/time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most records the pool keeps in existence once they are returned. */
#define EVPOOL_KEEP_MAX 512

/* One input event; its codes, indices and values belong to whoever fills it. */
struct dev_input {
  int type;
  struct timeval tm;
  int idx;
  int val;
};

/* The pooled unit. `next` links the free list while the record is pooled
 * and is the holder's to use otherwise. */
struct motionrec {
  struct dev_input data;
  struct motionrec *next;
};

/* The number of records that exist through the pool, in use and waiting
 * alike; 0 at program start. Read it, never write it. */
extern int evpool_size;

/* Returns a record for the caller's use: the most recently returned one
 * when the free list is not empty (the count does not change, and the
 * record holds what its last user left in it), otherwise a new,
 * uninitialised record (the count rises by 1). Returns NULL when memory
 * is exhausted. The caller owns the record until it passes it to
 * free_event. */
struct motionrec *alloc_event(void);

/* Takes back a record from alloc_event: releases it to the system (the
 * count falls by 1) when more than EVPOOL_KEEP_MAX records exist,
 * otherwise puts it at the head of the free list. The caller must not use
 * it afterwards. A NULL record is ignored. */
void free_event(struct motionrec *ev);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_MOTIONREC_H */
