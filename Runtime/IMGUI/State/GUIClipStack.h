// The stack of nested GUI areas (groups, scroll views, windows) with the GUI
// matrix. Every change rewrites the current event's mouse position and delta
// into the topmost area's coordinates and recomputes whether the mouse is
// inside it, so a script always reads coordinates local to where it draws.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

struct InputEvent;

struct GUIClipEntry
{
    Rectf rect;       // clipped against the parent, absolute GUI coordinates
    Rectf screenRect; // as pushed, in the parent's local coordinates
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

class GUIClipStack
{
public:
    // The root: local (0, 0) is absolute (0, 0), and it reaches far past any screen.
    static const GUIClipEntry kRoot;

    void Begin(InputEvent& event);
    // Pops one entry; unbalanced pushes or pops are logged, except for ignored and used events.
    void End(InputEvent& event);
    // After a script exception: the entries go without a word.
    void Reset() { m_Entries.clear(); }
    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, Vector2f renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void Reapply(InputEvent& event);
    // A matrix without an inverse is refused and logged; the old one stays.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }

    Rectf GetTopRect() const { return m_Entries.empty() ? Rectf() : m_Entries.back().screenRect; }
    Rectf GetTopmostRect() const { return m_Entries.empty() ? Rectf() : m_Entries.back().rect; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    Vector2f GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    bool IsMouseInside() const { return m_MouseInside; }
    // Forces the flag until the next change of the stack (test hosts of the controls).
    void SetMouseInside(bool inside) { m_MouseInside = inside; }
    int GetDepth() const { return (int)m_Entries.size(); }
    const GUIClipEntry* GetTop() const { return m_Entries.empty() ? nullptr : &m_Entries.back(); }

    // Local to absolute and back against the topmost area; zero with an empty stack.
    Vector2f UnclipPoint(Vector2f p) const;
    Vector2f ClipPoint(Vector2f p) const;
    Rectf UnclipRect(const Rectf& r) const;
    Rectf ClipRect(const Rectf& r) const;

    // A point through a matrix with the perspective divide; (0, 0) when w vanishes.
    static Vector2f TransformPoint(const Matrix4x4f& m, Vector2f p);

private:
    void Apply(InputEvent& event, const GUIClipEntry& top);
    Vector2f ClipPointAgainst(const GUIClipEntry& top, Vector2f p) const;

    std::vector<GUIClipEntry> m_Entries;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsolutePreviousMousePosition;
    Rectf m_VisibleRect;
    // Until the first Begin the whole screen counts as inside.
    bool m_MouseInside = true;
};
