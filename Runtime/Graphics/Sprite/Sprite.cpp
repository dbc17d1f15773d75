// Sprite: construction and initialisation, UVs derived at load, the queries
// on its rectangle and render data, its serialized form and its clean-up.
#include "Runtime/Graphics/Sprite/Sprite.h"

#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Sprite/Polygon2D.h"
#include "Runtime/Graphics/Sprite/SpriteMesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Stays -1 until SetMainTexPropertyID stores an ID.
int s_MainTexPropertyID = -1;

// v & (v - 1) clears the lowest set bit, so only a single-bit value gives 0: 8 & 7 is 0, but 12 &
// 11 is 8. The v > 0 test keeps 0 out.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

template<class TransferFunction>
void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferFlowMapping(transfer, pos, "pos");
}

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the field order of the serialized data, so moving one changes
    // the layout. uvsDirty is not transferred: a newly loaded sprite keeps its default of true and
    // gets its UVs in AwakeFromLoad.
    transfer.Transfer(texture, "texture");
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    // Indices are two bytes each, so an odd count would otherwise leave the fields after them
    // misaligned.
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    TransferFlowMapping(transfer, textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    TransferFlowMapping(transfer, uvTransform, "uvTransform");
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    TransferFlowMapping(transfer, m_Offset, "m_Offset");
    TransferFlowMapping(transfer, m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)
IMPLEMENT_ENGINE_CLASS(Sprite)

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

Sprite::~Sprite()
{
    // The render thread may still be reading the vertices and indices in m_RD, which are freed
    // once this body ends, so the wait has to come first.
    if (m_FencePending)
    {
        if (IsGfxDevice())
            GetGfxDevice().WaitOnCPUFence(m_RenderFence);
        m_FencePending = false;
    }
    // Users are called while the members are still alive, so they can read the sprite during the
    // callback; the list is emptied only afterwards.
    m_Users.ForEach([&](SpriteUser& user) { user.OnSpriteChanged(*this); });
    m_Users.Clear();
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, uint32_t extrude,
                        int meshType, const Vector4f& border)
{
    m_Rect = rect;
    // The pivot's distance from the rectangle's centre, in pixels. A width of 64 with pivot.x 0.25
    // gives 16 - 32 = -16; a pivot of 0.5 gives 0.
    m_Offset = Vector2f((rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f),
                        (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f));
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = PPtr<Texture2D>(texture);

    // The null test must precede GetRawImageData. A rectangle below 32 in either direction gets
    // the quad even when a tight mesh is asked for.
    const bool tight = meshType == kSpriteMeshTypeTight && rect.width >= 32.0f && rect.height >= 32.0f && texture != nullptr &&
                       texture->GetRawImageData() != nullptr;
    if (tight)
    {
        // Preset to the whole rectangle because BuildSpriteOutlineMesh leaves bounds alone when it
        // returns early; textureRect then equals rect.
        Rectf bounds(0.0f, 0.0f, rect.width, rect.height);
        BuildSpriteOutlineMesh(texture, m_PixelsToUnits, m_Rect, m_Offset, -1.0f, 0, true, m_Extrude, nullptr, &m_RD.vertices,
                               &m_RD.indices, &bounds, &m_RD.uvTransform);
        // The bounds are relative to the rectangle's corner: with rect.x 100 and bounds.x 5,
        // textureRect.x is 105 and textureRectOffset.x below becomes 5.
        m_RD.textureRect = Rectf(bounds.x + rect.x, bounds.y + rect.y, bounds.width, bounds.height);
        m_RD.settingsRaw |= kSpriteMeshFromOutline;
    }
    else
    {
        BuildSpriteRectMesh(m_RD, m_Rect, m_Offset, m_PixelsToUnits);
        m_RD.textureRect = rect;
        // Cleared explicitly, since an earlier Initialize may have set the bit.
        m_RD.settingsRaw &= ~uint32_t(kSpriteMeshFromOutline);
    }
    m_RD.settingsRaw |= kSpriteUVsFromTransform;
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    // The builders write positions and uvTransform but no real UVs; those appear only when
    // AwakeFromLoad next runs, so it must follow this call.
    m_RD.uvsDirty = true;
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RegenerateUVs();
}

void Sprite::RegenerateUVs()
{
    if (!m_RD.uvsDirty)
        return;
    // As the value is unsigned, 128 or more means that bit 7 or a higher one is set. Below that
    // the stored UVs are left as they are and merely marked done.
    if (m_RD.settingsRaw >= kSpriteUVsFromTransform)
    {
        const Texture2D* texture = m_RD.texture.Resolve();
        // Returning with uvsDirty still set lets a later AwakeFromLoad try again once the texture
        // resolves.
        if (texture == nullptr)
            return;
        const int dataWidth = texture->GetDataWidth(), dataHeight = texture->GetDataHeight();
        // The data size is the divisor for textures that are not 2D, have power-of-two sides or
        // are supported as they are. A 100 x 64 2D texture failing IsSizeSupportedAsIs divides by
        // its GL size instead, as 100 is no power of two.
        const bool dataSize = texture->GetDimension() != kTexDim2D || (IsPowerOfTwo(dataWidth) && IsPowerOfTwo(dataHeight)) ||
                              texture->IsSizeSupportedAsIs();
        const float width = float(dataSize ? dataWidth : texture->GetGLWidth());
        const float height = float(dataSize ? dataHeight : texture->GetGLHeight());
        const Vector4f& t = m_RD.uvTransform;
        // For a 64-wide quad at x = 32 with a centred pivot and scale 100, t.x is 100 and t.y is
        // 64. The left vertex at -0.32 gives -32 + 64 = 32, which is u = 0.25 on a 128-wide
        // texture.
        for (SpriteVertex& vertex : m_RD.vertices)
            vertex.uv = Vector2f((t.x * vertex.pos.x + t.y) / width, (t.z * vertex.pos.y + t.w) / height);
    }
    m_RD.uvsDirty = false;
}

AABB Sprite::GetBounds() const
{
    // The origin is the pivot, so the offset is subtracted from both sides. Width 64, offset -16
    // and scale 100 give x from -0.16 to 0.48.
    const float w = m_Rect.width / m_PixelsToUnits, h = m_Rect.height / m_PixelsToUnits;
    const float ox = m_Offset.x / m_PixelsToUnits, oy = m_Offset.y / m_PixelsToUnits;
    const Vector3f min(-w / 2 - ox, -h / 2 - oy, -0.1f);
    const Vector3f max(w / 2 - ox, h / 2 - oy, 0.1f);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

Vector4f Sprite::GetOuterUV() const
{
    const Texture2D* texture = m_RD.texture.Resolve();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = float(texture->GetGLWidth()), H = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / W, r.y / H, (r.x + r.width) / W, (r.y + r.height) / H);
}

Vector4f Sprite::GetInnerUV() const
{
    const Texture2D* texture = m_RD.texture.Resolve();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = float(texture->GetGLWidth()), H = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // The part of the sprite rectangle that textureRect leaves out on the right; the next line
    // does the same for the top.
    const float trimmedRight = m_Rect.width - (r.width + o.x);
    const float trimmedTop = m_Rect.height - (r.height + o.y);
    // Borders are measured from the untrimmed rectangle, so the trimmed margins come off them.
    // With a 64-wide rectangle at 0, textureRect x 4 and width 56, and borders of 10, the left
    // edge is 4 + 10 - 4 = 10 and the right is 60 - (10 - 4) = 54.
    return Vector4f((r.x + m_Border.x - o.x) / W, (r.y + m_Border.y - o.y) / H, (r.x + r.width - (m_Border.z - trimmedRight)) / W,
                    (r.y + r.height - (m_Border.w - trimmedTop)) / H);
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + r.width), m_Rect.height - (o.y + r.height));
}

uint32_t Sprite::GetAvailableChannels(uint32_t request)
{
    // Bits: 0x01 position, 0x02 normal, 0x04 colour, 0x08 first UV, 0x20 tangent.
    return (request & 0x22u) | 0x0Du;
}

void Sprite::InvalidateAllSpriteUVs()
{
    std::vector<Object*> sprites;
    FindAllDerivedObjects(kClassSprite, &sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.uvsDirty = true;
}

void Sprite::GenerateOutline(float detail, int alphaTolerance, bool holeDetection, Polygon2D& paths, int extrude)
{
    // Zero is an explicit extrude here; only a negative value falls back to m_Extrude.
    const uint32_t grow = extrude < 0 ? m_Extrude : uint32_t(extrude);
    // The null mesh outputs keep m_RD as it is: only the collider paths are written.
    BuildSpriteOutlineMesh(m_RD.texture.Resolve(), m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection, grow,
                           &paths, nullptr, nullptr, nullptr, nullptr);
}

int Sprite::GetMainTexPropertyID() { return s_MainTexPropertyID; }

void Sprite::SetMainTexPropertyID(int id) { s_MainTexPropertyID = id; }
