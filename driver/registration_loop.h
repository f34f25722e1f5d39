// registration_loop.h -- the driver's endless loop over the pair list and its map callback.
#ifndef PAIRREG_DRIVER_REGISTRATION_LOOP_H
#define PAIRREG_DRIVER_REGISTRATION_LOOP_H

#include <pairreg/map_types.h>

// The map update callback handed to the aligner: it keeps nothing, so the
// refined maps are dropped.
void UpdateOutputMap(void *ptr, MapElement *m, int ml, int mw, int mh, int mox,
                     int moy);

// Registers the pairs of the pair list (at least one) in list order, over
// and over, with `ptr` the driver's GraphicsWindow. Never returns: a pair
// that cannot be read ends the process with status 1.
void *RegistrationThread(void *ptr);

#endif  // PAIRREG_DRIVER_REGISTRATION_LOOP_H
