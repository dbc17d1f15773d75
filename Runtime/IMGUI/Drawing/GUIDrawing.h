// What the immediate-mode GUI draws with: the clip texture and its matrix, the
// blit, clip and clip-text materials, and clipped texture quads.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"

class Material;
class Texture;
class Texture2D;
struct GUIClipEntry;

// Writes one pixel's bytes at the address, the pixel (x, y) of width x height.
using GUITexturePixelFunction = void (*)(Texture2D* texture, uint8_t* pixel, int x, int y, int width, int height);

// A hidden texture filled pixel by pixel, rows from y = 0, then uploaded.
Texture2D* BuildTextureFromCallback(int width, int height, int format, GUITexturePixelFunction pixelFunction, bool mipmaps);

// The 16 x 16 alpha mask clipping all GUI drawing (opaque but for a one-pixel
// border), made once and bound as the global "_GUIClipTexture".
void InitializeGUIClipTexture();
Texture2D* GetGUIClipTexture();
// Destroys the clip texture and the materials (made again on next use).
void CleanupGUIDrawing();

Material* GetGUIBlitMaterial();
Material* GetGUIClipMaterial();
Material* GetGUIClipTextMaterial();

// GUIClipTextureMatrix of the rectangle becomes the device's
// "_GUIClipTextureMatrix".
void SetGUIClipRect(const Rectf& clipRect);

// The texture with unstretched borders (whole pixels), tinted, through the clip material.
void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBAf& tint, int left, int right, int top, int bottom);

// The repaint's projection from the clip area's coordinates onto the render
// target (y down, through the GUI matrix) and its clip rectangle.
void LoadGUIRepaintTransform(const GUIClipEntry& top, const Matrix4x4f& guiMatrix, const Rectf& visibleRect);
