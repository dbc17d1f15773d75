/*
 * Sets up device matrices for flat drawing, saves and restores them, and supplies materials for
 * hidden shaders. A material request first resolves the caller's slot and goes on to the shader
 * lookup only when that yields nothing.
 */
#include "Runtime/Camera/CameraUtility.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity)
{
    Matrix4x4f projection;
    // For a rectangle at (0, 0) of 640 by 480, x = 0 lands on the left edge of the viewport and x
    // = 640 on the right one.
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    if (setViewToIdentity)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, GfxDevice& device)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    Matrix4x4f identity;
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
}

Shader* FindHiddenShader(const char* name, const char* resourceName)
{
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        if (Shader* shader = mapper->FindShader(name))
            return shader;
    return static_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, resourceName));
}

Material* GetHiddenMaterial(InstanceID& slot, const char* shaderName, const char* resourceName)
{
    // The slot holds an instance ID, not a pointer, so a destroyed material resolves to null and
    // is made again.
    if (Material* material = PPtr<Material>(slot).Resolve())
        return material;
    Shader* shader = FindHiddenShader(shaderName, resourceName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 13);
    // A failed creation leaves 0, and the next call tries again.
    slot = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

DeviceMatricesState::DeviceMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

DeviceMatricesState::~DeviceMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(m_Projection);
    device.SetViewMatrix(m_View);
    // Last, since setting the view can reset the world matrix.
    device.SetWorldMatrix(m_World);
}
