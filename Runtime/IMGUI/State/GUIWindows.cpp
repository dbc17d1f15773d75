// GUI windows: declaration, depth order, event routing, modal windows, dragging.
#include "Runtime/IMGUI/State/GUIWindows.h"
#include <algorithm>
#include <cfloat>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
constexpr const char* kWindowsSource = "Runtime/IMGUI/GUIWindows";

// The left and top edges count as inside, the right and bottom do not, so two windows that share
// an edge never both claim a point. A rect of zero width or height contains nothing.
bool Contains(const Rectf& r, Vector2f p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

void LogWindowsError(const char* message) { LogReport(LogMode::Error, message, {.file = kWindowsSource}); }

// What a window pass changes of the script's GUI and puts back afterwards.
struct SavedLook
{
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int enabled;

    explicit SavedLook(const GUIState& state)
        : matrix(state.clip.GetMatrix())
        , color(state.color)
        , backgroundColor(state.backgroundColor)
        , contentColor(state.contentColor)
        , enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.clip.SetMatrix(*state.currentEvent, matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
};

// One drag at a time in the whole process.
Vector2f g_DragOffset;
// Both drag values are written on mouse down in DragWindow and read only by the control that holds
// hotControl, so a single pair is enough.
Vector2f g_DragSize;

// Null means that events take the ordinary route, either because there is no modal window or
// because the caller asked to ignore it.
GUIWindowRecord* ModalTarget(GUIWindowList& list, bool ignoreModal) { return ignoreModal ? nullptr : list.modalWindow.get(); }

// Leaves the GUI matrix at the found window's; callers restore it.
GUIWindowRecord* FindWindowUnderMouse(GUIState& state)
{
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    if (list.modalWindow && Contains(list.modalWindow->rect, event.mousePosition))
        return list.modalWindow.get();
    for (const std::unique_ptr<GUIWindowRecord>& window : list.windows)
    {
        // Each window was declared under its own matrix, so the event is switched to that matrix
        // before its mouse position is compared with the rect. The list runs front to back once
        // sorted, so the first hit is the topmost window.
        state.clip.SetMatrix(event, window->matrix);
        if (Contains(window->rect, event.mousePosition))
            return window.get();
    }
    return nullptr;
}

// Runs one window's script under the look stored by DoWindow. It leaves color, enabled and matrix
// changed; BeginWindows and EndWindows undo that through SavedLook. The clip push, control ids,
// currentWindow and focusAllowed are put back here.
void CallWindowFunction(GUIWindowRecord& window, GUIState& state)
{
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled ? 1 : 0;
    state.clip.SetMatrix(event, window.matrix);
    // DragWindow finds its window through this pointer, which is set only while a window function
    // runs.
    list.currentWindow = &window;
    const bool repaint = event.type == InputEvent::kRepaint;
    // Must follow SetMatrix and come before the clip push, because the rect is expressed in the
    // space the window was declared in.
    const bool mouseIn = Contains(window.rect, event.mousePosition);
    if (repaint && mouseIn)
        state.mouseUsed = 1;
    const bool focused = window.id == list.focusedID;
    const int savedFocusAllowed = state.focusAllowed;
    // The background may show focus only if the surrounding GUI allowed it as well. The contents,
    // below, depend on the window's own focus alone: with an outer value of 0 and a focused
    // window, the background gets 0 and the contents get 1.
    state.focusAllowed = (savedFocusAllowed && focused) ? 1 : 0;
    if (repaint && window.script)
        window.script->DrawBackground(window.rect, mouseIn, focused);
    state.focusAllowed = focused ? 1 : 0;
    state.clip.Push(event, window.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    // The window has its own control ids, so the caller's set is remembered and put back once the
    // window's call is finished.
    BehaviourControlIDs* savedIDs = state.controlIDs;
    state.StartGUICall(window.controlIDs);
    if (window.script)
        window.script->CallFunction(window.id, window.forceRect, window.rect.width, window.rect.height);
    state.FinishGUICall();
    state.controlIDs = savedIDs;
    state.clip.Pop(event);
    list.currentWindow = nullptr;
    state.focusAllowed = savedFocusAllowed;
}
}

// Ordinary windows are searched first, the modal one last. The list keeps ownership, so the
// pointer is good only until that record is erased or reset.
GUIWindowRecord* GUIWindowList::Find(int id)
{
    for (const std::unique_ptr<GUIWindowRecord>& window : windows)
        if (window->id == id)
            return window.get();
    return modalWindow && modalWindow->id == id ? modalWindow.get() : nullptr;
}

void GUIWindowList::SortByDepth()
{
    if (!needsSort)
        return;
    // The lowest depth is in front, and the stable sort keeps windows of equal depth in their
    // present order.
    std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a->depth < b->depth; });
    // Renumbering from 0 keeps -1 free as a value in front of everything. With depths 0, 1, 2, a
    // click on the last gives 0, 1, -1, which sorts and renumbers so that the clicked window has 0
    // and the others 1 and 2.
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = (int)i;
    needsSort = false;
}

// Drops only the scripts. The records stay, so rect, depth and control ids last until a later
// DoWindow supplies a new script.
void GUIWindowList::ReleaseScriptReferences()
{
    for (const std::unique_ptr<GUIWindowRecord>& window : windows)
        window->script.reset();
    if (modalWindow)
        modalWindow->script.reset();
}

// Records the window and returns its rect without running its function; BeginWindows and
// EndWindows do that later. The caller should pass the returned rect in next time, or a drag is
// lost after one call.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, std::unique_ptr<GUIWindowScript> script,
               const std::u16string& title, bool forceRect, bool isModal)
{
    if (!state.windows)
        state.windows = std::make_unique<GUIWindowList>();
    GUIWindowList& list = *state.windows;
    GUIWindowRecord* window = list.Find(id);
    if (isModal)
    {
        if (window != nullptr && window != list.modalWindow.get())
        {
            // A window that already exists stays an ordinary one when another window is modal, and
            // the rest of the declaration still applies to it.
            if (list.modalWindow)
                LogWindowsError("Attempting to show modal windows at once; the newer windows will not be modal");
            else
            {
                auto it =
                    std::find_if(list.windows.begin(), list.windows.end(), [&](const auto& w) { return w.get() == window; });
                // Moving the unique_ptr leaves the record at the same address, so `window` stays
                // valid. The emptied slot has to be erased at once, since every walk over the list
                // dereferences its entries.
                list.modalWindow = std::move(*it);
                list.windows.erase(it);
                list.needsSort = true;
            }
        }
        else if (window == nullptr)
        {
            if (list.modalWindow)
            {
                LogWindowsError("You cannot show two modal windows at once");
                // No record is made here, so the function of this window will not run.
                return clientRect;
            }
            list.modalWindow = std::make_unique<GUIWindowRecord>();
            window = list.modalWindow.get();
            window->id = id;
        }
    }
    else if (window == nullptr)
    {
        list.windows.push_back(std::make_unique<GUIWindowRecord>());
        window = list.windows.back().get();
        window->id = id;
        list.needsSort = true;
    }
    // A rect set by DragWindow or MoveWindow wins over the caller's once. If the script passes x =
    // 10 after a drag to x = 30, this call returns 30 and clears the flag, and the next call takes
    // clientRect again.
    if (window->moved)
        window->moved = false;
    else
        window->rect = clientRect;
    window->title = title;
    window->script = std::move(script);
    // Keeps the record through the layout pass: BeginWindows clears the mark and EndWindows erases
    // windows still without it, so DoWindow has to be called between the two.
    window->used = true;
    // The look is copied now because the window function runs later, when the GUI state may have
    // changed.
    window->enabled = state.enabled != 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clip.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

bool HasModalWindow(const GUIState& state) { return state.windows && state.windows->modalWindow; }

// Hands an input event to at most one window, ahead of the rest of the GUI. Layout and repaint run
// no window function here; EndWindows runs them for the whole list. The scripts called here are
// those kept from an earlier declaration.
void BeginWindows(GUIState& state, bool manageClip, bool ignoreModal)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    const SavedLook saved(state);
    if (manageClip)
        state.clip.Begin(event);
    list.SortByDepth();
    GUIWindowRecord* modal = ModalTarget(list, ignoreModal);
    GUIWindowRecord* target = nullptr;
    // Copied because a window function may change event.type, for example to kUsed, while the
    // modal test below needs the type that came in.
    const int type = event.type;
    switch (type)
    {
    case InputEvent::kMouseDown:
        // Cleared first, so that a click outside every window takes the focus away.
        list.focusedID = -1;
        target = modal != nullptr ? modal : FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            // Depths start at 0 after the sort above, so -1 puts this window in front.
            target->depth = -1;
            list.focusedID = target->id;
            list.needsSort = true;
            list.SortByDepth();
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        if (modal != nullptr)
            target = modal;
        else if (state.persistent->hotControl == 0)
            target = FindWindowUnderMouse(state);
        else
            target = FindFocusedWindow(state);
        break;
    case kGUIScrollWheel:
    case 9:
    case 10:
    case 15:
        target = modal != nullptr ? modal : FindWindowUnderMouse(state);
        break;
    case InputEvent::kRepaint:
        // Hover looks only for the GUI area under the mouse.
        state.persistent->allowHover = modal != nullptr ? false : FindWindowUnderMouse(state) == nullptr;
        // The search above left another window's matrix in place, so this early return has to
        // restore it too.
        saved.Restore(state);
        if (manageClip)
            state.clip.End(event);
        return;
    case kGUILayout:
        for (const std::unique_ptr<GUIWindowRecord>& window : list.windows)
            window->used = false;
        if (modal != nullptr)
            modal->used = false;
        break;
    default:
        target = modal != nullptr ? modal : FindFocusedWindow(state);
        break;
    }
    if (target != nullptr && target->script)
        CallWindowFunction(*target, state);
    // Keeps mouse input from GUI code behind a modal window once that window has had its turn.
    // Moves and releases pass while a control still holds hotControl. It is read after the window
    // function, so a release that ends a modal window's drag finds 0 and is ignored.
    if (list.modalWindow && !ignoreModal)
    {
        const bool mouseMoving = type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag;
        if ((mouseMoving && state.persistent->hotControl == 0) || type == InputEvent::kMouseDown || type == kGUIScrollWheel)
            event.type = InputEvent::kIgnore;
    }
    saved.Restore(state);
    if (manageClip)
        state.clip.End(event);
}

// Draws the windows on repaint, and on layout removes undeclared ones and lays out the rest. Other
// event types only restore the look and may release scripts.
void EndWindows(GUIState& state, bool ignoreModal)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.currentEvent;
    const SavedLook saved(state);
    if (event.type == InputEvent::kRepaint)
    {
        GUIWindowRecord* underMouse = list.modalWindow ? list.modalWindow.get() : FindWindowUnderMouse(state);
        // Drawn from last to first, so that the front window, at index 0, covers the others. The
        // modal window is left to RepaintModalWindow.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            GUIWindowRecord& window = *list.windows[i];
            // Where windows overlap, only the topmost one under the mouse may show hover, and none
            // may while a modal window is open.
            state.persistent->allowHover = &window == underMouse && !list.modalWindow;
            CallWindowFunction(window, state);
        }
        state.persistent->allowHover = !(list.modalWindow && !ignoreModal);
    }
    else if (event.type == kGUILayout)
    {
        // Walking backwards keeps the indexes still to be visited valid after an erase.
        for (size_t i = list.windows.size(); i-- > 0;)
            if (!list.windows[i]->used)
            {
                list.windows.erase(list.windows.begin() + (ptrdiff_t)i);
                list.needsSort = true;
            }
        const bool focusKept =
            std::any_of(list.windows.begin(), list.windows.end(), [&](const auto& w) { return w->id == list.focusedID; });
        if (!focusKept)
            list.focusedID = -1;
        if (!ignoreModal && list.modalWindow && !list.modalWindow->used)
            list.modalWindow.reset();
        list.SortByDepth();
        if (!ignoreModal && list.modalWindow)
            CallWindowFunction(*list.modalWindow, state);
        // A window function may declare or drop windows: walk by index.
        for (size_t i = 0; i < list.windows.size(); ++i)
            CallWindowFunction(*list.windows[i], state);
    }
    saved.Restore(state);
    // After layout the scripts are kept, because BeginWindows needs them for the next event. With
    // a modal window open they are kept as well, since RepaintModalWindow still has to call its
    // script and then releases them all.
    if (event.type != kGUILayout && (ignoreModal || !list.modalWindow))
        list.ReleaseScriptReferences();
}

// Comes after EndWindows, so that the modal window is painted over the ordinary ones.
void RepaintModalWindow(GUIState& state)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    if (state.currentEvent->type == InputEvent::kRepaint)
    {
        state.persistent->allowHover = true;
        if (list.modalWindow)
            CallWindowFunction(*list.modalWindow, state);
    }
    if (state.currentEvent->type != kGUILayout)
        list.ReleaseScriptReferences();
}

// Must be called from inside a window function. It moves the stored rect only; the script sees the
// new position as the return value of its next DoWindow.
void DragWindow(GUIState& state, const Rectf& dragRect)
{
    if (!state.windows || state.windows->currentWindow == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    GUIWindowRecord& window = *state.windows->currentWindow;
    InputEvent& event = *state.currentEvent;
    // hotControl is compared with this id on later events, so the call belongs in every pass of
    // the window function, not just in those for mouse events.
    const int id = state.GetControlID(0, 2);
    // The absolute position is used because the local one is relative to the window, which itself
    // moves during the drag.
    const Vector2f absolute = state.clip.GetAbsoluteMousePosition();
    switch (state.GetTypeForControl(event, id))
    {
    case InputEvent::kMouseDown:
        if (Contains(dragRect, event.mousePosition))
        {
            state.persistent->hotControl = id;
            event.type = InputEvent::kUsed;
            // Stores where the window was gripped. With an identity matrix, a window at (100, 50)
            // pressed at (110, 55) gives the offset (10, 5), and dragging to (150, 80) then puts
            // the corner at (140, 75).
            const Vector3f corner = window.matrix.MultiplyPoint3(Vector3f(window.rect.x, window.rect.y, 0));
            g_DragOffset = Vector2f(absolute.x - corner.x, absolute.y - corner.y);
            g_DragSize = Vector2f(window.rect.width, window.rect.height);
        }
        break;
    case InputEvent::kMouseDrag:
        if (state.persistent->hotControl == id)
        {
            Matrix4x4f inverse;
            // The rect is kept in the space before window.matrix, so the absolute corner has to be
            // taken back through the inverse.
            InvertMatrix4x4_Full(window.matrix, inverse);
            const Vector3f at = inverse.MultiplyPoint3(Vector3f(absolute.x - g_DragOffset.x, absolute.y - g_DragOffset.y, 0));
            window.rect = Rectf(at.x, at.y, g_DragSize.x, g_DragSize.y);
            // Without this mark the next DoWindow would overwrite the dragged rect with the
            // caller's.
            window.moved = true;
            event.type = InputEvent::kUsed;
        }
        break;
    case InputEvent::kMouseUp:
        if (state.persistent->hotControl == id)
        {
            state.persistent->hotControl = 0;
            event.type = InputEvent::kUsed;
        }
        break;
    default:
        break;
    }
}

namespace
{
// In front of every other window, or behind all of them; the modal window has no depth.
void MoveWindowInDepth(GUIState& state, int id, bool toFront)
{
    if (!state.windows || (state.windows->modalWindow && state.windows->modalWindow->id == id))
        return;
    GUIWindowList& list = *state.windows;
    for (const std::unique_ptr<GUIWindowRecord>& window : list.windows)
        if (window->id == id)
        {
            // Depths 0, 1, 2 give -1 for the front and 3 for the back. The new order takes effect
            // at the next SortByDepth; until then, a second window brought to front gets -2 and
            // goes ahead of the first.
            int edge = 0;
            for (const std::unique_ptr<GUIWindowRecord>& other : list.windows)
                edge = toFront ? std::min(edge, other->depth) : std::max(edge, other->depth);
            window->depth = toFront ? edge - 1 : edge + 1;
            list.needsSort = true;
            return;
        }
}
}

void BringWindowToFront(GUIState& state, int id) { MoveWindowInDepth(state, id, true); }

void BringWindowToBack(GUIState& state, int id) { MoveWindowInDepth(state, id, false); }

void FocusWindow(GUIState& state, int id)
{
    if (!state.windows)
        return;
    GUIWindowList& list = *state.windows;
    // While a modal window is open, only that window can be given the focus. The id is not checked
    // against the list, so FindFocusedWindow may still return null.
    if (!list.modalWindow || list.modalWindow->id == id)
        list.focusedID = id;
}

GUIWindowRecord* FindFocusedWindow(GUIState& state)
{
    if (!state.windows || state.windows->focusedID == -1)
        return nullptr;
    return state.windows->Find(state.windows->focusedID);
}

Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindowRecord* window = state.windows ? state.windows->Find(id) : nullptr;
    // An unknown id gives a default Rectf, the same as when no window was ever declared.
    return window != nullptr ? window->rect : Rectf();
}

void MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindowRecord* window = state.windows ? state.windows->Find(id) : nullptr;
    // An unchanged rect does not set the mark, so the next DoWindow remains free to apply the
    // caller's rect.
    if (window != nullptr && window->rect != rect)
    {
        window->rect = rect;
        window->moved = true;
    }
}

Rectf GetWindowsBounds(GUIState& state)
{
    if (!state.windows)
        return Rectf();
    // Starts with its right and bottom edges at 0, so the union always reaches 0.
    float left = FLT_MAX, top = FLT_MAX, right = 0, bottom = 0;
    // Rects are joined as stored, without their windows' matrices. A single window at x = -50 with
    // width 20 ends at -30, but right stays 0, so the bounds are 50 wide.
    auto add = [&](const GUIWindowRecord& w) {
        left = std::min(left, w.rect.x);
        top = std::min(top, w.rect.y);
        right = std::max(right, w.rect.x + w.rect.width);
        bottom = std::max(bottom, w.rect.y + w.rect.height);
    };
    for (const std::unique_ptr<GUIWindowRecord>& window : state.windows->windows)
        add(*window);
    if (state.windows->modalWindow)
        add(*state.windows->modalWindow);
    return Rectf(left, top, right - left, bottom - top);
}
