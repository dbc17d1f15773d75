/*
 * Makes the mask texture and materials that GUI drawing is clipped with, and sets up the device
 * for a repaint. The texture and the three materials live in file-level slots, are made on first
 * request and are resolved again on later ones; making a material makes the clip texture first. A
 * repaint calls LoadGUIRepaintTransform, which sets viewport and matrices and ends with the clip
 * matrix, so clipped quads have to be drawn after it. CleanupGUIDrawing empties all the slots, and
 * later requests start over.
 */
#include "Runtime/IMGUI/Drawing/GUIDrawing.h"

#include <cmath>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/State/GUIClipHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/ShaderProperties/TexEnv.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/GUI/GUITexture.h"

namespace
{
// Given to the textures built from a callback and to the materials made here. It is unrelated to
// kClipMatrixIndex below, which picks one of the device's matrices, though the values are equal.
const int kGUIHideFlags = 13;
const int kClipMatrixIndex = 13;
// Eye-linear coordinates: the vertex shader applies the clip matrix to eye positions.
const int kClipTexGen = 3;

PPtr<Texture2D> g_ClipTexture;
PPtr<Material> g_BlitMaterial;
PPtr<Material> g_ClipMaterial;
PPtr<Material> g_ClipTextMaterial;

// Writes a single byte, so it fits only a format with one byte per pixel, as Alpha8 has.
void ClipPixel(Texture2D*, uint8_t* pixel, int x, int y, int, int) { *pixel = GUIClipTextureAlpha(x, y); }

Material* MaterialFor(PPtr<Material>& slot, const char* shaderFile)
{
    // Resolved on each call and not cached as a pointer, so a material that has been destroyed
    // elsewhere is made again.
    if (Material* material = slot.Resolve())
        return material;
    InitializeGUIClipTexture();
    Shader* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, shaderFile));
    Material* material = Material::CreateMaterial(shader, kGUIHideFlags);
    slot = PPtr<Material>(material);
    return material;
}
}

Texture2D* BuildTextureFromCallback(int width, int height, int format, GUITexturePixelFunction pixelFunction, bool mipmaps)
{
    Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    texture->SetHideFlags(kGUIHideFlags);
    // On failure the caller still gets the texture object, unfilled, and not null.
    if (!texture->InitTexture(width, height, format, mipmaps ? kTextureCreateMipMaps : 0, 1))
        return texture;
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* pixel = texture->GetRawImageData();
    // The address advances without a gap between rows, so pixel (2, 1) of an Alpha8 texture 16
    // wide is byte 18.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bytesPerPixel)
            pixelFunction(texture, pixel, x, y, width, height);
    if (mipmaps)
        texture->Apply();
    else
        texture->UploadOnly();
    return texture;
}

void InitializeGUIClipTexture()
{
    if (g_ClipTexture.Resolve() != nullptr)
        return;
    Texture2D* texture = BuildTextureFromCallback(kGUIClipTextureSize, kGUIClipTextureSize, kTexFormatAlpha8, ClipPixel, false);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->ApplySettings();
    g_ClipTexture = PPtr<Texture2D>(texture);
    Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    const int textureID = GetFastPropertyNameID("_GUIClipTexture");
    globals.SetTexture(textureID, texture);
    if (Tintscript::TexEnv* env = globals.GetTexEnv(textureID))
    {
        env->SetMatrixProperty(GetFastPropertyNameID("_GUIClipTextureMatrix"));
        env->SetTexGen(kClipTexGen);
    }
}

Texture2D* GetGUIClipTexture() { return g_ClipTexture.Resolve(); }

void CleanupGUIDrawing()
{
    for (PPtr<Material>* slot : {&g_BlitMaterial, &g_ClipMaterial, &g_ClipTextMaterial})
    {
        if (Material* material = slot->Resolve())
            DestroyObject(material);
        *slot = PPtr<Material>();
    }
    if (Texture2D* texture = g_ClipTexture.Resolve())
    {
        // The global sheet has to let go of the texture before it is destroyed, or it would go on
        // naming a dead object.
        Tintscript::GetGlobalPropertySheet().SetTexture(GetFastPropertyNameID("_GUIClipTexture"), nullptr);
        DestroyObject(texture);
    }
    g_ClipTexture = PPtr<Texture2D>();
}

Material* GetGUIBlitMaterial() { return MaterialFor(g_BlitMaterial, "Internal-GUITextureBlit.shader"); }
Material* GetGUIClipMaterial() { return MaterialFor(g_ClipMaterial, "Internal-GUITextureClip.shader"); }
Material* GetGUIClipTextMaterial() { return MaterialFor(g_ClipTextMaterial, "Internal-GUITextureClipText.shader"); }

void SetGUIClipRect(const Rectf& clipRect)
{
    GetGfxDevice().GetBuiltinParamValues().GetMatrix(kClipMatrixIndex) = GUIClipTextureMatrix(clipRect);
}

void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBAf& tint, int left, int right, int top, int bottom)
{
    Material* material = GetGUIClipMaterial();
    if (material == nullptr || texture == nullptr)
        return;
    DrawGUITexture(rect, texture, left, right, top, bottom, ColorRGBA32::FromColorRGBAf(tint), material);
}

void LoadGUIRepaintTransform(const GUIClipEntry& t, const Matrix4x4f& matrix, const Rectf& visibleRect)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Rounds to whole pixels, halves upwards: 10.5 gives 11 and -10.5 gives -10. Sizes below zero
    // count as 0.
    const float x = std::floor(t.rect.x - t.renderOffset.x + 0.5f), y = std::floor(t.rect.y - t.renderOffset.y + 0.5f);
    const float w = t.rect.width < 0.0f ? 0.0f : float(int(t.rect.width + 0.5f));
    const float h = t.rect.height < 0.0f ? 0.0f : float(int(t.rect.height + 0.5f));
    int targetWidth = 0, targetHeight = 0;
    if (const RenderTexture* active = device.GetActiveRenderTexture())
    {
        targetWidth = active->GetWidth();
        targetHeight = active->GetHeight();
    }
    else
    {
        targetWidth = GetScreenManager().GetWidth();
        targetHeight = GetScreenManager().GetHeight();
    }
    // Both sizes are divisors in the next step.
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    // The projection spans only the clip area while the viewport spans the target, and this scale
    // makes up for the difference. With an area 400 wide on a target 800 wide, s.x is 0.5: target
    // pixel 200 becomes 100 of 400, a quarter of the width, just as 200 is of 800.
    const Vector3f s(w / float(targetWidth), h / float(targetHeight), 1.0f);
    const Vector3f o = matrix.MultiplyPoint3(Vector3f(x, y, 0.0f));
    // Vertices, o and u all pass through the GUI matrix and pick up its translation. o adds it a
    // second time; u, subtracted as the left and top edge of the projection, takes that one away
    // again, so it counts once.
    const Vector3f u = matrix.MultiplyPoint3(Vector3f(-t.scrollOffset.x, -t.scrollOffset.y, 0.0f));
    Matrix4x4f translate, scale, placed;
    translate.SetTranslate(Vector3f(s.x * o.x, s.y * o.y, 0.0f));
    scale.SetScale(s);
    MultiplyMatrices4x4(translate, scale, placed);
    device.SetViewport(0, 0, targetWidth, targetHeight);
    const float left = s.x * u.x, top = s.y * u.y;
    Matrix4x4f ortho, placedMatrix, projection;
    // The larger y is passed as the bottom edge, which makes y run down.
    ortho.SetOrtho(left, left + std::floor(t.rect.width + 0.5f), top + std::floor(t.rect.height + 0.5f), top, -1.0f, 100.0f);
    MultiplyMatrices4x4(placed, matrix, placedMatrix);
    MultiplyMatrices4x4(ortho, placedMatrix, projection);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    SetGUIClipRect(visibleRect);
}
