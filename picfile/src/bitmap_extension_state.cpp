// bitmap_extension_state.cpp -- the remembered bitmap extension index of the last successful basename search.
#include <pairreg/picfile.h>

int bitmapExtension = 0;
