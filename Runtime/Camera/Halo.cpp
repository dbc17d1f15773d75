// Halos: the component and its stored form, the level's halo entries and the
// one strip that draws them for a camera.
#include "Runtime/Camera/Halo.h"

#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const uint32_t kHideInDumpMetaFlag = 0x800;
// These channels have to match the fields of HaloVertex, because the vertices are written straight
// into the chunk through a cast pointer.
const uint32_t kHaloChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

InstanceID gHaloMaterial = 0;

// A 32-bit colour as halos store it: one "rgba" word in a "ColorRGBA" node of version 2.
struct StoredColor32
{
    uint32_t rgba = 0;

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba", 1);
    }
};

struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float uv[2];
};
// 12 bytes of position, 4 of colour and 8 of texture coordinates. Padding would shift every vertex
// after the first.
static_assert(sizeof(HaloVertex) == 24, "position, colour, uv0");

// Null when the component has no game object or the object has no transform; Refresh then leaves
// the entry as it is.
Transform* TransformOf(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
}
}

// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined. Layer 5 gives 32; a result of 0 matches no culling mask, so such a halo is not
// drawn.
uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

HaloManager* GetHaloManagerPtr() { return static_cast<HaloManager*>(GetManagerFromContext(kHaloManager)); }

Material* GetHaloMaterial() { return GetHiddenMaterial(gHaloMaterial, "Hidden/Internal-Halo", "Internal-Halo.shader"); }

// ---- Halo ----

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Color(128, 128, 128, 255)
{
}

// The values equal those of a new halo. A registered entry keeps its old colour and size until the
// next Refresh.
void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // One routine serves both reading and writing: the packed colour goes into a temporary,
    // through the transfer, and back. When writing, the last step puts the same value back.
    StoredColor32 color{m_Color.GetPacked()};
    transfer.Transfer(color, "m_Color", kHideInDumpMetaFlag);
    m_Color.SetPacked(color.rgba);
    transfer.Transfer(m_Size, "m_Size", kHideInDumpMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(Halo)
IMPLEMENT_ENGINE_CLASS(Halo)

void Halo::InitializeClass()
{
    RegisterMessageCallback(
        kClassHalo, kOnTransformChanged,
        [](void* receiver, int, MessageArgs&) {
            Halo& halo = *static_cast<Halo*>(static_cast<Object*>(receiver));
            // Handle 0 means the halo has no entry, so a moved but unregistered halo has nothing
            // to update.
            if (halo.m_Handle != 0)
                halo.Refresh();
        },
        kMessageParamInt);
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only a halo that already owns an entry is refreshed here, and not after a load from disk;
    // AddToManager does its own refresh when it makes the entry.
    if ((mode & kDidLoadFromDisk) == 0 && m_Handle != 0)
        Refresh();
    // The result is ignored: the call is for having the material ready before RenderRenderable
    // asks for it.
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    // The handle has to be stored before Refresh, which finds the entry by it.
    m_Handle = manager->AddHalo();
    Refresh();
}

void Halo::RemoveFromManager()
{
    // Handles start at 1, so removing a halo that was not added passes 0 and deletes nothing.
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->DeleteHalo(m_Handle);
    m_Handle = 0;
}

// SetColor and SetSize change just the component; their values reach the drawn entry through this
// method.
void Halo::Refresh()
{
    HaloManager* manager = GetHaloManagerPtr();
    Transform* transform = TransformOf(*this);
    if (manager == nullptr || transform == nullptr)
        return;
    manager->UpdateHalo(m_Handle, transform->GetPosition(), m_Color, m_Size, LayerBit(int(GetGameObject().GetLayer())));
}

IMPLEMENT_ENGINE_CLASS(HaloLayer)

template<class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)

// ---- HaloManager ----

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

HaloManager::~HaloManager()
{
    if (m_Registered)
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCameraRenderable(this);
}

template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloManager)
IMPLEMENT_ENGINE_CLASS(HaloManager)

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Waking again must not list the manager twice, or its halos would be drawn twice for a
    // camera.
    if (m_Registered)
        return;
    GetRenderManager().AddCameraRenderable(this, kRenderQueue);
    m_Registered = true;
}

int HaloManager::AddHalo()
{
    Entry entry;
    entry.position = Vector3f(0.0f, 0.0f, 0.0f);
    entry.color = ColorRGBA32(0, 0, 0, 255);
    // New entries go to the back and deletion keeps the order, so the last handle is the highest.
    // With 1, 2, 3 and 2 deleted, the next is 4; with 3 deleted instead, 3 is given out again, so
    // an owner must drop its handle on deletion as Halo does.
    entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(entry);
    return entry.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerBit)
{
    for (Entry& entry : m_Halos)
    {
        if (entry.handle != handle)
            continue;
        entry.position = position;
        entry.color = color;
        entry.size = size;
        entry.layerBit = layerBit;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    auto it = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const Entry& entry) { return entry.handle == handle; });
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

void HaloManager::RenderRenderable(const CullResults& cullResults)
{
    if (m_Halos.empty() || cullResults.replacementShader != nullptr)
        return;
    Material* material = GetHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (runtime == nullptr || camera == nullptr)
        return;

    // The cap applies to the list before culling, so entries past it are not considered even when
    // earlier ones are out of view.
    const int count = std::min(int(m_Halos.size()), kMaxHalos);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // The chunk is sized for the case that every halo is visible; ReleaseChunk later gets the
    // number of vertices really written.
    if (!vbo.GetChunk(kHaloChannels, count * kVerticesPerHalo, 0, kDrawTriangleStripNoIndices, &vertices, &indices) ||
        vertices == nullptr)
        return;

    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    HaloVertex* out = static_cast<HaloVertex*>(vertices);
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Entry& halo = m_Halos[size_t(i)];
        const Vector3f v = view.MultiplyPoint3(halo.position);
        const float r = halo.size;
        // Visible points have negative z, so this drops a halo whose centre is behind the camera
        // or nearer than one radius. With size 5, a centre at z = -4 is dropped and one at -6 is
        // kept.
        if (v.z > -r || (halo.layerBit & cullingMask) == 0)
            continue;
        ColorRGBA32 color = halo.color;
        if (v.z > -2.0f * r)
        {
            // Fades in from one to two radii in front of the camera.
            const int k = std::clamp(int(-255.0f * v.z / r - 255.0f + 0.5f), 0, 255);
            color = ColorRGBA32(uint8_t((color.r * (k + 1)) >> 8), uint8_t((color.g * (k + 1)) >> 8),
                                uint8_t((color.b * (k + 1)) >> 8), uint8_t((color.a * (k + 1)) >> 8));
        }
        struct Point
        {
            float x, y, z, u, v;
        };
        // The centre lies a third of a radius nearer the camera than the ring, which makes the
        // disc a shallow cone. As z is at most -r here, the centre stays in front of the camera.
        const Point c = {v.x, v.y, v.z + 0.333f * r, 0.5f, 0.5f};
        const Point ring[8] = {
            {v.x - r, v.y, v.z, 0.0f, 0.5f},     // L
            {v.x - r, v.y - r, v.z, 0.0f, 0.0f}, // BL
            {v.x, v.y - r, v.z, 0.5f, 0.0f},     // B
            {v.x + r, v.y - r, v.z, 1.0f, 0.0f}, // BR
            {v.x + r, v.y, v.z, 1.0f, 0.5f},     // R
            {v.x + r, v.y + r, v.z, 1.0f, 1.0f}, // TR
            {v.x, v.y + r, v.z, 0.5f, 1.0f},     // T
            {v.x - r, v.y + r, v.z, 0.0f, 1.0f}, // TL
        };
        // C, C, then each ring point after C, closing at L, and C twice: eight
        // triangles fanned around C, joined to the next halo by degenerate ones.
        const Point* order[kVerticesPerHalo] = {&c,       &c,       &ring[0], &c,       &ring[1], &c,       &ring[2],
                                                &c,       &ring[3], &c,       &ring[4], &c,       &ring[5], &c,
                                                &ring[6], &c,       &ring[7], &c,       &ring[0], &c,       &c};
        for (const Point* p : order)
        {
            out->position = Vector3f(p->x, p->y, p->z);
            out->color = color;
            out->uv[0] = p->u;
            out->uv[1] = p->v;
            ++out;
        }
        ++written;
    }
    vbo.ReleaseChunk(written * kVerticesPerHalo, 0);

    // Both matrices are copied because they are overwritten below and have to be put back for
    // whatever draws next.
    const Matrix4x4f view0 = device.GetViewMatrix();
    const Matrix4x4f world0 = device.GetWorldMatrix();
    // The strip is in camera space.
    Matrix4x4f identity;
    // The positions have already been through the view matrix; leaving it set would apply it
    // twice.
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, shader, runtime->GetActiveSubShaderIndex()))
        vbo.DrawChunk(*channels);
    device.SetViewMatrix(view0);
    device.SetWorldMatrix(world0);
}
