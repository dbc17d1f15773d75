// The style's state choice, pixel snapping and content placement.
#include "Runtime/IMGUI/GUIStyleLayout.h"
#include <algorithm>
#include <cmath>

namespace
{
// Halves go up for negative values too, so -2.5 gives -2 where std::round would give -3. Rounding
// therefore behaves the same on both sides of zero.
float Round(float v) { return std::floor(v + 0.5f); }
}

const GUIStyleState& GetStyleState(const GUIStyle& style, bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                   bool guiEnabled, GUIStateHasBackground hasBackground)
{
    // Normal, hover, active, focused; then the same four for the "on" look.
    const GUIStyleState* set = &style.m_States[on ? 4 : 0];
    // The result is a reference into the style's own state array, so it is valid only as long as
    // the style is.
    const GUIStyleState& normal = set[0];
    const GUIStyleState& hover = set[1];
    const GUIStyleState& active = set[2];
    const GUIStyleState& focused = set[3];
    const GUIStyleState* candidate = nullptr;
    // Each later test overwrites the candidate, so the order of the tests is the priority: active
    // beats focused, and focused beats hover.
    if (isHover && hasBackground(hover))
        candidate = &hover;
    if (hasKeyboardFocus)
    {
        // A focused control without a focused background borrows the hover look, even when the
        // mouse is elsewhere.
        if (hasBackground(focused))
            candidate = &focused;
        else if (hasBackground(hover))
            candidate = &hover;
    }
    // Being pressed is not enough: once the mouse leaves a held control, it falls back to the
    // focused or normal look.
    if (isHover && isActive && hasBackground(active))
        candidate = &active;
    if (!guiEnabled)
        candidate = nullptr;
    if (candidate != nullptr && hasBackground(*candidate))
        return *candidate;
    // The normal look is returned without asking for a background, so there is a result even for a
    // style that has none.
    return normal;
}

Rectf SnapStyleRect(const GUIStyle& style, const Rectf& rect)
{
    const float width = style.m_FixedWidth != 0 ? style.m_FixedWidth : rect.width;
    const float height = style.m_FixedHeight != 0 ? style.m_FixedHeight : rect.height;
    // The edges are rounded, not the size, so neighbours that share an edge still meet. With x 0.4
    // and width 10.2 the edges become 0 and 11, giving width 11; a neighbour starting at 10.6 also
    // starts at 11.
    const float x0 = Round(rect.x), x1 = Round(rect.x + width);
    const float y0 = Round(rect.y), y1 = Round(rect.y + height);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

GUIContentRects CalcContentRects(const Rectf& r, Vector2f imageSize, Vector2f textSize, int imagePosition, int alignment,
                                 Vector2f contentOffset)
{
    const float iw = imageSize.x, ih = imageSize.y, tw = textSize.x, th = textSize.y;
    float fitW = iw, fitH = ih;
    if (imagePosition >= 0 && imagePosition <= 2 && iw > 0)
    {
        const float availableW = imagePosition == 0 ? r.width - tw : r.width;
        const float availableH = imagePosition == 1 ? r.height - th : r.height;
        // The smaller ratio keeps the proportions, and the cap of 1 means an image is shrunk but
        // not enlarged. Beside text 60 wide in a 100 x 20 rectangle, a 32 x 40 image has ratios
        // 1.25 and 0.5 and becomes 16 x 20.
        float scale = std::min(std::min(availableW / iw, availableH / ih), 1.0f);
        // Text larger than the rectangle leaves negative room; a scale of 0 then drops the image.
        if (imagePosition != 2 && scale < 0)
            scale = 0;
        fitW = Round(iw * scale);
        fitH = Round(ih * scale);
    }
    GUIContentRects out;
    switch (imagePosition)
    {
    case 0:
        out.total = Vector2f(tw + fitW, std::max(fitH, th));
        break;
    case 1:
        out.total = Vector2f(std::max(fitW, tw), th + fitH);
        break;
    case 2:
        out.total = Vector2f(fitW, fitH);
        break;
    case 3:
        out.total = Vector2f(tw, th);
        break;
    default:
        out.total = Vector2f(0, 0);
        break;
    }
    const float factors[] = {0.0f, 0.5f, 1.0f};
    // An alignment of 5 gives column 2 and row 1, the right edge at middle height. Values out of
    // range anchor at the top left.
    const bool aligned = alignment >= 0 && alignment <= 8;
    const float fx = aligned ? factors[alignment % 3] : 0.0f;
    const float fy = aligned ? factors[alignment / 3] : 0.0f;
    const float W = out.total.x, H = out.total.y;
    const float x0 = Round(r.x + fx * (r.width - W) + contentOffset.x);
    const float y0 = Round(r.y + fy * (r.height - H) + contentOffset.y);
    switch (imagePosition)
    {
    case 0:
        if (fitW > 0)
            out.image = Rectf(x0, y0 + (H - fitH) / 2, fitW, fitH);
        // With an image the text starts one pixel after it; without one it takes the image's place
        // at x0.
        if (tw > 0)
            out.text = Rectf(fitW > 0 ? x0 + fitW + 1 : x0, y0 + (H - th) / 2, tw, th);
        break;
    case 1:
        // Half the difference can be a fraction, so it is rounded again: widths 41 and 16 give
        // 12.5, which becomes 13.
        if (fitW > 0)
            out.image = Rectf(Round(x0 + (W - fitW) / 2), y0, fitW, fitH);
        if (tw > 0)
            out.text = Rectf(Round(x0 + (W - tw) / 2), y0 + fitH, tw, th);
        break;
    case 2:
        if (fitW > 0)
            out.image = Rectf(Round(x0 + (W - fitW) / 2), y0, fitW, fitH);
        break;
    case 3:
        if (tw > 0)
            out.text = Rectf(x0, y0, tw, th);
        break;
    default:
        break;
    }
    return out;
}
