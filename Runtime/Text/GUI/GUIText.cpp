// GUIText: fields and transfers, the font and material choice, and drawing
// the cached layout in pixel-correct or scaled placement.
#include "Runtime/Text/GUI/GUIText.h"

#include <cmath>
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/IMGUI/TextLayout/UTF16String.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

namespace
{
// The builtin "Arial.ttf", fetched when first needed; a failed fetch is retried.
PPtr<Font> g_DefaultFont;

// Halves go towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2, where std::round would
// give -3.
float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

Transform* TransformOf(Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->QueryTransform()) : nullptr;
}

Font* FetchDefaultFont()
{
    // Resolved on each call, so a font that has since been unloaded is fetched again.
    if (Font* font = g_DefaultFont.Resolve())
        return font;
    Font* font = static_cast<Font*>(GetBuiltinResourceManager().GetResource(kClassFont, "Arial.ttf"));
    g_DefaultFont = PPtr<Font>(font);
    return font;
}
}

// Sets the placement and layout fields only; text, font, material, colour, size and style are not
// touched here.
void GUIText::Reset()
{
    GUIElement::Reset();
    m_Alignment = 0;
    m_Anchor = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = true;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// Lists the fields that are stored. A new field that must be kept needs a line here, under a name
// that then stays fixed.
template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", 0x800);
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Alignment, "m_Alignment", 0x800);
    TRANSFER(m_PixelOffset);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_TabSize);
    TRANSFER(m_Font);
    TRANSFER(m_Material);
    TRANSFER(m_FontSize);
    TRANSFER(m_FontStyle);
    TRANSFER(m_Color);
    TRANSFER(m_PixelCorrect);
    TRANSFER(m_RichText);
}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)
IMPLEMENT_ENGINE_CLASS(GUIText)

void GUIText::CleanupClass() { g_DefaultFont = PPtr<Font>(); }

// The fallback is returned without being stored, so the element's own font reference stays unset.
Font* GUIText::GetFont()
{
    if (Font* font = m_Font.Resolve())
        return font;
    return FetchDefaultFont();
}

void GUIText::SetMaterial(Material* material) { m_Material = PPtr<Material>(material); }

// Chooses the pair to draw with. The element's own font and material come first, then the font's
// material, and the default font fills whatever is still missing.
std::pair<Font*, Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font.Resolve();
    Material* material = m_Material.Resolve();
    // Only the element's own font is asked here; the default font's material is considered last.
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial().Resolve();
    if (font != nullptr && material != nullptr)
        return {font, material};
    Font* fallback = g_DefaultFont.Resolve();
    if (fallback == nullptr)
    {
        fallback = FetchDefaultFont();
        if (fallback == nullptr)
        {
            LogReport(LogMode::Info, "Couldn't load default font!", {});
            return {nullptr, nullptr};
        }
        if (fallback->GetMaterial().Resolve() == nullptr)
        {
            LogReport(LogMode::Info, "Couldn't load default font material!", {});
            return {nullptr, nullptr};
        }
    }
    // The halves are filled separately: a material set without a font is used with the default
    // font, and a font without a material borrows the default font's.
    return {font != nullptr ? font : fallback, material != nullptr ? material : fallback->GetMaterial().Resolve()};
}

// Used by both drawing and GetScreenRect, so the two work from the same mesh and origin. The mesh
// comes from the text cache and neither caller frees it.
CachedTextMesh* GUIText::LayOut(Font* font, Vector2f& offset)
{
    const UTF16String text = UTF16String::FromUTF8(m_Text);
    CachedTextMesh* laid = GetCachedTextMesh(text, font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText,
                                             m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
    // The rectangle is built from the text's own size: a text 100 wide and 20 high gives (0, 0,
    // -100, 40).
    offset = laid->GetTextOrigin(Rectf(0.0f, 0.0f, -laid->GetWidth(), 2.0f * laid->GetHeight()));
    return laid;
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    const auto [font, material] = GetFontAndMaterial();
    if (font == nullptr || material == nullptr)
        return;
    Vector2f offset;
    CachedTextMesh* laid = LayOut(font, offset);
    // Leaves before any device state is changed when the layout produced nothing to draw.
    if (laid->GetMesh() == nullptr || laid->GetMesh()->GetIndexCount() == 0)
        return;
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Never read; it works through its lifetime, and has to exist before the matrices below are
    // changed.
    DeviceMatricesState savedMatrices;
    const float w = laid->GetWidth();
    // Centred text moves by half its width, rounded in pixel-correct mode to stay on whole pixels:
    // a width of 51 moves it by 26.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? RoundHalfUp(w * 0.5f) : w * 0.5f;
    else if (m_Alignment == 2)
        offset.x += w;
    const Vector3f p = transform->GetPosition();
    Matrix4x4f view;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true);
        // For a camera 800 wide, a position of 0.5 and an offset of 10.3 give 410.3, rounded to
        // 410 so that glyphs line up with pixels.
        const float x = RoundHalfUp(cameraRect.width * p.x + m_PixelOffset.x);
        const float y = RoundHalfUp(cameraRect.height * p.y + m_PixelOffset.y);
        view.SetTranslate(Vector3f(x, y, 0.0f));
        // Turns the layout's downward y into the screen's upward y. The next line negates offset.y
        // to match: with y 300 and offset.y 20, a vertex at 5 lands at 300 - (5 - 20) = 315.
        view.Scale(Vector3f(1.0f, -1.0f, 1.0f));
        view.Translate(Vector3f(offset.x, -offset.y, 0.0f));
    }
    else
    {
        Matrix4x4f projection;
        // The view is a unit square here, so the transform's position is used directly as a
        // fraction of it.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        const Vector3f s = transform->GetLossyScale();
        const float sx = s.x * (font->GetPixelScale() * 0.05f);
        // The negative factor flips y, as the -1 scale does in the other branch. With scale and
        // pixel scale 1, sy is -0.05, so offset.y 2 raises a position of 0.5 to 0.6.
        const float sy = s.y * (font->GetPixelScale() * -0.05f);
        view.SetTranslate(Vector3f(p.x + offset.x * sx, p.y - offset.y * sy, 0.0f));
        view.Scale(Vector3f(sx, sy, 1.0f));
    }
    device.SetViewMatrix(view);
    // A pass that yields no channel binding is skipped and the remaining ones still draw.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ShaderChannelBinding* channels = material->SetPass(pass))
            laid->Draw(*channels);
}

// Placed in the camera rectangle, as drawing places the text (the window's
// size would put it elsewhere under a camera covering part of the window).
Rectf GUIText::GetScreenRect(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Font* font = GetFontAndMaterial().first;
    Transform* transform = TransformOf(*this);
    if (font == nullptr || transform == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2f offset;
    CachedTextMesh* laid = LayOut(font, offset);
    const float w = laid->GetWidth(), h = laid->GetHeight();
    const Vector3f p = transform->GetPosition();
    Rectf rect;
    if (m_PixelCorrect)
    {
        const float x = RoundHalfUp(cameraRect.width * p.x + m_PixelOffset.x);
        const float y = RoundHalfUp(cameraRect.height * p.y + m_PixelOffset.y);
        // Starts at the text's top edge and extends downward, hence the negative height, which is
        // turned round below.
        rect = Rectf(x + offset.x, y + offset.y, w, -h);
    }
    else
    {
        const Vector3f s = transform->GetLossyScale();
        const float sx = s.x * (font->GetPixelScale() * 0.05f);
        const float sy = s.y * (font->GetPixelScale() * -0.05f);
        // Works in view fractions as drawing does, then multiplies by the camera's size to give
        // pixels.
        rect = Rectf((p.x + offset.x * sx) * cameraRect.width, (p.y - offset.y * sy) * cameraRect.height,
                     w * sx * cameraRect.width, h * sy * cameraRect.height);
    }
    // HitTest needs a positive height, or no point could lie inside. A rectangle at y 300 with
    // height -20 becomes y 280 with height 20.
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}
