#include "Runtime/IMGUI/Drawing/GUIDrawing.h"

#include <cmath>
#include <limits>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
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
const int kGUIHideFlags = 13;
const int kClipMatrixIndex = 13;
// Eye-linear coordinates: the vertex shader applies the clip matrix to eye positions.
const int kClipTexGen = 3;

PPtr<Texture2D> g_ClipTexture;
PPtr<Material> g_BlitMaterial;
PPtr<Material> g_ClipMaterial;
PPtr<Material> g_ClipTextMaterial;

void ClipPixel(Texture2D*, uint8_t* pixel, int x, int y, int width, int height)
{
    *pixel = (x > 0 && x < width - 1 && y > 0 && y < height - 1) ? 255 : 0;
}

Material* MaterialFor(PPtr<Material>& slot, const char* shaderFile)
{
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
    if (!texture->InitTexture(width, height, format, mipmaps ? kTextureCreateMipMaps : 0, 1))
        return texture;
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* pixel = texture->GetRawImageData();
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
    Texture2D* texture = BuildTextureFromCallback(16, 16, kTexFormatAlpha8, ClipPixel, false);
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
        Tintscript::GetGlobalPropertySheet().SetTexture(GetFastPropertyNameID("_GUIClipTexture"), nullptr);
        DestroyObject(texture);
    }
    g_ClipTexture = PPtr<Texture2D>();
}

Material* GetGUIBlitMaterial() { return MaterialFor(g_BlitMaterial, "Internal-GUITextureBlit.shader"); }
Material* GetGUIClipMaterial() { return MaterialFor(g_ClipMaterial, "Internal-GUITextureClip.shader"); }
Material* GetGUIClipTextMaterial() { return MaterialFor(g_ClipTextMaterial, "Internal-GUITextureClipText.shader"); }

Matrix4x4f CalcGUIClipMatrix(const Rectf& clipRect)
{
    const float infinity = std::numeric_limits<float>::infinity();
    Matrix4x4f m;
    m.SetIdentity();
    const float sx = clipRect.width > 0.0f ? 0.875f / clipRect.width : infinity;
    const float sy = clipRect.height > 0.0f ? 0.875f / clipRect.height : infinity;
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(0, 3) = 0.0625f - clipRect.x * sx;
    m.Get(1, 3) = 0.0625f - clipRect.y * sy;
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& clipRect)
{
    GetGfxDevice().GetBuiltinParamValues().GetMatrix(kClipMatrixIndex) = CalcGUIClipMatrix(clipRect);
}

void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBAf& tint, int left, int right, int top,
                           int bottom)
{
    Material* material = GetGUIClipMaterial();
    if (material == nullptr || texture == nullptr)
        return;
    DrawGUITexture(rect, texture, left, right, top, bottom, ColorRGBA32::FromColorRGBAf(tint), material);
}
