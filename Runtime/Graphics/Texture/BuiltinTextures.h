// The textures every scene can use: plain colours, a normal-map neutral, ramps,
// a light falloff and attenuation table, a random-rotation table and the default
// texture of each dimension, made once at graphics start-up and wired into the
// device's builtin texture slots.
#pragma once

#include <string>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;

// Once per process; later calls return at once. Needs the device.
void InitializeBuiltinTextures();
// The stored builtins, null once an object is gone (or before initialisation).
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
// The builtin resource file's "Attenuation" once the resource table is filled,
// else the texture made at start-up.
Texture2D* GetAttenuationTexture();
// The attenuation texture's curve over squared normalized distance: 1 / (1 + 25 t),
// falling linearly to 0 between 0.64 and 1.
float LightAttenuateNormalized(float t);
Texture2D* GetFalloffTexture();
// The texture for a property without one, by dimension code; 0 for none.
TextureID GetDefaultTextureID(int dimension);
TextureID GetBlackTextureID();

// The textures the builtin resource file carries, made into the texture given
// (readable, clamped): "attenuation", the curve above over 1024 one-byte texels,
// and "spotcookie", a soft disc (1 - d^2 over the distance d from the centre in
// half widths) of 64 x 64 one-byte texels, the default cookie of spot lights.
// False for another kind.
bool FillGeneratedBuiltinTexture(Texture2D& texture, const std::string& kind);
