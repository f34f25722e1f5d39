// module.cpp -- pairreg._core, the compiled half of the pairreg package.
#include "bindings.h"

NB_MODULE(_core, m) {
  m.doc() = "pairreg's libraries for the pairreg package; use pairreg, not this module.";
  BindAlign(m);
  BindMaps(m);
  BindImages(m);
  BindDemo(m);
  BindStack(m);
  BindUnits(m);
}
