// extension_state.cpp -- the remembered image extension index of the last successful basename search.
#include <pairreg/picfile.h>

int extension = 0;
