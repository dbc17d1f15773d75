// Pixel-space drawing helpers for immediate drawing (GUI elements, screen
// textures): the pixel projection and a saved set of device matrices.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"

class GfxDevice;

// Orthographic projection over the rectangle (y upward), depth -1 to 100,
// loaded into the device; with setViewToIdentity the view (and with it the
// world) matrix becomes the identity. The GLES devices put pixel centres at
// half pixels already: no half-texel shift applies.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity);

// Saves the device's world, view and projection matrices; restores them when
// it goes out of scope.
class DeviceMatricesState
{
public:
    DeviceMatricesState();
    ~DeviceMatricesState();
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

private:
    Matrix4x4f m_World, m_View, m_Projection;
};
