// The blur of a directional light's screen-space shadows: an eight-tap disc
// filter through one of two hidden shaders, plain or with per-pixel rotation.
#pragma once

class RenderTexture;

// A new temporary texture with the source's shadows blurred; the source goes
// back to the pool. Without either blur shader the source comes back unblurred
// (and the first such call logs an error).
RenderTexture* BlurScreenShadowMap(RenderTexture* source, float farPlane, float softness, float softnessFade);

// The factor on the blur offsets for a viewport: (width / 640) x (height / 480)
// kept within 1..2.
float GetShadowBlurScreenScale(int viewportWidth, int viewportHeight);
