/*
 * Draws a GUI style's background, image and text, and measures and hit-tests the same content for
 * layout and text editing. DrawStyle and DrawStyleWithTextSelection snap the rectangle, choose one
 * state and hand it to the background pass and then to the content pass; a selection is drawn
 * between the two, so the glyphs land on top of it. The sizing functions share MeasureText,
 * ImageSize and CombineContent, and the cursor functions lay text out with the same settings as
 * the drawing. The GUI clip rectangle is shared state: a narrowed clip is set back to
 * context.visibleRect once the drawing under it is done.
 */
#include "Runtime/IMGUI/Drawing/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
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
// Works per component, alpha included, so stacked tints fade each other: alpha 0.5 by 0.5 gives
// 0.25.
ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

Rectf Intersect(const Rectf& a, const Rectf& b)
{
    // Disjoint rectangles come out with zero size, not negative: spans 0 to 10 and 20 to 30 give
    // x0 = 20, x1 = 10 and a width of 0, which DrawStyleContent tests for.
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Font* StyleFont(const GUIStyle& style)
{
    // The style's own font wins; an ID of 0 means it has none and takes the current default, which
    // may itself be 0.
    const int32_t id = style.m_Font != 0 ? style.m_Font : GetGUIStyleDefaultFont();
    // Null: the text layout falls back to the built-in default font.
    return PPtr<Font>(id).Resolve();
}

// Resolved from the instance ID on each call and not kept, so the callers must handle null.
Texture2D* Background(const GUIStyleState& state) { return PPtr<Texture2D>(state.m_Background).Resolve(); }
}

// Handed to GetStyleState as a callback by both drawing entry points.
bool GUIStateHasTexture(const GUIStyleState& state) { return Background(state) != nullptr; }

void DrawStyleBackground(const GUIStyle& style, const Rectf& rect, const GUIStyleState& state, const GUIDrawContext& context)
{
    // Set before the texture check, so a state without a background still leaves the visible
    // rectangle as the clip.
    SetGUIClipRect(context.visibleRect);
    Texture2D* background = Background(state);
    if (background == nullptr)
        return;
    // Disabling halves the alpha alone and leaves the colour: an alpha of 0.8 becomes 0.4.
    ColorRGBAf tint = Multiply(context.color, context.backgroundColor);
    if (!context.enabled)
        tint.a *= 0.5f;
    const RectOffset& o = style.m_Overflow;
    // Overflow pushes the edges outward, so the origin moves by left and top while the size gains
    // both sides: x 10 and width 100 with left 2 and right 3 give x 8 and width 105. Negative
    // values shrink the rectangle.
    const Rectf grown(rect.x - float(o.left), rect.y - float(o.top), rect.width + float(o.left + o.right),
                      rect.height + float(o.top + o.bottom));
    // The insets go in as left, right, top, bottom, which is also the field order of RectOffset.
    const RectOffset& b = style.m_Border;
    DrawGUITextureClipped(grown, background, tint, b.left, b.right, b.top, b.bottom);
}

void DrawTextMesh(const GUIStyle& style, const Rectf& rect, CachedTextMesh& textMesh)
{
    Material* material = GetGUIClipTextMaterial();
    if (material == nullptr)
        return;
    // Static, so the two names are looked up on the first call only.
    static const int colorID = GetFastPropertyNameID("_Color");
    static const int mainTexID = GetFastPropertyNameID("_MainTex");
    material->SetColor(colorID, ColorRGBAf(1, 1, 1, 1));
    // The mesh's glyphs belong to the font it was built with, so that font is preferred over the
    // style's.
    Font* font = textMesh.GetFont() != nullptr ? textMesh.GetFont() : StyleFont(style);
    Texture* texture = font != nullptr ? font->GetTexturePPtr().Resolve() : nullptr;
    // A font that has no texture of its own can still supply one through its material. If that
    // fails too, a null texture is set and the drawing goes on.
    if (texture == nullptr && font != nullptr)
        if (Material* fontMaterial = font->GetMaterial().Resolve())
            texture = fontMaterial->GetTexture(mainTexID);
    material->SetTexture(mainTexID, texture);

    GfxDevice& device = GetGfxDevice();
    // The view is replaced outright below, not multiplied, so both matrices are kept here and put
    // back after the last pass for whatever draws next.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Vector2f origin = textMesh.GetTextOrigin(rect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
    device.SetViewMatrix(view);
    // A pass for which SetPass returns null is skipped, and the later passes still run.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ShaderChannelBinding* channels = material->SetPass(pass))
            textMesh.Draw(*channels);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawStyleContent(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image,
                      const GUIStyleState& state, const GUIDrawContext& context)
{
    // The text colour is derived from the image tint before either is faded. Computed after the
    // fade and then halved itself, disabled text would end at a quarter of its alpha instead of
    // half.
    ColorRGBAf imageTint = Multiply(context.color, context.contentColor);
    ColorRGBAf textColor = Multiply(state.m_TextColor, imageTint);
    if (!context.enabled)
    {
        imageTint.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    CachedTextMesh* mesh = nullptr;
    Vector2f textSize(0, 0);
    // Image position 2 shows the image alone, so no mesh is requested and the text size stays zero
    // for the placement.
    if (style.m_ImagePosition != 2 && text.Length() > 0)
    {
        // The colour is part of the request, so the disabled fade has to be applied before this
        // call.
        mesh = GetGeneratorForContent(rect, text, image, StyleFont(style), style.m_Alignment, style.m_WordWrap, style.m_RichText,
                                      ColorRGBA32::FromColorRGBAf(textColor), style.m_FontSize, style.m_FontStyle,
                                      style.m_ImagePosition);
        if (mesh != nullptr)
            textSize = Vector2f(mesh->GetWidth(), mesh->GetHeight());
    }
    Vector2f imageSize(0, 0);
    // Image position 3 shows the text alone; the image then takes no room in the placement.
    if (image != nullptr && style.m_ImagePosition != 3)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
    const RectOffset& p = style.m_Padding;
    // Padding cuts into the rectangle: a width of 100 with 4 left and 6 right leaves 90 for the
    // content.
    const Rectf content(rect.x + float(p.left), rect.y + float(p.top), rect.width - float(p.left + p.right),
                        rect.height - float(p.top + p.bottom));
    const GUIContentRects placed =
        CalcContentRects(content, imageSize, textSize, style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset);
    bool narrowed = false;
    // The tighter clip is needed only when the style clips and the content overflows on at least
    // one axis. Otherwise the visible rectangle is enough.
    if (style.m_TextClipping != 0 && (placed.total.x > content.width || placed.total.y > content.height))
    {
        // The clip moves with the content offset, so that shifted content is cut at its shifted
        // edges.
        const Rectf moved(content.x + style.m_ContentOffset.x, content.y + style.m_ContentOffset.y, content.width,
                          content.height);
        const Rectf clip = Intersect(moved, context.visibleRect);
        // Nothing would show. The clip has not been changed yet, so there is nothing to restore on
        // this path.
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        SetGUIClipRect(clip);
        narrowed = true;
    }
    else
        SetGUIClipRect(context.visibleRect);
    // A zero width in the placement means that the part is not drawn. The text goes first, so an
    // image that overlaps it covers it.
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
    // Culling looks at the vertical extent only, and a rectangle that just touches the edge is
    // still drawn: with y from 0 to 200 visible, one starting at 200 passes and one starting at
    // 201 is skipped.
    if (snapped.y + snapped.height < visible.y || snapped.y > visible.y + visible.height)
        return;
    // Hover counts only while the context allows it; the disabled state is taken into account here
    // as well as in the fades.
    const GUIStyleState& state =
        GetStyleState(style, isHover && context.allowHover, isActive, on, hasKeyboardFocus, context.enabled, GUIStateHasTexture);
    DrawStyleBackground(style, snapped, state, context);
    DrawStyleContent(style, snapped, text, image, state, context);
}

namespace
{
// The text's size as the drawing lays it out: unwrapped for width 0, else
// wrapped to that width. An empty text is one line high, so that an empty
// field keeps the height it has with a letter in it.
Vector2f MeasureText(const GUIStyle& style, const UTF16String& text, float wrapWidth)
{
    // Without a font the height is 0 as well.
    if (text.Length() == 0)
    {
        const Font* font = StyleFont(style);
        return Vector2f(0.0f, font != nullptr ? font->GetLineSpacing(style.m_FontSize) : 0.0f);
    }
    // White will do, because only the mesh's extents are read here.
    CachedTextMesh* mesh =
        GetCachedTextMesh(text, StyleFont(style), style.m_Alignment, 3, wrapWidth, 16.0f, 1.0f, style.m_RichText, true,
                          ColorRGBA32(255, 255, 255, 255), style.m_FontSize, style.m_FontStyle);
    return Vector2f(mesh->GetWidth(), mesh->GetHeight());
}

Vector2f ImageSize(const GUIStyle& style, Texture* image)
{
    // The same rule as in DrawStyleContent, so the measured size leaves out the image exactly when
    // the drawing does.
    if (image == nullptr || style.m_ImagePosition == 3)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
}

// Image and text side by side (0), stacked (1), the image alone (2) or the text alone (3).
Vector2f CombineContent(int imagePosition, Vector2f image, Vector2f text)
{
    // An image of 16 by 16 with text of 40 by 12 gives 56 by 16 side by side and 40 by 28 stacked.
    // Values other than 0, 1 and 2 count as text alone.
    switch (imagePosition)
    {
    case 0:
        return Vector2f(image.x + text.x, std::max(image.y, text.y));
    case 1:
        return Vector2f(std::max(image.x, text.x), image.y + text.y);
    case 2:
        return image;
    default:
        return text;
    }
}
} // namespace

Vector2f CalcStyleSize(const GUIStyle& style, const UTF16String& text, Texture* image)
{
    // With both axes fixed the content cannot change the result, so the text layout is skipped.
    if (style.m_FixedWidth != 0.0f && style.m_FixedHeight != 0.0f)
        return Vector2f(style.m_FixedWidth, style.m_FixedHeight);
    const Vector2f textSize = style.m_ImagePosition == 2 ? Vector2f(0.0f, 0.0f) : MeasureText(style, text, 0.0f);
    Vector2f size = CombineContent(style.m_ImagePosition, ImageSize(style, image), textSize);
    size.x += float(style.m_Padding.left + style.m_Padding.right);
    size.y += float(style.m_Padding.top + style.m_Padding.bottom);
    // Applied after the padding was added, so a fixed size is the full outer size and not the size
    // of the content.
    if (style.m_FixedWidth != 0.0f)
        size.x = style.m_FixedWidth;
    if (style.m_FixedHeight != 0.0f)
        size.y = style.m_FixedHeight;
    return size;
}

float CalcStyleHeight(const GUIStyle& style, const UTF16String& text, Texture* image, float width)
{
    if (style.m_FixedHeight != 0.0f)
        return style.m_FixedHeight;
    const Vector2f imageSize = ImageSize(style, image);
    float wrap = 0.0f;
    if (style.m_WordWrap)
    {
        // Width 100 with padding 10 and 10 wraps at 80, or at 64 beside an image 16 wide. The
        // floor of 1 matters because MeasureText takes 0 as unwrapped, so a control too narrow for
        // its padding would otherwise be measured as unwrapped text.
        wrap = std::max(1.0f, width - float(style.m_Padding.left + style.m_Padding.right));
        if (style.m_ImagePosition == 0)
            wrap = std::max(1.0f, wrap - imageSize.x);
    }
    const Vector2f textSize = style.m_ImagePosition == 2 ? Vector2f(0.0f, 0.0f) : MeasureText(style, text, wrap);
    return CombineContent(style.m_ImagePosition, imageSize, textSize).y + float(style.m_Padding.top + style.m_Padding.bottom);
}

void CalcStyleMinMaxWidth(const GUIStyle& style, const UTF16String& text, Texture* image, float& minWidth, float& maxWidth)
{
    if (style.m_FixedWidth != 0.0f)
    {
        // A fixed width leaves no range, so both outputs get it, without padding on top.
        minWidth = maxWidth = style.m_FixedWidth;
        return;
    }
    const Vector2f imageSize = ImageSize(style, image);
    const float textWidth = style.m_ImagePosition == 2 ? 0.0f : MeasureText(style, text, 0.0f).x;
    // Wrapping text can be squeezed to 32 at most: a text 100 wide gives a minimum of 32 and a
    // maximum of 100, one 20 wide gives 20 for both. Without wrapping the two are equal.
    const float textMin = style.m_WordWrap ? std::min(textWidth, 32.0f) : textWidth;
    const float padding = float(style.m_Padding.left + style.m_Padding.right);
    // Only the x of the combination is used, so the text height is passed as 0.
    maxWidth = CombineContent(style.m_ImagePosition, imageSize, Vector2f(textWidth, 0.0f)).x + padding;
    minWidth = CombineContent(style.m_ImagePosition, imageSize, Vector2f(textMin, 0.0f)).x + padding;
}

namespace
{
// The drawing's text entry for the content and the rectangle its text origin is taken in.
CachedTextMesh* CursorMesh(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, Rectf& textRect)
{
    const RectOffset& p = style.m_Padding;
    textRect = Rectf(rect.x + float(p.left) + style.m_ContentOffset.x, rect.y + float(p.top) + style.m_ContentOffset.y,
                     rect.width - float(p.left + p.right), rect.height - float(p.top + p.bottom));
    // Side by side, the text starts to the right of the image, so the image's width comes off the
    // left of the text's rectangle.
    if (image != nullptr && style.m_ImagePosition == 0)
    {
        const float imageWidth = float(image->GetDataWidth());
        textRect.x += imageWidth;
        textRect.width -= imageWidth;
    }
    // Font, alignment, wrapping and image position must match the request in DrawStyleContent, or
    // the cursor would drift from the drawn glyphs. The colour may differ, since only positions
    // are read.
    return GetGeneratorForContent(rect, text, image, StyleFont(style), style.m_Alignment, style.m_WordWrap, style.m_RichText,
                                  ColorRGBA32(255, 255, 255, 255), style.m_FontSize, style.m_FontStyle, style.m_ImagePosition);
}
} // namespace

Vector2f GetStyleCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, int index)
{
    Rectf textRect;
    const CachedTextMesh* mesh = CursorMesh(style, rect, text, image, textRect);
    // Without a mesh the cursor sits at the top left of the text's rectangle, content offset
    // included.
    return mesh != nullptr ? mesh->GetCursorPosition(textRect, index) : Vector2f(textRect.x, textRect.y);
}

int GetStyleCursorStringIndex(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, Vector2f point)
{
    Rectf textRect;
    const CachedTextMesh* mesh = CursorMesh(style, rect, text, image, textRect);
    return mesh != nullptr ? mesh->GetCursorIndexAtPosition(textRect, point) : 0;
}

int GetStyleNumCharactersThatFitWithinWidth(const GUIStyle& style, const UTF16String& text, float width)
{
    if (text.Length() == 0)
        return 0;
    Font* font = StyleFont(style);
    // Advances are read from a font object directly, so the built-in font is resolved here. With
    // no font at all the answer is -1, as for a missing glyph.
    if (font == nullptr)
        font = GetBuiltinDefaultFont();
    if (font == nullptr)
        return -1;
    // The glyphs are cached at the size and font style they are measured at, so
    // that a style with its own size does not read them as missing.
    font->CacheFontForText(text.Data(), text.Length(), style.m_FontSize, style.m_FontStyle);
    const float available = width - float(style.m_Padding.left + style.m_Padding.right);
    float used = 0.0f;
    for (int i = 0; i < text.Length(); ++i)
    {
        // An advance of exactly zero is read as a missing glyph. Otherwise widths add up until
        // they pass the limit: 40 available and advances of 15 give 15, 30, then 45 at index 2, so
        // 2 characters fit. A text that fills the width exactly still fits, since the comparison
        // is strict.
        const float advance = font->GetCharacterWidth(text.Data()[i], style.m_FontSize, style.m_FontStyle);
        if (advance == 0.0f)
            return -1;
        used += advance;
        if (available < used)
            return i;
    }
    return text.Length();
}

namespace
{
float StyleLineHeight(const GUIStyle& style)
{
    const Font* font = StyleFont(style);
    return font != nullptr ? font->GetLineSpacing(style.m_FontSize) : 0.0f;
}

void DrawSolid(const Rectf& rect, const ColorRGBAf& colour)
{
    // A white texture multiplied by the tint gives a flat fill.
    DrawGUITextureClipped(rect, GetWhiteTexture(), colour, 0, 0, 0, 0);
}

// Where selections and cursors are drawn: the content rectangle, and the
// clip, which a clipping style narrows to its content moved by its offsets.
struct SelectionArea
{
    // Holds the moved clip instead of the padded rectangle when narrowed is set, so lines running
    // to its right edge end at the clip.
    Rectf content;
    // Tells the caller that it must set the clip back to the visible rectangle when it has
    // finished drawing.
    bool narrowed = false;
};

SelectionArea BeginSelectionArea(const GUIStyle& style, const Rectf& rect, const GUIDrawContext& context)
{
    const RectOffset& p = style.m_Padding;
    SelectionArea area;
    area.content = Rectf(rect.x + float(p.left), rect.y + float(p.top), rect.width - float(p.left + p.right),
                         rect.height - float(p.top + p.bottom));
    SetGUIClipRect(context.visibleRect);
    if (style.m_TextClipping != 0)
    {
        Rectf clip = Intersect(area.content, context.visibleRect);
        clip.x += style.m_ContentOffset.x + style.m_ClipOffset.x;
        clip.y += style.m_ContentOffset.y + style.m_ClipOffset.y;
        area.content = clip;
        SetGUIClipRect(clip);
        area.narrowed = true;
    }
    return area;
}

Vector2f SelectionPosition(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, int index)
{
    // Takes the editor's scroll off the laid out position: a cursor at x 120 with a clip offset of
    // 30 is drawn at 90.
    const Vector2f p = GetStyleCursorPixelPosition(style, rect, text, image, index);
    return Vector2f(p.x - style.m_ClipOffset.x, p.y - style.m_ClipOffset.y);
}

void DrawSelectionOrCursor(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, int first, int last,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor, const GUIDrawContext& context)
{
    if (!context.enabled)
        return;
    const float line = StyleLineHeight(style);
    const SelectionArea area = BeginSelectionArea(style, rect, context);
    // Equal indices mean there is no selection, only a cursor.
    if (first == last)
    {
        Vector2f p = SelectionPosition(style, rect, text, image, first);
        // At the end of the text the cursor can fall on the right edge or beyond, where it would
        // not show. It moves one pixel left: with x 10 and width 100, a cursor at 110 is drawn at
        // 109.
        if (text.Length() == first && p.x >= rect.x + rect.width)
            p.x -= 1.0f;
        DrawSolid(Rectf(p.x, p.y, 1.0f, line), Multiply(context.color, cursorColor));
    }
    else
    {
        const ColorRGBAf colour = Multiply(context.color, selectionColor);
        // The two indices may come in either order, as when a selection is dragged backwards, so
        // they are sorted first.
        const Vector2f p = SelectionPosition(style, rect, text, image, std::min(first, last));
        const Vector2f q = SelectionPosition(style, rect, text, image, std::max(first, last));
        const Rectf& c = area.content;
        // Both ends on one line take a single rectangle, one pixel wider than the distance: from
        // 20 to 50 it is 31 wide.
        if (p.y == q.y)
            DrawSolid(Rectf(p.x, p.y, q.x - p.x + 1.0f, line), colour);
        else
        {
            // Over several lines there are three parts: the first line to the right edge, the full
            // lines between, and the last line up to its end. With a line height of 15, a start at
            // y 0 and an end at y 45, the middle block starts at 15 and is 30 high; for
            // neighbouring lines its height is 0.
            DrawSolid(Rectf(p.x, p.y, c.x + c.width - p.x, line), colour);
            DrawSolid(Rectf(c.x, p.y + line, c.width, q.y - p.y - line), colour);
            // A selection that ends at the left edge covers nothing on its last line, so the extra
            // pixel is not drawn there.
            if (q.x != c.x)
                DrawSolid(Rectf(c.x, q.y, q.x - c.x + 1.0f, line), colour);
        }
    }
    if (area.narrowed)
        SetGUIClipRect(context.visibleRect);
}

void DrawCompositionUnderline(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, int first,
                              int last, const GUIStyleState& state, const GUIDrawContext& context)
{
    if (!context.enabled)
        return;
    const float line = StyleLineHeight(style);
    const SelectionArea area = BeginSelectionArea(style, rect, context);
    const ColorRGBAf colour = Multiply(Multiply(context.color, state.m_TextColor), context.contentColor);
    // The thickness grows with the line but never drops under a pixel: a line of 20 gives
    // thickness 1 at offset 18, a line of 100 gives 3 at offset 94.
    const float thickness = std::max(1.0f, 0.03f * line), offset = 0.95f * line - 1.0f;
    const Vector2f q = SelectionPosition(style, rect, text, image, std::max(first, last));
    Vector2f at = SelectionPosition(style, rect, text, image, std::min(first, last));
    const Rectf& c = area.content;
    // Rows above the last one are underlined to the right edge. The tolerance keeps a small
    // rounding difference in y from adding a row, and each step is a whole number of pixels: a
    // line height of 15.5 advances by 16.
    while (at.y < q.y - 0.01f)
    {
        DrawSolid(Rectf(at.x, at.y + offset, c.x + c.width - at.x + 1.0f, thickness), colour);
        at = Vector2f(c.x, at.y + std::ceil(line));
    }
    DrawSolid(Rectf(at.x, at.y + offset, q.x - at.x + 1.0f, thickness), colour);
    if (area.narrowed)
        SetGUIClipRect(context.visibleRect);
}
} // namespace

void DrawStyleWithTextSelection(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, bool isHover,
                                bool isActive, bool on, bool hasKeyboardFocus, const GUITextSelection& selection,
                                const GUIDrawContext& context)
{
    if (!IsGfxDevice())
        return;
    const Rectf snapped = SnapStyleRect(style, rect);
    const GUIStyleState& state =
        GetStyleState(style, isHover, isActive, on, hasKeyboardFocus, context.enabled, GUIStateHasTexture);
    DrawStyleBackground(style, snapped, state, context);
    // Without the keyboard focus the control draws as background and content alone.
    if (hasKeyboardFocus)
    {
        if (selection.asComposition)
        {
            // The underline spans the composition. Passing the last index twice then makes
            // DrawSelectionOrCursor draw a cursor at its end and no selection.
            DrawCompositionUnderline(style, snapped, text, image, selection.first, selection.last, state, context);
            DrawSelectionOrCursor(style, snapped, text, image, selection.last, selection.last, selection.cursorColor,
                                  selection.selectionColor, context);
        }
        else
            DrawSelectionOrCursor(style, snapped, text, image, selection.first, selection.last, selection.cursorColor,
                                  selection.selectionColor, context);
    }
    // Comes last, so that the selection's fill lies behind the text and does not cover it.
    DrawStyleContent(style, snapped, text, image, state, context);
}

void DrawStyleCursor(const GUIStyle& style, const Rectf& rect, const UTF16String& text, Texture* image, int index,
                     const ColorRGBAf& cursorColor, const GUIDrawContext& context)
{
    if (!IsGfxDevice() || !context.enabled)
        return;
    // The rectangle is used as given, whereas DrawStyleWithTextSelection snaps it first.
    const Vector2f p = SelectionPosition(style, rect, text, image, index);
    DrawSolid(Rectf(p.x, p.y, 1.0f, StyleLineHeight(style)), Multiply(context.color, cursorColor));
}
