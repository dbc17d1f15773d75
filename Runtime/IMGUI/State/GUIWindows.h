// Immediate-mode GUI windows: floating panels a script declares every event
// with DoWindow and whose functions BeginWindows and EndWindows call later in
// depth order. The list keeps the windows of one GUI state from event to event,
// routes each input event to the one window that should see it, keeps one
// focused, holds at most one modal window and forgets windows a layout pass did
// not declare.
#pragma once

#include <memory>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/IMGUI/State/GUIState.h"

struct GUIState;

// The script side of one window: its function, skin and style, held from the
// DoWindow that declares it to the end of the event.
class GUIWindowScript
{
public:
    virtual ~GUIWindowScript() = default;
    // Runs the window function; an exception stays inside (handed to the
    // scripts' handler, else logged).
    virtual void CallFunction(int id, bool forceRect, float width, float height) = 0;
    // Draws the window's background (repaint only); a window without a style draws none.
    virtual void DrawBackground(const Rectf& rect, bool hover, bool on) = 0;
};

struct GUIWindowRecord
{
    int id = 0;
    BehaviourControlIDs controlIDs;
    Rectf rect;
    int depth = -1;
    std::u16string title;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    std::unique_ptr<GUIWindowScript> script;
    ColorRGBAf color, backgroundColor, contentColor;
    Matrix4x4f matrix;
    bool enabled = true;
};

class GUIWindowList
{
public:
    std::vector<std::unique_ptr<GUIWindowRecord>> windows; // front first
    int focusedID = -1;
    bool needsSort = false;
    GUIWindowRecord* currentWindow = nullptr;
    std::unique_ptr<GUIWindowRecord> modalWindow;

    GUIWindowRecord* Find(int id);
    void SortByDepth();
    // The script references go at the end of every event but the layout.
    void ReleaseScriptReferences();
};

// Declares the window for this event and answers the rectangle it really has.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, std::unique_ptr<GUIWindowScript> script,
               const std::u16string& title, bool forceRect, bool isModal);
void BeginWindows(GUIState& state, bool manageClip, bool ignoreModal);
void EndWindows(GUIState& state, bool ignoreModal);
void RepaintModalWindow(GUIState& state);
bool HasModalWindow(const GUIState& state);
void DragWindow(GUIState& state, const Rectf& dragRect);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
void FocusWindow(GUIState& state, int id);
GUIWindowRecord* FindFocusedWindow(GUIState& state);
Rectf GetWindowRect(GUIState& state, int id);
void MoveWindow(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowsBounds(GUIState& state);
