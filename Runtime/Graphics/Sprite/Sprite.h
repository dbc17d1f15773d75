// Sprite (class 213): a rectangle of a Texture2D with a pivot, a nine-slice
// border, a pixels-to-units scale and a small mesh in sprite space (world
// units, origin at the pivot) covering the rectangle's visible pixels.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class Polygon2D;
class Sprite;
class Texture2D;

// A mesh vertex: the position is serialized, the UV is derived at load.
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<>
struct SerializeTraits<SpriteVertex>
{
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr uint32_t kMinimumBinarySize = 12;
    template<class TransferFunction>
    static void Transfer(SpriteVertex& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

typedef std::vector<SpriteVertex, LabelAllocator<SpriteVertex, kMemSprites>> SpriteVertices;
typedef std::vector<uint16_t, LabelAllocator<uint16_t, kMemSprites>> SpriteIndices;

// Bits of SpriteRenderData::settingsRaw.
enum SpriteSettings : uint32_t
{
    kSpritePacked = 1u << 0,
    kSpritePackingModeRectangle = 1u << 1, // clear: packed tightly
    kSpritePackingRotationShift = 2,       // bits 2-5
    kSpritePackingRotationMask = 0xFu << 2,
    kSpriteMeshFromOutline = 1u << 6,  // the mesh follows the texture's alpha
    kSpriteUVsFromTransform = 1u << 7, // UVs come from uvTransform (any bit from here up)
};

// Mesh types of Sprite::Initialize.
enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    SpriteVertices vertices;
    SpriteIndices indices;      // a triangle list
    Rectf textureRect;          // what the mesh covers, in texture pixels
    Vector2f textureRectOffset; // textureRect's corner less the sprite rectangle's
    uint32_t settingsRaw = 0;
    // u = (x * pos.x + y) / texture width, v = (z * pos.y + w) / texture height.
    Vector4f uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f);
    bool uvsDirty = true; // the UVs wait for the next AwakeFromLoad

    bool IsPacked() const { return (settingsRaw & kSpritePacked) != 0; }
    int GetPackingMode() const { return (settingsRaw & kSpritePackingModeRectangle) != 0 ? 1 : 0; }
    int GetPackingRotation() const { return int((settingsRaw & kSpritePackingRotationMask) >> kSpritePackingRotationShift); }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Something drawn from a sprite that hears when the sprite changes or goes away.
class SpriteUser
{
public:
    virtual void OnSpriteChanged(Sprite& sprite) = 0;

protected:
    ~SpriteUser() = default;
};
typedef MeshUserNode<SpriteUser> SpriteUserNode;

class Sprite : public NamedObject
{
    DECLARE_ENGINE_CLASS(Sprite, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

public:
    Sprite(MemLabelId label, ObjectCreationMode mode);
    // Waits for a pending render fence, then tells every user of the change.
    ~Sprite() override;

    // Fills a new sprite: pivot normalised over the rectangle (0.5, 0.5 is its
    // centre); a tight mesh (meshType 1) for rectangles of at least 32 x 32 whose
    // texture still holds its pixels, else the rectangle's quad.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, uint32_t extrude,
                    int meshType, const Vector4f& border);
    // Derives the UVs when they are dirty and the texture resolves.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Sprite-space box of the rectangle, 0.1 deep either side of z = 0.
    AABB GetBounds() const;
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderData() { return m_RD; }
    // (0, 0, 1, 1) without a texture.
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    // The trimmed margins in pixels: left, bottom, right, top.
    Vector4f GetPadding() const;
    // The vertex channels a sprite supplies for a request: position, colour and
    // UVs always, normals and tangents when asked.
    static uint32_t GetAvailableChannels(uint32_t request);
    // Every loaded sprite derives its UVs again at its next AwakeFromLoad.
    static void InvalidateAllSpriteUVs();
    // Outline paths for a collider; a negative extrude takes the sprite's own.
    void GenerateOutline(float detail, int alphaTolerance, bool holeDetection, Polygon2D& paths, int extrude);

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }

    // The sprite renderer hands the geometry to the render thread behind a fence.
    void SetRenderFence(uint32_t fence)
    {
        m_RenderFence = fence;
        m_FencePending = true;
    }
    void AddUser(SpriteUserNode& node) { m_Users.PushBack(node); }

    // "_MainTex" as a shader property ID, taken when the module starts.
    static int GetMainTexPropertyID();
    static void SetMainTexPropertyID(int id);

private:
    void RegenerateUVs();

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uint32_t m_RenderFence = 0;
    bool m_FencePending = false;
    MeshUserList<SpriteUser> m_Users;
};
