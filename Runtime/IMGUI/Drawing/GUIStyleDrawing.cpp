#include "Runtime/IMGUI/Drawing/GUIStyleDrawing.h"

#include <cmath>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/Drawing/GUIDrawing.h"
#include "Runtime/IMGUI/GUIStyleLayout.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/IMGUI/TextLayout/UTF16String.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

namespace
{
ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Font* StyleFont(const GUIStyle& style)
{
    const int32_t id = style.m_Font != 0 ? style.m_Font : GetGUIStyleDefaultFont();
    // Null: the text layout falls back to the built-in default font.
    return PPtr<Font>(id).Resolve();
}

Texture2D* Background(const GUIStyleState& state) { return PPtr<Texture2D>(state.m_Background).Resolve(); }
}

bool GUIStateHasTexture(const GUIStyleState& state) { return Background(state) != nullptr; }

void DrawStyleBackground(const GUIStyle& style, const Rectf& rect, const GUIStyleState& state, const GUIDrawContext& context)
{
    SetGUIClipRect(context.visibleRect);
    Texture2D* background = Background(state);
    if (background == nullptr)
        return;
    ColorRGBAf tint = Multiply(context.color, context.backgroundColor);
    if (!context.enabled)
        tint.a *= 0.5f;
    const RectOffset& o = style.m_Overflow;
    const Rectf grown(rect.x - float(o.left), rect.y - float(o.top), rect.width + float(o.left + o.right),
                      rect.height + float(o.top + o.bottom));
    const RectOffset& b = style.m_Border;
    DrawGUITextureClipped(grown, background, tint, b.left, b.right, b.top, b.bottom);
}

void DrawTextMesh(const GUIStyle& style, const Rectf& rect, CachedTextMesh& textMesh)
{
    Material* material = GetGUIClipTextMaterial();
    if (material == nullptr)
        return;
    static const int colorID = GetFastPropertyNameID("_Color");
    static const int mainTexID = GetFastPropertyNameID("_MainTex");
    material->SetColor(colorID, ColorRGBAf(1, 1, 1, 1));
    Font* font = textMesh.GetFont() != nullptr ? textMesh.GetFont() : StyleFont(style);
    Texture* texture = font != nullptr ? font->GetTexturePPtr().Resolve() : nullptr;
    if (texture == nullptr && font != nullptr)
        if (Material* fontMaterial = font->GetMaterial().Resolve())
            texture = fontMaterial->GetTexture(mainTexID);
    material->SetTexture(mainTexID, texture);

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Vector2f origin = textMesh.GetTextOrigin(rect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    device.SetViewMatrix(view);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ShaderChannelBinding* channels = material->SetPass(pass))
            textMesh.Draw(*channels);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawStyleContent(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image,
                      const GUIStyleState& state, const GUIDrawContext& context)
{
    ColorRGBAf imageTint = Multiply(context.color, context.contentColor);
    ColorRGBAf textColor = Multiply(state.m_TextColor, imageTint);
    if (!context.enabled)
    {
        imageTint.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    CachedTextMesh* mesh = nullptr;
    Vector2f textSize(0, 0);
    if (style.m_ImagePosition != 2 && text.Length() > 0)
    {
        mesh = GetGeneratorForContent(rect, text, image, StyleFont(style), style.m_Alignment, style.m_WordWrap, style.m_RichText,
                                      ColorRGBA32::FromColorRGBAf(textColor), style.m_FontSize, style.m_FontStyle,
                                      style.m_ImagePosition);
        if (mesh != nullptr)
            textSize = Vector2f(mesh->GetWidth(), mesh->GetHeight());
    }
    Vector2f imageSize(0, 0);
    if (image != nullptr && style.m_ImagePosition != 3)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
    const RectOffset& p = style.m_Padding;
    const Rectf content(rect.x + float(p.left), rect.y + float(p.top), rect.width - float(p.left + p.right),
                        rect.height - float(p.top + p.bottom));
    const GUIContentRects placed =
        CalcContentRects(content, imageSize, textSize, style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset);
    bool narrowed = false;
    if (style.m_TextClipping != 0 && (placed.total.x > content.width || placed.total.y > content.height))
    {
        const Rectf moved(content.x + style.m_ContentOffset.x, content.y + style.m_ContentOffset.y, content.width,
                          content.height);
        const Rectf clip = Intersect(moved, context.visibleRect);
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        SetGUIClipRect(clip);
        narrowed = true;
    }
    else
        SetGUIClipRect(context.visibleRect);
    if (mesh != nullptr && placed.text.width != 0.0f)
        DrawTextMesh(style, placed.text, *mesh);
    if (image != nullptr && placed.image.width != 0.0f)
        DrawGUITextureClipped(placed.image, image, imageTint, 0, 0, 0, 0);
    if (narrowed)
        SetGUIClipRect(context.visibleRect);
}

void DrawStyle(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive,
               bool on, bool hasKeyboardFocus, const GUIDrawContext& context)
{
    // Without a device (headless script hosts) the controls keep their logic and draw nothing.
    if (!IsGfxDevice())
        return;
    const Rectf snapped = SnapStyleRect(style, rect);
    const Rectf& visible = context.visibleRect;
    if (snapped.y + snapped.height < visible.y || snapped.y > visible.y + visible.height)
        return;
    const GUIStyleState& state =
        GetStyleState(style, isHover && context.allowHover, isActive, on, hasKeyboardFocus, context.enabled, GUIStateHasTexture);
    DrawStyleBackground(style, snapped, state, context);
    DrawStyleContent(style, snapped, text, image, state, context);
}
