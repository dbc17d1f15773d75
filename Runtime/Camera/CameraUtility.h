// Pixel-space drawing helpers for immediate drawing (GUI elements, screen
// textures): the pixel projection and a saved set of device matrices.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Objects/Object.h"

class GfxDevice;
class Material;
class Shader;

// Orthographic projection over the rectangle (y upward), depth -1 to 100,
// loaded into the device; with setViewToIdentity the view (and with it the
// world) matrix becomes the identity. The GLES devices put pixel centres at
// half pixels already: no half-texel shift applies.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity);

// The 0..1 orthographic projection with identity view and world matrices.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, GfxDevice& device);

// A hidden shader by name, else from the builtin resources.
Shader* FindHiddenShader(const char* name, const char* resourceName);
// A material of a hidden shader, made on first use into `slot` (hide flags 13)
// and made again should something destroy it; null without the shader.
Material* GetHiddenMaterial(InstanceID& slot, const char* shaderName, const char* resourceName);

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
