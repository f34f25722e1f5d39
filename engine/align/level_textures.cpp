// level_textures.cpp -- the engine's three textures and their level settings.
#include "level_textures.h"

namespace pairreg {

devrt::Texture mapTex("mapTex");
devrt::Texture imgTex("imgTex");
devrt::Texture refTex("refTex");

namespace {

void Set(devrt::Texture *texture, devrt::FilterMode filter) {
  texture->normalized = 0;
  texture->filterMode = filter;
  texture->addressMode[0] = devrt::kAddressClamp;
  texture->addressMode[1] = devrt::kAddressClamp;
}

}  // namespace

void SetLevelTextureSettings() {
  Set(&mapTex, devrt::kFilterLinear);
  Set(&imgTex, devrt::kFilterPoint);
  Set(&refTex, devrt::kFilterLinear);
}

}  // namespace pairreg
