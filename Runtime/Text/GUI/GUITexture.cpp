// GUITexture: fields and transfers, its properties, its screen rectangle and
// nine-slice drawing; DrawGUITexture and the shared GUI texture material.
#include "Runtime/Text/GUI/GUITexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Draws textures on screen as nine-slice grids or plain quads, batched through the device's
// streaming buffer. An element keeps a private material: setting a texture or colour, or loading,
// remakes it through UpdateMaterial, and RenderGUIElement remakes it again when the texture's size
// or mip cut has changed, then draws with DrawSlices. The immediate DrawGUITexture keeps nothing
// and binds the texture on the caller's material or the shared one. Both paths end in
// DrawChunkWith, and both use the shared material that GetGUITextureMaterial makes on demand.
PPtr<Shader> g_GUITextureShader;
PPtr<Material> g_GUITextureMaterial;

// Position, colour and the first texture coordinate (channel mask 13).
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
// Vertices are copied byte for byte into the chunk, so the struct must match the channel layout
// without padding: 12 bytes of position, 4 of colour, 8 of texture coordinate.
static_assert(sizeof(GUIVertex) == 24, "24 bytes a GUI vertex");
const uint32_t kGUIChannels = (1u << 0) | (1u << 2) | (1u << 3);

// Nine cells of a 4 x 4 grid, rows bottom to top, two triangles each.
const uint16_t kSliceIndices[54] = {0, 4,  1, 1, 4,  5,  1, 5,  2,  2,  5,  6,  2,  6,  3,  3,  6,  7,
                                    4, 8,  5, 5, 8,  9,  5, 9,  6,  6,  9,  10, 6,  10, 7,  7,  10, 11,
                                    8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};
// Expects the corners in the order bottom left, bottom right, top left, top right; the two
// triangles share the edge between corners 1 and 2.
const uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

// Halves go up whatever the sign: 2.5 gives 3 and -2.5 gives -2, so rectangles that share an edge
// round it to the same pixel.
float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

int MainTexID()
{
    // The name is looked up on the first call and the id is kept for the rest of the process.
    static const int id = GetFastPropertyNameID("_MainTex");
    return id;
}

// Zero and negative sizes count as powers of two, so an element whose size has not been read yet
// asks for no padding scale.
bool IsPowerOfTwo(int v) { return v <= 0 || (v & (v - 1)) == 0; }

// The master texture limit drops top mip levels, so a texture without mips has nothing to drop and
// its cut is 0.
int MipCutOf(const Texture& texture) { return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0; }

// Whether the device holds the texture padded to a power-of-two size, and the
// part of that copy the data covers.
bool NeedsPaddingScale(const Texture& texture, int width, int height, float& sx, float& sy)
{
    // On a false return sx and sy are left untouched, so callers set them to 1 first.
    if (texture.GetDimension() != 2 || (IsPowerOfTwo(width) && IsPowerOfTwo(height)) || texture.IsSizeSupportedAsIs() ||
        texture.GetUsageMode() == 6)
        return false;
    // Both sizes are shifted by the dropped levels before dividing, because the shift truncates:
    // data 5 wide in a device copy of 8 covers 0.625 uncut, but 2 / 4 = 0.5 with a cut of 1.
    const int cut = MipCutOf(texture);
    const int deviceWidth = texture.GetGLWidth() >> cut, deviceHeight = texture.GetGLHeight() >> cut;
    // A large cut can shift a small device size to 0; the test avoids that division and falls back
    // to a scale of 1.
    sx = deviceWidth >= 1 ? float(texture.GetDataWidth() >> cut) / float(deviceWidth) : 1.0f;
    sy = deviceHeight >= 1 ? float(texture.GetDataHeight() >> cut) / float(deviceHeight) : 1.0f;
    return true;
}

// Fills a chunk of the device's streaming buffer and draws it with every pass
// the material gives channels for.
void DrawChunkWith(const GUIVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount, Material& material)
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertexChunk = nullptr;
    void* indexChunk = nullptr;
    // Without a chunk there is nowhere to write, so the draw is dropped.
    if (!vbo.GetChunk(kGUIChannels, vertexCount, indexCount, kDrawTriangles, &vertexChunk, &indexChunk))
        return;
    std::memcpy(vertexChunk, vertices, sizeof(GUIVertex) * size_t(vertexCount));
    std::memcpy(indexChunk, indices, sizeof(uint16_t) * size_t(indexCount));
    // The counts given back equal the ones asked for. The chunk is filled once, then drawn again
    // for each pass whose SetPass returns channels.
    vbo.ReleaseChunk(vertexCount, indexCount);
    for (int pass = 0; pass < material.GetPassCount(); ++pass)
        if (const ShaderChannelBinding* channels = material.SetPass(pass))
            vbo.DrawChunk(*channels);
}

// The 4 x 4 grid of a nine-slice drawing.
void FillSlices(GUIVertex out[16], const float xs[4], const float ys[4], const float us[4], const float vs[4], ColorRGBA32 color)
{
    // The index 4 * row + column is the numbering kSliceIndices relies on, so row 0 must hold the
    // edge that goes with vs[0].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[4 * row + column] = GUIVertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
}
}

Material* GetGUITextureMaterial()
{
    // The cached material is used while its reference resolves; otherwise a new one is made and
    // both references are replaced. If creation gives null, the next call tries again.
    if (Material* material = g_GUITextureMaterial.Resolve())
        return material;
    Shader* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, "Internal-GUITexture.shader"));
    Material* material = Material::CreateMaterial(shader, 13);
    g_GUITextureMaterial = PPtr<Material>(material);
    g_GUITextureShader = PPtr<Shader>(material != nullptr ? material->GetShader() : nullptr);
    return material;
}

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode)
    , m_MipCut(Texture::GetMasterTextureLimit())
{
}

// The private material belongs to this element alone, so it goes with it.
GUITexture::~GUITexture()
{
    if (m_Properties != nullptr)
        DestroyObject(m_Properties);
}

void GUITexture::Reset()
{
    // The texture reference and the private material are not touched here.
    GUIElement::Reset();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    // The order and names of these calls define the stored form. The private material, cached size
    // and mip cut are left out, since they are derived from the texture at run time.
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    TRANSFER(m_PixelInset);
    TRANSFER(m_LeftBorder);
    TRANSFER(m_RightBorder);
    TRANSFER(m_TopBorder);
    TRANSFER(m_BottomBorder);
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)
IMPLEMENT_ENGINE_CLASS(GUITexture)

void GUITexture::CleanupClass()
{
    // Only the references are dropped; the objects are not destroyed here. The next
    // GetGUITextureMaterial call makes a new material.
    g_GUITextureShader = PPtr<Shader>();
    g_GUITextureMaterial = PPtr<Material>();
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GUIElement::AwakeFromLoad(mode);
    // The private material is not stored, so it has to be built after loading. The cached size may
    // still be 0 at this point; the first RenderGUIElement then sees a mismatch and remakes the
    // material with the real size.
    UpdateMaterial();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    if (texture != nullptr)
    {
        // The size must be cached before UpdateMaterial runs, as the padding scale is computed
        // from these members. With a null texture the old size and material stay, but drawing
        // stops because both draw steps test the texture.
        m_TextureWidth = texture->GetDataWidth();
        m_TextureHeight = texture->GetDataHeight();
        m_MipCut = MipCutOf(*texture);
    }
    else
        m_MipCut = Texture::GetMasterTextureLimit();
    UpdateMaterial();
}

Texture* GUITexture::GetTexture() const { return m_Texture.Resolve(); }

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateMaterial();
}

void GUITexture::GetBorders(int& left, int& right, int& top, int& bottom) const
{
    left = m_LeftBorder;
    right = m_RightBorder;
    top = m_TopBorder;
    bottom = m_BottomBorder;
}

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    // No material update is needed: DrawSlices reads the borders afresh at each draw.
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::UpdateMaterial()
{
    // The shared material only supplies the shader here. If it or the texture is missing, the
    // existing private material is kept.
    Material* shared = GetGUITextureMaterial();
    Texture* texture = m_Texture.Resolve();
    if (texture == nullptr || shared == nullptr)
        return;
    // A fresh copy of the shader's defaults, as the sheet is remade.
    if (m_Properties != nullptr)
        DestroyObject(m_Properties);
    m_Properties = Material::CreateMaterial(shared->GetShader(), 13);
    if (m_Properties == nullptr)
        return;
    m_Properties->SetTexture(MainTexID(), texture);
    float sx = 1.0f, sy = 1.0f;
    // Drawing uses coordinates from 0 to 1 over the data. If 100 texels sit in a device copy 128
    // wide, sx is 0.78125, so u = 1 lands on the last data column instead of in the padding.
    if (NeedsPaddingScale(*texture, m_TextureWidth, m_TextureHeight, sx, sy))
        m_Properties->SetTextureScale(MainTexID(), Vector2f(sx * texture->GetUVScaleX(), sy * texture->GetUVScaleY()));
    else
        m_Properties->SetTextureScale(MainTexID(), Vector2f(1.0f, 1.0f));
    m_Properties->SetTextureOffset(MainTexID(), Vector2f(0.0f, 0.0f));
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->QueryTransform()) : nullptr;
    // Without a transform there is no place on screen, so the rectangle is empty.
    if (transform == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f p = transform->GetPosition();
    const Vector3f s = transform->GetLossyScale();
    const float cw = cameraRect.width, ch = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    Rectf r;
    // Position and scale are fractions of the camera's view, the inset is in pixels. With a view
    // 800 wide, position 0.5, scale 0.25 and an inset of x 10, width 20, the left edge is 10 + 800
    // * 0.375 = 310, the right edge 800 * 0.625 + 30 = 530 and the width 220. At scale 0 the inset
    // alone gives the size.
    r.x = inset.x + cw * (p.x - s.x / 2.0f);
    r.width = cw * (p.x + s.x / 2.0f) + (inset.x + inset.width) - r.x;
    r.y = inset.y + ch * (p.y - s.y / 2.0f);
    r.height = ch * (p.y + s.y / 2.0f) + (inset.y + inset.height) - r.y;
    return r;
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture.Resolve();
    if (texture == nullptr)
        return;
    // A texture can change size or mip cut behind an unchanged reference, which would leave the
    // padding scale stale, so the three cached values are compared before each draw.
    if (texture->GetDataWidth() != m_TextureWidth || texture->GetDataHeight() != m_TextureHeight ||
        MipCutOf(*texture) != m_MipCut)
    {
        m_TextureWidth = texture->GetDataWidth();
        m_TextureHeight = texture->GetDataHeight();
        m_MipCut = MipCutOf(*texture);
        UpdateMaterial();
    }
    DeviceMatricesState savedMatrices;
    // The matrix starts at 0, 0 and not at the camera rectangle's corner, matching GetScreenRect,
    // which uses only the rectangle's width and height.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), GetGfxDevice(), true);
    DrawSlices(GetScreenRect(cameraRect));
}

void GUITexture::DrawSlices(const Rectf& r)
{
    Texture* texture = m_Texture.Resolve();
    if (GetGUITextureMaterial() == nullptr || texture == nullptr || m_Properties == nullptr)
        return;
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    // Edges are rounded, not the width: x 10.4 with width 20.3 gives edges 10 and 31, so a
    // neighbour starting at 30.7 meets it without a gap.
    const float x0 = RoundHalfUp(r.x), x1 = RoundHalfUp(r.x + r.width);
    const float y0 = RoundHalfUp(r.y), y1 = RoundHalfUp(r.y + r.height);
    // Borders keep their pixel size on screen while the middle cells stretch. On a texture 64
    // wide, a left border of 16 ends at u = 0.25. With all borders 0 the outer cells have no area
    // and the middle one covers the rectangle.
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x1 - float(m_RightBorder), x1};
    const float us[4] = {0.0f, float(m_LeftBorder) / w, 1.0f - float(m_RightBorder) / w, 1.0f};
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y1 - float(m_TopBorder), y1};
    const float vs[4] = {0.0f, float(m_BottomBorder) / h, 1.0f - float(m_TopBorder) / h, 1.0f};
    GUIVertex vertices[16];
    // The colour travels in the vertices, so it is read at draw time and not from the private
    // material.
    FillSlices(vertices, xs, ys, us, vs, ColorRGBA32::FromColorRGBAf(m_Color));
    DrawChunkWith(vertices, 16, kSliceIndices, 54, *m_Properties);
}

void SetGUITextureMainTexture(Material& material, Texture* texture)
{
    material.SetTexture(MainTexID(), texture);
    // With a null texture the material keeps its earlier scale and offset.
    if (texture == nullptr)
        return;
    float ux = texture->GetUVScaleX(), uy = texture->GetUVScaleY();
    float sx = 1.0f, sy = 1.0f;
    // The texture's own UV scale applies in either case; the padding scale multiplies it only when
    // the device copy is padded.
    if (NeedsPaddingScale(*texture, texture->GetDataWidth(), texture->GetDataHeight(), sx, sy))
    {
        ux *= sx;
        uy *= sy;
    }
    material.SetTextureScale(MainTexID(), Vector2f(ux, uy));
    material.SetTextureOffset(MainTexID(), Vector2f(0.0f, 0.0f));
}

void DrawGUITexture(const Rectf& s, Texture* texture, const Rectf& source, int left, int right, int top, int bottom,
                    ColorRGBA32 color, Material* material)
{
    Material* shared = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    // The chosen material is written to below: its "_MainTex", scale and offset stay changed after
    // the draw, also when it is the caller's.
    Material* m = material != nullptr ? material : shared;
    if (m == nullptr)
        return;
    const float tw = float(texture->GetDataWidth()), th = float(texture->GetDataHeight());
    const float x0 = RoundHalfUp(s.x), x1 = RoundHalfUp(s.x + s.width);
    const float yTop = RoundHalfUp(s.y), yBottom = RoundHalfUp(s.y + s.height);
    SetGUITextureMainTexture(*m, texture);
    // One border other than 0 is enough for the grid; without borders a single quad does.
    if (left != 0 || right != 0 || top != 0 || bottom != 0)
    {
        const float xs[4] = {x0, x0 + float(left), x1 - float(right), x1};
        // The source rectangle is in texture coordinates but borders are in pixels, hence the
        // division. For source x 0.5 and a left border of 16 on a texture 64 wide, the inner edge
        // is at u = 0.75.
        const float us[4] = {source.x, source.x + float(left) / tw, source.x + source.width - float(right) / tw,
                             source.x + source.width};
        // Here y grows downward, so the rows run from the larger y to the smaller, keeping row 0
        // at the image's bottom. With y 10, height 100 and borders of 8 the rows are 110, 102, 18
        // and 10.
        const float ys[4] = {yBottom, yBottom - float(bottom), yTop + float(top), yTop};
        const float vs[4] = {source.y, source.y + float(bottom) / th, source.y + source.height - float(top) / th,
                             source.y + source.height};
        GUIVertex vertices[16];
        FillSlices(vertices, xs, ys, us, vs, color);
        DrawChunkWith(vertices, 16, kSliceIndices, 54, *m);
        return;
    }
    const GUIVertex vertices[4] = {
        {x0, yBottom, 0.0f, color, source.x, source.y},
        {x1, yBottom, 0.0f, color, source.x + source.width, source.y},
        {x0, yTop, 0.0f, color, source.x, source.y + source.height},
        {x1, yTop, 0.0f, color, source.x + source.width, source.y + source.height},
    };
    DrawChunkWith(vertices, 4, kQuadIndices, 6, *m);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    // The whole texture without borders, so this takes the single quad path.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom, ColorRGBA32 color,
                    Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), left, right, top, bottom, color, material);
}
