// The GUI clip stack: nested areas clipped against their parents, and the
// event's mouse rewritten into the topmost one.
#include "Runtime/IMGUI/State/GUIClipStack.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/IMGUI/State/GUIClipHooks.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
constexpr int kScrollWheel = 6;

Vector2f Add(Vector2f a, Vector2f b) { return Vector2f(a.x + b.x, a.y + b.y); }
Vector2f Sub(Vector2f a, Vector2f b) { return Vector2f(a.x - b.x, a.y - b.y); }
}

// The scroll offset cancels the origin: a child pushed at x 50 lands at 50 - 10000 + 10000 = 50.
// The global scroll offset stays 0, so children add up only their own scrolling.
const GUIClipEntry GUIClipStack::kRoot = {
    .rect = Rectf(-10000, -10000, 40000, 40000),
    .screenRect = Rectf(-10000, -10000, 40000, 40000),
    .scrollOffset = Vector2f(10000, 10000),
    .globalScrollOffset = Vector2f(0, 0),
    .renderOffset = Vector2f(0, 0),
};

// The point is taken to lie at z = 0, which is why the matrix's third column does not appear.
Vector2f GUIClipStack::TransformPoint(const Matrix4x4f& m, Vector2f p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3)) / w,
                    (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3)) / w);
}

void GUIClipStack::Begin(InputEvent& event)
{
    // The event must still hold absolute coordinates here, since Apply overwrites them at the end.
    // These two saved points are the source for every later rewrite: a mouse at 100 with delta 5
    // gives a previous position of 95.
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsolutePreviousMousePosition = Sub(event.mousePosition, event.mouseDelta);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Entries.clear();
    m_Entries.push_back(kRoot);
    Apply(event, m_Entries.back());
}

void GUIClipStack::End(InputEvent& event)
{
    const bool quiet = event.type == InputEvent::kIgnore || event.type == InputEvent::kUsed;
    // Pop refuses to remove the root, so the stack is empty here only after Reset, after an
    // earlier End or before the first Begin. The event's mouse is then left as it is.
    if (m_Entries.empty())
    {
        if (!quiet)
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
        return;
    }
    if (m_Entries.size() > 1 && !quiet)
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    // Only one entry goes, even when pushes were left open; the next Begin clears the others.
    m_Entries.pop_back();
    // Puts the absolute mouse back into the event. The difference of the saved points is the delta
    // Begin received, so this also holds for the wheel, whose delta is not a movement.
    event.mousePosition = m_AbsoluteMousePosition;
    event.mouseDelta = Sub(m_AbsoluteMousePosition, m_AbsolutePreviousMousePosition);
}

void GUIClipStack::Push(InputEvent& event, const Rectf& s, Vector2f o, Vector2f ro, bool resetOffset)
{
    if (m_Entries.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry p = m_Entries.back();
    // The pushed rectangle is in the parent's local coordinates; adding the parent's origin and
    // scroll offset makes it absolute.
    float x = s.x + p.rect.x + p.scrollOffset.x;
    float y = s.y + p.rect.y + p.scrollOffset.y;
    // An area that starts left of or above its parent keeps its content where
    // it was by moving the cut-off part into its scroll offset.
    if (x < p.rect.x)
    {
        // With the parent at 100, no parent scroll and s.x = -20, x is 80: the offset takes -20
        // and x becomes 100, so local 0 still lies at 80.
        o.x += x - p.rect.x;
        x = p.rect.x;
    }
    if (y < p.rect.y)
    {
        o.y += y - p.rect.y;
        y = p.rect.y;
    }
    // The right edge is worked out from the pushed rectangle, not from the clamped x, so cutting
    // off the left does not push it outwards. In the example above, a width of 50 ends at 130 and
    // leaves 30 visible.
    const float right = std::min(p.scrollOffset.x + p.rect.x + s.x + s.width, p.rect.x + p.rect.width);
    const float bottom = std::min(p.scrollOffset.y + p.rect.y + s.y + s.height, p.rect.y + p.rect.height);
    GUIClipEntry entry;
    // An area wholly outside its parent would get a negative size; the maximum makes it zero, and
    // then the mouse cannot be inside it.
    entry.rect = Rectf(x, y, std::max(right, x) - x, std::max(bottom, y) - y);
    entry.screenRect = s;
    entry.scrollOffset = o;
    // Uses the offset after the cut-off part was moved into it, so the sum includes clipping as
    // well as scrolling.
    entry.globalScrollOffset = Add(p.globalScrollOffset, o);
    // A reset starts afresh from this area's absolute content origin; otherwise the parent's
    // render offset carries on and only ro is added.
    entry.renderOffset = resetOffset ? Vector2f(x + o.x + ro.x, y + o.y + ro.y) : Add(p.renderOffset, ro);
    m_Entries.push_back(entry);
    Apply(event, m_Entries.back());
}

void GUIClipStack::Pop(InputEvent& event)
{
    // The root has to stay until End, because Apply needs a topmost entry.
    if (m_Entries.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Entries.pop_back();
    // The parent's mouse is computed again from the saved absolute points rather than by undoing
    // the push, so nesting adds no rounding drift.
    Apply(event, m_Entries.back());
}

void GUIClipStack::Reapply(InputEvent& event)
{
    if (!m_Entries.empty())
        Apply(event, m_Entries.back());
}

void GUIClipStack::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // The inverse goes into a local first, so a refused matrix leaves both members as a matching
    // pair.
    if (!InvertMatrix4x4_Full(matrix, inverse))
    {
        ErrorString(
            "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Reapply(event);
}

// The inverse matrix comes first because the clip rectangles are in coordinates before the matrix.
// With a scale of 2, a mouse at 300, an area at 100 and a scroll offset of -20, the result is 150
// + 20 - 100 = 70.
Vector2f GUIClipStack::ClipPointAgainst(const GUIClipEntry& t, Vector2f p) const
{
    const Vector2f q = TransformPoint(m_InverseMatrix, p);
    return Vector2f(q.x - t.scrollOffset.x - t.rect.x, q.y - t.scrollOffset.y - t.rect.y);
}

void GUIClipStack::Apply(InputEvent& event, const GUIClipEntry& t)
{
    event.mousePosition = ClipPointAgainst(t, m_AbsoluteMousePosition);
    const Vector2f q = TransformPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    // Tested before scrolling is taken off, as the rectangle is absolute. The right and bottom
    // edges are outside, so areas that touch do not both claim the mouse.
    m_MouseInside = q.x >= t.rect.x && q.x < t.rect.x + t.rect.width && q.y >= t.rect.y && q.y < t.rect.y + t.rect.height;
    // The wheel's delta is its scroll amount, not a movement.
    if (event.type != kScrollWheel)
        event.mouseDelta = Sub(event.mousePosition, ClipPointAgainst(t, m_AbsolutePreviousMousePosition));
    // The visible part in local coordinates: a scroll offset of -20 means it starts at local 20.
    m_VisibleRect = Rectf(-t.scrollOffset.x, -t.scrollOffset.y, t.rect.width, t.rect.height);
    // Only a repaint draws, so other events leave the projection alone; the hook may also be
    // unfilled.
    if (event.type == InputEvent::kRepaint)
        if (void (*load)(const GUIClipEntry&, const Matrix4x4f&, const Rectf&) = GUIClipHooksSlot().Table().loadRepaintTransform)
            load(t, m_Matrix, m_VisibleRect);
}

uint8_t GUIClipTextureAlpha(int x, int y)
{
    const bool inner = x > 0 && x < kGUIClipTextureSize - 1 && y > 0 && y < kGUIClipTextureSize - 1;
    return inner ? 255 : 0;
}

Matrix4x4f GUIClipTextureMatrix(const Rectf& r)
{
    constexpr float kBorder = 1.0f / kGUIClipTextureSize;
    constexpr float kInner = 1.0f - 2.0f * kBorder;
    Matrix4x4f m;
    m.Get(0, 0) = r.width > 0 ? kInner / r.width : std::numeric_limits<float>::infinity();
    // For x 10 and width 28 the scale is 0.875 / 28 = 0.03125 and the offset 0.0625 - 0.3125 =
    // -0.25. The edges 10 and 38 then map to 0.0625 and 0.9375, the inner sides of the border.
    m.Get(1, 1) = r.height > 0 ? kInner / r.height : std::numeric_limits<float>::infinity();
    m.Get(0, 3) = kBorder - r.x * m.Get(0, 0);
    m.Get(1, 3) = kBorder - r.y * m.Get(1, 1);
    m.Get(2, 2) = 0;
    m.Get(2, 3) = 1;
    return m;
}

Vector2f GUIClipStack::UnclipPoint(Vector2f p) const
{
    if (m_Entries.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& t = m_Entries.back();
    const Vector2f q = TransformPoint(m_Matrix, p);
    return Vector2f(q.x + t.rect.x + t.scrollOffset.x, q.y + t.rect.y + t.scrollOffset.y);
}

Vector2f GUIClipStack::ClipPoint(Vector2f p) const
{
    return m_Entries.empty() ? Vector2f(0, 0) : ClipPointAgainst(m_Entries.back(), p);
}

// Only moves the rectangle; unlike UnclipPoint it does not apply the GUI matrix, and the size
// passes through.
Rectf GUIClipStack::UnclipRect(const Rectf& r) const
{
    if (m_Entries.empty())
        return Rectf();
    const GUIClipEntry& t = m_Entries.back();
    return Rectf(r.x + t.scrollOffset.x + t.rect.x, r.y + t.scrollOffset.y + t.rect.y, r.width, r.height);
}

Rectf GUIClipStack::ClipRect(const Rectf& r) const
{
    if (m_Entries.empty())
        return Rectf();
    const GUIClipEntry& t = m_Entries.back();
    return Rectf(r.x - t.globalScrollOffset.x - t.rect.x, r.y - t.globalScrollOffset.y - t.rect.y, r.width, r.height);
}
