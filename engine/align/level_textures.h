// level_textures.h -- the engine's three program-wide textures and the settings each level binds them with.
#ifndef PAIRREG_ENGINE_LEVEL_TEXTURES_H
#define PAIRREG_ENGINE_LEVEL_TEXTURES_H

#include "devrt.h"

namespace pairreg {

// The trial map (two floats a texel, linear), the moving image (point) and
// the reference (linear); all unnormalised and clamped. They live for the
// process and keep the settings they were last bound with.
extern devrt::Texture mapTex;
extern devrt::Texture imgTex;
extern devrt::Texture refTex;

// Writes the level's settings into the three records.
void SetLevelTextureSettings();

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_LEVEL_TEXTURES_H
