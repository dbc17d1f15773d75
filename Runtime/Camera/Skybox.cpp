// Skybox: the component's material and the sky drawn around a camera at the far
// end of the depth range.
#include "Runtime/Camera/Skybox.h"

#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

// Each row is x, y, z, u, v, and four rows make one quad. With a six-pass shader, quad n is drawn
// with pass n, so reordering the faces here would put passes on the wrong sides.
const float kSkyboxVertices[24][5] = {{-1, 1, 1, 0, 1},  {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},   // z = +1
                                      {1, 1, -1, 0, 1},  {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},   // z = -1
                                      {1, 1, 1, 0, 1},   {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},    // x = +1
                                      {-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},  // x = -1
                                      {-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},    // y = +1
                                      {-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0}}; // y = -1

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", 0x800);
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)
IMPLEMENT_ENGINE_CLASS(Skybox)

Material* Skybox::GetMaterial() const { return m_CustomSkybox.Resolve(); }

void Skybox::SetMaterial(Material* material) { m_CustomSkybox = material; }

void DrawSkybox(Material* material, const Camera& camera)
{
    // Returning here needs no restore, since no device state has been changed yet.
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    // The cube, ten far distances wide around the camera, lands at the far end of
    // the depth range through a projection whose depth row ignores distance.
    const float scale = camera.GetFar() * 10.0f;
    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    world.Scale(Vector3f(scale, scale, scale));
    const float nearPlane = camera.GetNear() * 0.01f;
    Matrix4x4f projection;
    if (!camera.GetOrthographic())
        camera.GetSkyboxProjectionMatrix(nearPlane, projection);
    // For a perspective camera, the depth at distance d becomes 0.999999 - 1.999999 * nearPlane /
    // d. With near 0.3 and far 1000, nearPlane is 0.003 and a face 10000 away gets about
    // 0.9999984, just short of 1, so it is not clipped although it lies beyond the camera's far
    // distance.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
    device.SetProjectionMatrix(projection);
    device.SetWorldMatrix(world);

    Shader* shader = material->GetShader();
    // A material without a shader, or a shader without its runtime form, leaves the pass count at
    // zero: both drawing branches are skipped and only the restore runs.
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int passCount = runtime != nullptr ? runtime->GetActiveSubShader().GetPassCount() : 0;
    const int subShader = runtime != nullptr ? runtime->GetActiveSubShaderIndex() : 0;
    if (passCount == 6)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            // A failed chunk costs just this face; the loop goes on and the matrices are still
            // restored below.
            if (!vbo.GetChunk(channels, 4, 0, kDrawQuadsNoIndices, &vertices, &indices))
                continue;
            // Copies four vertices of five floats, position then texture coordinate, to match the
            // channel mask. Face 2 starts at row 8, the x = +1 side.
            std::memcpy(vertices, kSkyboxVertices[face * 4], sizeof(float) * 5 * 4);
            vbo.ReleaseChunk(4, 0);
            const ChannelAssigns* assigns = material->SetPassWithShader(face, shader, subShader);
            if (assigns != nullptr)
                vbo.DrawChunk(*assigns);
        }
    }
    else if (passCount > 0)
    {
        // Here every pass draws the whole cube. The corner position doubles as a three-component
        // texture coordinate, a direction from the cube's centre that suits a cube map lookup; the
        // table's u and v are not read.
        for (int pass = 0; pass < passCount; ++pass)
        {
            material->SetPassWithShader(pass, shader, subShader);
            device.ImmediateBegin(kPrimitiveQuads);
            for (const float* v : kSkyboxVertices)
            {
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
            device.ImmediateEnd();
        }
    }

    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}
