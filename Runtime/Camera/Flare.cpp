// Lens flares: the flare asset and how it draws, the lens-flare and
// flare-layer components, and the flare manager's visibility, fading and
// drawing for one camera.
#include "Runtime/Camera/Flare.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const uint32_t kHideInDumpMetaFlag = 0x800;
// Must list the same channels as FlareVertex, since Render writes that struct straight into the
// buffer allocated with this mask.
const uint32_t kFlareChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

FlareManager* s_FlareManager = nullptr;

// Wraps a plain mask so that it is serialized under the type name BitField instead of as a bare
// integer.
struct StoredBitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
};

struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(FlareVertex) == 24, "position, colour, uv0");

Transform* TransformOf(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
}

// The world direction of the transform's forward axis.
Vector3f ForwardOf(Transform& transform) { return transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)); }

// A layer outside 0..31 gives 0, which FlareManager::Update treats as a flare to skip; the range
// test also keeps the shift defined.
uint32_t LayerBitOf(const Component& component)
{
    const int layer = int(component.GetGameObject().GetLayer());
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

// Each channel clamped to 0..1, times 255, truncated.
uint8_t TruncatedByte(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); }
}

// ---- Flare ----

template<class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kHideInDumpMetaFlag);
    transfer.Transfer(m_Position, "m_Position", kHideInDumpMetaFlag);
    transfer.Transfer(m_Size, "m_Size", kHideInDumpMetaFlag);
    transfer.Transfer(m_Color, "m_Color", kHideInDumpMetaFlag);
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    // A new flare starts with one default element, the same state Reset gives.
    m_Elements.resize(1);
}

void Flare::Reset()
{
    Super::Reset();
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
    m_TextureLayout = 0;
}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kHideInDumpMetaFlag);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kHideInDumpMetaFlag);
    transfer.Transfer(m_Elements, "m_Elements", kHideInDumpMetaFlag);
    transfer.Transfer(m_UseFog, "m_UseFog");
    if constexpr (TransferFunction::IsReading())
        m_Elements.shrink_to_fit();
}

IMPLEMENT_OBJECT_SERIALIZE(Flare)
IMPLEMENT_ENGINE_CLASS(Flare)

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // -1 marks the half-texel sizes as unknown. Render works them out on its next call, by which
    // time the texture reference can be resolved.
    m_HalfTexelX = m_HalfTexelY = -1.0f;
}

Texture* Flare::GetTexture() const { return m_FlareTexture.Resolve(); }

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
    // Another texture may have another size, so the cached half texels are dropped.
    m_HalfTexelX = m_HalfTexelY = -1.0f;
}

// Turns an image index into a cell of the flare texture, with t measured downward from the top
// edge; Render flips it into v. The half texels pull cell edges inward so that filtering does not
// pick up colour from the neighbouring image.
void Flare::GetTextureCell(uint32_t imageIndex, float& u0, float& u1, float& t0, float& t1) const
{
    const float hx = m_HalfTexelX, hy = m_HalfTexelY;
    const int i = int(imageIndex);
    // Layout 0 has one image over the upper half and four below it, two to a row. Index 4 gives j
    // = 3, column 1, row 1: u from 0.5 to 1 and t from 0.75 to 1, before the inset.
    if (m_TextureLayout == 0)
    {
        if (i == 0)
        {
            u0 = hx, u1 = 1.0f - hx, t0 = hy, t1 = 0.5f - hy;
            return;
        }
        const int j = i - 1, column = j & 1, row = j >> 1;
        u0 = 0.5f * float(column) + hx, u1 = 0.5f * float(column + 1) - hx;
        t0 = 0.5f + 0.25f * float(row) + hy, t1 = 0.5f + 0.25f * float(row + 1) - hy;
        return;
    }
    // Layout 1 has one image over the upper half, two stacked in the lower left quarter and small
    // ones, two to a row, in the lower right.
    if (m_TextureLayout == 1)
    {
        switch (i)
        {
        case 0:
            u0 = 0.0f, u1 = 1.0f - hx, t0 = 0.0f, t1 = 0.5f - hy;
            return;
        case 1:
            u0 = 0.0f, u1 = 0.5f - hx, t0 = 0.5f, t1 = 0.75f - hy;
            return;
        case 2:
            u0 = 0.0f, u1 = 0.5f - hx, t0 = 0.75f, t1 = 1.0f - hy;
            return;
        default:
        {
            // Index 6 gives j = 3, column 1, row 1: u from 0.75 to 1 and t from 0.625 to 0.75,
            // before the inset.
            const int j = i - 3, column = j & 1, row = j >> 1;
            u0 = 0.5f + 0.25f * float(column) + hx, u1 = 0.5f + 0.25f * float(column + 1) - hx;
            t0 = 0.5f + 0.125f * float(row) + hy, t1 = 0.5f + 0.125f * float(row + 1) - hy;
            return;
        }
        }
    }
    // Layouts 2 and more: n x n cells; indices past the last cell are not clamped.
    const int n = std::max(1, m_TextureLayout - 1);
    // Layout 4 makes n = 3, so index 5 falls in column 2 of row 1: u from 2/3 to 1 and t from 1/3
    // to 2/3, before the inset.
    const int column = i % n, row = i / n;
    u0 = float(column) / float(n) + hx, u1 = float(column + 1) / float(n) - hx;
    t0 = float(row) / float(n) + hy, t1 = float(row + 1) / float(n) - hy;
}

// Draws one quad per element along the line from the source through the screen centre. p is the
// source in camera space, and the caller must have set the pass and loaded matrices that take
// camera-space vertices.
void Flare::Render(const Vector3f& p, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels)
{
    // Computed once and kept until the texture changes or the asset is loaded again. A texture 256
    // wide gives 0.5 / 256; without a usable size the inset is 0, which also ends the -1 state.
    if (m_HalfTexelX == -1.0f)
    {
        const Texture* texture = GetTexture();
        const bool sized = texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0;
        m_HalfTexelX = sized ? 0.5f / float(texture->GetDataWidth()) : 0.0f;
        m_HalfTexelY = sized ? 0.5f / float(texture->GetDataHeight()) : 0.0f;
    }
    // (dx, dy) is the screen direction from the centre to the source and serves rotated elements.
    // Too close to the centre the direction is undefined, so it stays (1, 0) and the division is
    // avoided.
    const float lengthSquared = p.x * p.x + p.y * p.y;
    float dx = 1.0f, dy = 0.0f;
    if (lengthSquared > 0.00001f)
    {
        const float length = std::sqrt(lengthSquared);
        dx = p.x / length;
        dy = p.y / length;
    }
    float b = brightness;
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->CalcFogFactor(p.z);
    if (m_Elements.empty())
        return;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Four vertices per element and no index buffer: the chunk is drawn as quads, so corners must
    // be written in order around each quad.
    const int vertexCount = int(m_Elements.size()) * 4;
    if (!vbo.GetChunk(kFlareChannels, vertexCount, 0, kDrawQuadsNoIndices, &vertices, &indices) || vertices == nullptr)
        return;
    FlareVertex* out = static_cast<FlareVertex*>(vertices);
    for (const FlareElement& element : m_Elements)
    {
        float u0, u1, t0, t1;
        GetTextureCell(element.m_ImageIndex, u0, u1, t0, t1);
        const float vTop = 1.0f - t0, vBottom = 1.0f - t1;
        // Camera space looks down -z: p.z and s are negative in front, which
        // with this corner order shows the image upright.
        const float s = element.m_Size * p.z * (element.m_Zoom ? 0.01f * b : 0.01f);
        float a = s, bb = s;
        // Unrotated, a and bb both equal s, and the corners form an upright square. Rotated, they
        // lie 1.4 * s from the centre, close to the square root of 2 of the upright case, so the
        // size hardly changes while one diagonal points along (dx, dy).
        if (element.m_Rotate)
        {
            a = 1.4f * s * dy;
            bb = 1.4f * s * dx;
        }
        // Position 0 sits on the source, 1 on the screen centre and larger values on the far side:
        // with p.x = 4, a position of 1.5 gives x = -2. Depth stays at p.z for every element.
        const float along = 1.0f - element.m_Position;
        const Vector3f c(along * p.x, along * p.y, p.z);
        ColorRGBAf tint = element.m_Color;
        if (element.m_UseLightColor)
        {
            tint = ColorRGBAf(tint.r * color.r, tint.g * color.g, tint.b * color.b, tint.a * color.a);
            if (element.m_Fade)
                tint = ColorRGBAf(tint.r * b, tint.g * b, tint.b * b, tint.a * b);
        }
        else
            tint = ColorRGBAf(tint.r * b, tint.g * b, tint.b * b, tint.a * b);
        const ColorRGBA32 bytes(TruncatedByte(tint.r), TruncatedByte(tint.g), TruncatedByte(tint.b), TruncatedByte(tint.a));
        const float corners[4][4] = {{c.x - bb, c.y - a, u1, vTop},
                                     {c.x + a, c.y - bb, u0, vTop},
                                     {c.x + bb, c.y + a, u0, vBottom},
                                     {c.x - a, c.y + bb, u1, vBottom}};
        for (const float* corner : corners)
        {
            out->position = Vector3f(corner[0], corner[1], c.z);
            out->color = bytes;
            out->uv[0] = corner[2];
            out->uv[1] = corner[3];
            ++out;
        }
    }
    // The chunk is handed back with the number of vertices written before it can be drawn.
    vbo.ReleaseChunk(vertexCount, 0);
    vbo.DrawChunk(channels);
}

// ---- LensFlare ----

LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Color(1.0f, 1.0f, 1.0f, 0.0f)
{
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // 6 sets bits 1 and 2: flares on those layers are skipped, and objects on them do not block a
    // flare.
    m_IgnoreLayers = 6;
    m_Directional = false;
}

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kHideInDumpMetaFlag);
    transfer.Transfer(m_Color, "m_Color", kHideInDumpMetaFlag);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    // The wrapper starts from the current mask and is copied back afterwards, so the same code
    // serves reading and writing.
    StoredBitField ignore{m_IgnoreLayers};
    transfer.Transfer(ignore, "m_IgnoreLayers");
    m_IgnoreLayers = ignore.m_Bits;
    transfer.Transfer(m_Directional, "m_Directional");
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)
IMPLEMENT_ENGINE_CLASS(LensFlare)

void LensFlare::InitializeClass()
{
    RegisterMessageCallback(
        kClassLensFlare, kOnTransformChanged,
        [](void* receiver, int, MessageArgs&) {
            // A handle of -1 means the flare is not registered, so there is no entry to bring up
            // to date.
            LensFlare& flare = *static_cast<LensFlare*>(static_cast<Object*>(receiver));
            if (flare.m_Handle != -1)
                flare.Refresh();
        },
        kMessageParamInt);
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Covers changes to a flare that is already registered. One that is not gets its values from
    // AddToManager.
    if ((mode & kDidLoadFromDisk) == 0 && m_Handle != -1)
        Refresh();
}

void LensFlare::AddToManager()
{
    m_Handle = FlareManager::Get().AddFlare();
    // Needs the handle from the line above: a reused entry still holds the previous owner's values
    // until this overwrites them.
    Refresh();
}

void LensFlare::RemoveFromManager()
{
    // Asks for an existing manager only, so that removing a flare during shutdown does not create
    // a new one.
    if (FlareManager* manager = FlareManager::GetIfExists())
        manager->DeleteFlare(m_Handle);
    m_Handle = -1;
}

// Copies everything the manager needs into its entry, so the manager never reads the component
// itself. Any change to a field or to the transform must therefore come through here to be seen.
void LensFlare::Refresh()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    // A directional flare stores its forward axis, the direction the light travels, in place of a
    // position.
    const Vector3f position = m_Directional ? ForwardOf(*transform) : transform->GetPosition();
    FlareManager::Get().UpdateFlare(m_Handle, m_Flare.GetInstanceID(), position, m_Directional, m_Brightness, m_Color,
                                    m_FadeSpeed, LayerBitOf(*this), m_IgnoreLayers);
}

// Generates setters that store the value and pass it on at once if the flare is registered.
#define LENS_FLARE_SETTER(Name, Type, field) \
    void LensFlare::Set##Name(Type value)    \
    {                                        \
        field = value;                       \
        if (m_Handle != -1)                  \
            Refresh();                       \
    }

LENS_FLARE_SETTER(Flare, Flare*, m_Flare)
LENS_FLARE_SETTER(Color, const ColorRGBAf&, m_Color)
LENS_FLARE_SETTER(Brightness, float, m_Brightness)
LENS_FLARE_SETTER(FadeSpeed, float, m_FadeSpeed)
LENS_FLARE_SETTER(IgnoreLayers, uint32_t, m_IgnoreLayers)
LENS_FLARE_SETTER(Directional, bool, m_Directional)

// ---- FlareLayer ----

template<class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
IMPLEMENT_ENGINE_CLASS(FlareLayer)

void FlareLayer::AddToManager()
{
    GameObject* gameObject = GetGameObjectPtr();
    // The layer registers the camera on its own game object; without one it has no effect.
    Component* camera = gameObject != nullptr ? gameObject->QueryComponentImplementation(kClassCamera) : nullptr;
    if (camera != nullptr)
        FlareManager::Get().AddCamera(*static_cast<Camera*>(camera));
}

void FlareLayer::RemoveFromManager()
{
    GameObject* gameObject = GetGameObjectPtr();
    Component* camera = gameObject != nullptr ? gameObject->QueryComponentImplementation(kClassCamera) : nullptr;
    // Without a camera there is nothing registered to remove, and a manager that is already gone
    // is not created again.
    if (camera != nullptr)
        if (FlareManager* manager = FlareManager::GetIfExists())
            manager->RemoveCamera(camera->GetInstanceID());
}

// ---- FlareManager ----

FlareManager& FlareManager::Get()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = new FlareManager();
    // Runs on every call, so a material destroyed in the meantime is made again; while it still
    // exists this only resolves it.
    s_FlareManager->FindMaterial();
    return *s_FlareManager;
}

FlareManager* FlareManager::GetIfExists() { return s_FlareManager; }

void FlareManager::Destroy()
{
    delete s_FlareManager;
    s_FlareManager = nullptr;
}

void FlareManager::FindMaterial() { GetHiddenMaterial(m_Material, "Hidden/Internal-Flare", "Internal-Flare.shader"); }

Material* FlareManager::GetMaterial() const { return PPtr<Material>(m_Material).Resolve(); }

// Hands out the first free entry, or appends one. The handle is the index into m_Entries, and each
// camera's fade list has to keep the same length, because Update and RenderFlares use one index
// for both.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].used)
            continue;
        m_Entries[i].used = true;
        // A reused entry must not inherit the old flare's visibility; starting at 0 lets the new
        // one fade in.
        for (auto& [camera, fades] : m_CameraFades)
            fades[i] = 0.0f;
        return int(i);
    }
    Entry entry;
    entry.position = Vector3f(0.0f, 0.0f, 0.0f);
    m_Entries.push_back(entry);
    for (auto& [camera, fades] : m_CameraFades)
        fades.push_back(0.0f);
    return int(m_Entries.size() - 1);
}

void FlareManager::UpdateFlare(int handle, InstanceID flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, uint32_t layerBit, uint32_t ignoreMask)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return;
    Entry& entry = m_Entries[size_t(handle)];
    entry.flare = flare;
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.fadeSpeed = fadeSpeed;
    entry.layerBit = layerBit;
    entry.ignoreMask = ignoreMask;
}

// Only marks the entry as free. Erasing it would shift later entries and break the handles other
// flares hold.
void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Entries.size())
        m_Entries[size_t(handle)].used = false;
}

// Sizes the list to the present entries, all invisible; adding a camera that is already known
// restarts its fades.
void FlareManager::AddCamera(Camera& camera) { m_CameraFades[camera.GetInstanceID()].assign(m_Entries.size(), 0.0f); }

void FlareManager::RemoveCamera(InstanceID camera) { m_CameraFades.erase(camera); }

const std::vector<float>* FlareManager::GetFades(InstanceID camera) const
{
    auto it = m_CameraFades.find(camera);
    return it != m_CameraFades.end() ? &it->second : nullptr;
}

// Moves each flare's fade for this camera towards 1 if its source is in view and unblocked, else
// towards 0. Cameras that were not added are ignored.
void FlareManager::Update(Camera& camera, float deltaTime)
{
    auto found = m_CameraFades.find(camera.GetInstanceID());
    if (found == m_CameraFades.end() || m_Entries.empty())
        return;
    std::vector<float>& fades = found->second;
    const float far = camera.GetFar();
    const Vector3f cameraPosition = camera.GetPosition();
    IRaycast* raycast = GetRaycastInterface();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        // Skips free entries and flares whose own layer is in their ignore mask or is not valid.
        if (!entry.used || (entry.layerBit & ~entry.ignoreMask) == 0)
            continue;
        const float fadeIn = entry.fadeSpeed * deltaTime;
        // Flares vanish at half the speed they appear: a fade speed of 3 over 0.1 seconds adds 0.3
        // or takes away 0.15.
        const float fadeOut = fadeIn * 0.5f;
        Ray ray;
        ray.m_Origin = cameraPosition;
        float length = 10000.0f;
        // A point behind the camera projects into the viewport mirrored: the
        // source must also lie in front of the camera to count as in view.
        bool inView;
        if (entry.directional)
        {
            // The light travels along entry.position, so the source lies the opposite way. This
            // point is behind the camera exactly when the source is in front, and it projects to
            // the same x and y, hence the test for negative z.
            const Vector3f viewport = camera.WorldToViewportPoint(cameraPosition + entry.position);
            inView = viewport.z < 0.0f && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f;
            // The ray runs against the light, towards the source, over the fixed length set above.
            ray.m_Direction = -entry.position;
        }
        else
        {
            const Vector3f viewport = camera.WorldToViewportPoint(entry.position);
            inView = viewport.z > 0.0f && viewport.z < far && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f &&
                     viewport.y < 1.0f;
            const Vector3f toSource = entry.position - cameraPosition;
            length = Magnitude(toSource);
            // A source exactly at the camera has no direction; a fixed one avoids dividing by
            // zero.
            ray.m_Direction = length > 0.0f ? toSource / length : Vector3f(0.0f, 0.0f, 1.0f);
        }
        float target = 0.0f;
        if (inView)
        {
            RaycastServiceHit hit;
            // A hit on a layer outside the ignore mask hides the flare. Without a raycast service
            // nothing can block it.
            target = raycast != nullptr && raycast->RaycastSingle(ray, length, ~entry.ignoreMask, hit) ? 0.0f : 1.0f;
        }
        float& fade = fades[i];
        // The clamps stop a long frame from overshooting; a fade already at its target is left
        // alone.
        if (target > fade)
            fade = std::min(fade + fadeIn, 1.0f);
        else if (target < fade)
            fade = std::max(fade - fadeOut, 0.0f);
    }
}

// Updates the fades of the current camera, then draws each visible flare with the hidden flare
// material. It returns before touching the device if the material, its shader, the camera or the
// camera's fade list is missing.
void FlareManager::RenderFlares()
{
    Material* material = GetMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (runtime == nullptr || camera == nullptr)
        return;
    // Outside play mode a step of a whole second is used, so at a fade speed of 3 a flare reaches
    // full visibility in one render. In play mode without a time hook the step is 0 and fades
    // stand still.
    float deltaTime = 1.0f;
    if (IsWorldPlaying())
    {
        const RenderingTimeHooks& time = RenderingTimeHooksSlot().Table();
        deltaTime = time.getDeltaTime != nullptr ? time.getDeltaTime() : 0.0f;
    }
    Update(*camera, deltaTime);
    // Fetched after Update; null means that no flare layer registered this camera.
    const std::vector<float>* fades = GetFades(camera->GetInstanceID());
    if (fades == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view0 = device.GetViewMatrix();
    const Matrix4x4f world0 = device.GetWorldMatrix();
    // Vertices are given in camera space.
    Matrix4x4f identity;
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    const Matrix4x4f& toCamera = camera->GetWorldToCameraMatrix();
    const float nearPlane = camera->GetNear();
    static const int flareTexture = GetFastPropertyNameID("_FlareTexture");
    Texture* boundTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        const float fade = (*fades)[i];
        // The asset is resolved from its ID for each render, so a flare whose asset has been
        // destroyed is skipped.
        Flare* flare = entry.flare != 0 ? PPtr<Flare>(entry.flare).Resolve() : nullptr;
        if (!entry.used || fade <= 0.0f || flare == nullptr)
            continue;
        Vector3f position;
        // A directional source has no position, so it is placed opposite the light's direction at
        // twice the near distance: 0.6 units away for a near plane of 0.3.
        if (entry.directional)
            position = -(toCamera.MultiplyVector3(entry.position) * (2.0f * nearPlane));
        else
            position = toCamera.MultiplyPoint3(entry.position);
        Texture* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        // Consecutive flares with the same texture share one pass setup. The texture goes into the
        // global properties before the pass is set, so that the pass picks it up.
        if (texture != boundTexture)
        {
            Tintscript::GetGlobalPropertySheet().SetTexture(flareTexture, texture);
            channels = material->SetPassWithShader(0, shader, runtime->GetActiveSubShaderIndex());
            boundTexture = texture;
        }
        // Without channels the pass could not be set, so flares with this texture are left out.
        // The fade scales the brightness here, which in turn dims or shrinks the elements.
        if (channels != nullptr)
            flare->Render(position, entry.brightness * fade, entry.color, *channels);
    }
    // View first and world second, as setting the view can reset the world matrix; the projection
    // was not changed.
    device.SetViewMatrix(view0);
    device.SetWorldMatrix(world0);
}
