// SpriteRenderer: the sprite's texture in the property block, bounds from the
// sprite, the single draw through the dynamic buffer and the batched draw of
// runs of at most 2,048 indices.
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"

#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Caps how far DrawSpriteBatches lets a group grow, not how big one sprite may be: a sprite with
// more indices than this still goes out, in a group that takes no further geometry.
const int kMaxBatchIndices = 2048;
const int kSpriteVertexBytes = 20;
// These three channels are in the vertex whether or not the shader reads them, because each sprite
// supplies a position, a uv and a tint.
const uint32_t kAlwaysDrawn = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
const uint32_t kOnRequest = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

int s_MainTexID = -1;
int s_MainTexTexelSizeID = -1;
PPtr<Material> s_DefaultMaterial;

// Both draw paths build their vertex layout here, so they agree on it. A source map asking for
// normals and a second uv set yields position, colour, first uv and normal; the second uv set is
// dropped.
uint32_t DrawnChannels(const ChannelAssigns& channels) { return (channels.GetSourceMap() & kOnRequest) | kAlwaysDrawn; }

// The cast is unchecked. It holds because DrawSpriteBatches is registered for kBatchSpriteRenderer
// alone, so each item must carry a SpriteRenderer.
SpriteRenderer& RendererOf(const BatchInstanceData& item) { return *static_cast<SpriteRenderer*>(item.renderer); }

// One test decides what counts as drawable for the counts, the arrays, Render and DrawGroup. Keep
// them all on it, or the totals reserved for a batch stop matching the geometry appended to it.
Sprite* DrawableSprite(const SpriteRenderer& renderer)
{
    Sprite* sprite = renderer.GetSprite().Resolve();
    return sprite != nullptr && !sprite->GetRenderData().indices.empty() ? sprite : nullptr;
}

// Draws one group in a single dynamic batch. The totals must be the sums over the group's drawable
// items, since they size the batch before the first sprite is added.
void DrawGroup(const BatchInstanceData* items, size_t count, int vertexTotal, int indexTotal, const ChannelAssigns& channels)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The render loop starts a new run when the property hash differs: the first
    // block serves the whole group.
    RendererOf(items[0]).ApplyPropertyBlock();
    // Read before the batch begins; each sprite drawn is stamped with it, and InsertCPUFence
    // follows once the batch has ended. If the batch can't begin, no sprite is stamped and no
    // fence is inserted.
    const uint32_t fence = device.GetNextCPUFence();
    if (!device.BeginDynamicBatching(channels, DrawnChannels(channels), vertexTotal, indexTotal, kPrimitiveTriangles))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        SpriteRenderer& renderer = RendererOf(items[i]);
        Sprite* sprite = DrawableSprite(renderer);
        // Items without geometry may sit inside a group; they added nothing to the totals, so
        // passing over them keeps the reserved sizes right.
        if (sprite == nullptr)
            continue;
        int indexCount = 0;
        int vertexCount = 0;
        const SpriteVertex* vertices = nullptr;
        const uint16_t* indices = nullptr;
        renderer.GetSpriteGeometryCounts(indexCount, vertexCount);
        renderer.GetSpriteGeometry(vertices, indices);
        sprite->SetRenderFence(fence);
        // Transform and tint are passed per sprite, so sprites that differ only in these can share
        // the group's one property block.
        device.DynamicBatchSprite(items[i].xform, vertices, vertexCount, indices, indexCount, renderer.GetDrawColor());
    }
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(0);
    device.InsertCPUFence();
}
}

// Alpha is never converted, as it is a blend weight and not a light intensity. Any colorSpace
// other than 1 takes the plain conversion.
ColorRGBA32 SpriteColorForDrawing(const ColorRGBAf& color, int colorSpace)
{
    if (colorSpace != 1)
        return ColorRGBA32::FromColorRGBAf(color);
    return ColorRGBA32::FromColorRGBAf(
        ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a));
}

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererSprite, label, mode)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
{
    // These flags are members of the base class, so they are set in the body and not in the
    // initializer list.
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    MarkSceneNodeDirty();
    // Loading writes m_Sprite directly and bypasses SetSprite, so the property block has to be
    // brought in line with the sprite here.
    UpdateSpriteProperties();
}

void SpriteRenderer::ResetAndNotify()
{
    Super::ResetAndNotify();
    SetMaterialCount(1);
    SetMaterial(0, GetDefaultSpriteMaterial());
}

Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    // The cached reference is resolved on each call, so a material that has gone away is looked up
    // again.
    if (Material* material = s_DefaultMaterial.Resolve())
        return material;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    Material* material =
        resources.IsFilled() ? static_cast<Material*>(resources.GetResource(kClassMaterial, "Sprites-Default.mat")) : nullptr;
    // While the builtin resources are not filled this stores a null reference, which fails to
    // resolve next time and so causes another try. Callers must be ready for null.
    s_DefaultMaterial = PPtr<Material>(material);
    return material;
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    // Compares references, not contents: after a change inside the same sprite,
    // UpdateSpriteProperties has to be called directly.
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    MarkSceneNodeDirty();
    UpdateSpriteProperties();
}

// Needs the property IDs from InitializeClass. It must run whenever the sprite changes, because
// drawing only applies the block and never looks at the sprite's texture.
void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = m_Sprite.Resolve();
    if (sprite == nullptr)
        return;
    MaterialPropertyBlock& block = GetPropertyBlockRef();
    Texture2D* texture = sprite->GetRenderData().texture.Resolve();
    if (texture != nullptr)
    {
        block.SetTexture(s_MainTexID, kTexDim2D, texture->GetTextureID());
        block.SetVector(s_MainTexTexelSizeID, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                       float(texture->GetDataWidth()), float(texture->GetDataHeight())));
    }
    else
    {
        // Overwrites both properties, so the texture of the previous sprite does not linger in the
        // block.
        block.SetTexture(s_MainTexID, kTexDim2D, 0);
        block.SetVector(s_MainTexTexelSizeID, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    // Must follow the block's changes: the render loop splits runs by this hash, and a stale one
    // could put sprites with different textures into one group, drawn with the first one's
    // texture.
    ComputeCustomPropertiesHash();
}

// The index count comes first here, while GetSpriteGeometry puts vertices first. Both counts are
// ints, so swapped arguments would compile.
void SpriteRenderer::GetSpriteGeometryCounts(int& indexCount, int& vertexCount) const
{
    indexCount = 0;
    vertexCount = 0;
    if (Sprite* sprite = DrawableSprite(*this))
    {
        indexCount = int(sprite->GetRenderData().indices.size());
        vertexCount = int(sprite->GetRenderData().vertices.size());
    }
}

void SpriteRenderer::GetSpriteGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const
{
    vertices = nullptr;
    indices = nullptr;
    if (Sprite* sprite = DrawableSprite(*this))
    {
        // The pointers lead into the sprite's own arrays without a copy, so they hold only as long
        // as those arrays stay unchanged.
        vertices = sprite->GetRenderData().vertices.data();
        indices = sprite->GetRenderData().indices.data();
    }
}

ColorRGBA32 SpriteRenderer::GetDrawColor() const { return SpriteColorForDrawing(m_Color, GetActiveColorSpace()); }

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = m_Sprite.Resolve();
    // A sprite without indices still gives its bounds; only an unresolved one gives an empty box
    // at the local origin.
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform* transform = GetTransform();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        // Starts from identity so that a renderer without a transform is placed at the world
        // origin.
        m_TransformInfo.worldMatrix.SetIdentity();
        // The two lowest bits of the type are replaced by 2 and the others kept: 5 becomes 6, and
        // the 0 of a missing transform becomes 2.
        const int type = transform != nullptr ? transform->CalculateTransformMatrix(m_TransformInfo.worldMatrix) : 0;
        // The scale is never split off: the sprite is drawn with the full matrix.
        m_TransformInfo.transformType = (type & ~3) | 2;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Recomputed on every call, since either the matrix or the local box may have changed.
    m_TransformInfo.worldAABB = TransformAABBSlow(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
}

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    Sprite* sprite = DrawableSprite(*this);
    if (sprite == nullptr)
        return;
    const SpriteRenderData& data = sprite->GetRenderData();
    const int vertexCount = int(data.vertices.size());
    const int indexCount = int(data.indices.size());
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t mask = DrawnChannels(channels);
    // A failed chunk means the sprite is not drawn this time; the state set up so far needs no
    // undoing.
    if (!vbo.GetChunk(mask, vertexCount, indexCount, kDrawTriangles, &vertices, &indices) || vertices == nullptr ||
        indices == nullptr)
        return;
    AppendSpriteBatchGeometry(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices), mask, data.vertices.data(),
                              Matrix4x4f(), vertexCount, data.indices.data(), indexCount, GetDrawColor(), 0);
    // The chunk is released with the counts written, before it is drawn, and the property block is
    // applied ahead of the draw that reads it.
    vbo.ReleaseChunk(vertexCount, indexCount);
    ApplyPropertyBlock();
    vbo.DrawChunk(channels);
}

// Splits the run into groups of neighbouring items, where items[first] onwards for groupCount
// entries is the open group. With three sprites of 1,000 indices, the first two make 2,000; the
// third would make 3,000, so the two are drawn and it opens a new group.
void SpriteRenderer::DrawSpriteBatches(const BatchInstanceData* items, size_t count, const ChannelAssigns& channels)
{
    static_assert(sizeof(SpriteVertex) == kSpriteVertexBytes, "position and uv");
    size_t first = 0;
    size_t groupCount = 0;
    int vertexTotal = 0;
    int indexTotal = 0;
    for (size_t i = 0; i < count; ++i)
    {
        int indexCount = 0;
        int vertexCount = 0;
        RendererOf(items[i]).GetSpriteGeometryCounts(indexCount, vertexCount);
        // An empty item at the start moves first past it, so a group opens with a drawable item.
        // For A, empty, B the group has three items but only the totals of A and B.
        if (indexCount == 0)
        {
            // Skipped, but kept inside the group so the group stays one run of items.
            if (groupCount == 0)
                first = i + 1;
            else
                ++groupCount;
            continue;
        }
        if (groupCount != 0 && indexTotal + indexCount > kMaxBatchIndices)
        {
            DrawGroup(items + first, groupCount, vertexTotal, indexTotal, channels);
            first = i;
            groupCount = 0;
            vertexTotal = 0;
            indexTotal = 0;
        }
        ++groupCount;
        vertexTotal += vertexCount;
        indexTotal += indexCount;
    }
    // Draws the last open group; a run with nothing drawable ends with a total of 0 and draws
    // nothing.
    if (indexTotal != 0)
        DrawGroup(items + first, groupCount, vertexTotal, indexTotal, channels);
}

void SpriteRenderer::InitializeClass()
{
    s_MainTexID = GetFastPropertyNameID("_MainTex");
    s_MainTexTexelSizeID = GetFastPropertyNameID("_MainTex_TexelSize");
    SetRendererBatchDraw(kBatchSpriteRenderer, &SpriteRenderer::DrawSpriteBatches);
}

void SpriteRenderer::CleanupClass()
{
    // Unregisters the batch draw, then drops the reference to the default material without
    // destroying it.
    SetRendererBatchDraw(kBatchSpriteRenderer, nullptr);
    s_DefaultMaterial = PPtr<Material>();
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)
IMPLEMENT_ENGINE_CLASS(SpriteRenderer)

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order and names of these fields are the stored form; changing them changes how existing
    // data is read.
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}
