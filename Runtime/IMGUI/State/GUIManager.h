// The engine-side driver of the immediate-mode GUI: once a frame it hands every
// queued input event and one repaint to the behaviours that draw GUI, in the
// order of their GUI depth with the GUI windows slotted in between, moves
// keyboard focus with Tab and Shift+Tab, clears it on a click no control used,
// and tells the frame whether the GUI used the mouse.
#pragma once

#include <memory>
#include <vector>
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/IMGUI/State/GUIState.h"

// One thing that draws GUI (a script component with an OnGUI method). It unlinks
// itself from the manager's list when it goes.
class GUIBehaviour
{
public:
    GUIBehaviour() = default;
    GUIBehaviour(const GUIBehaviour&) = delete;
    GUIBehaviour& operator=(const GUIBehaviour&) = delete;
    // Also forgotten by a dispatch under way, which then skips it.
    virtual ~GUIBehaviour();

    // Behaviours without automatic layout get each event once, before the layout pass.
    virtual bool UsesGUILayout() const = 0;
    // One GUI call inside the clip stack and the control-ID record; true when the event was used.
    bool DoGUI(bool layout);
    // Created on first use, kept with the behaviour.
    BehaviourControlIDs& GetControlIDs() { return m_ControlIDs; }

    bool IsLinked() const { return m_Next != nullptr; }
    void Unlink();

protected:
    // The drawing code itself; false after an exception it has already reported.
    virtual bool OnGUI(bool layout) = 0;

private:
    friend class GUIBehaviourList;
    GUIBehaviour* m_Prev = nullptr;
    GUIBehaviour* m_Next = nullptr;
    BehaviourControlIDs m_ControlIDs;
};

// An intrusive ring with a sentinel; a behaviour is in at most one list.
class GUIBehaviourList
{
public:
    GUIBehaviourList();
    ~GUIBehaviourList();
    GUIBehaviourList(const GUIBehaviourList&) = delete;
    GUIBehaviourList& operator=(const GUIBehaviourList&) = delete;

    bool IsEmpty() const { return m_Head.m_Next == &m_Head; }
    GUIBehaviour* Front() { return IsEmpty() ? nullptr : m_Head.m_Next; }
    void PushBack(GUIBehaviour& behaviour);
    // Moves every node of other to the end of this list.
    void TakeAll(GUIBehaviourList& other);
    void UnlinkAll();

private:
    class Sentinel : public GUIBehaviour
    {
    public:
        bool UsesGUILayout() const override { return false; }
        bool OnGUI(bool) override { return false; }
    };
    Sentinel m_Head;
};

// Provider "gui": what the dispatch needs of the script side.
struct GUIScriptHooks
{
    void (*makeMasterEventCurrent)() = nullptr; // the scripts' Event.current is the master event
};
HookSlot<GUIScriptHooks>& GUIScriptHooksSlot();

// What the frame tells the dispatch.
struct GUIFrameInput
{
    float realTime = 0; // seconds since start-up
    bool cursorLocked = false;
};

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();

    void AddGUIBehaviour(GUIBehaviour& behaviour) { m_Behaviours.PushBack(behaviour); }
    // Events no control used stay queued for the scripts.
    void ProcessInputEvents(const GUIFrameInput& frame);
    void Repaint(const GUIFrameInput& frame);
    // The event's type afterwards is written back (12 when used).
    void DoGUIEvent(InputEvent& event, bool isInputEvent, const GUIFrameInput& frame);

    float GetLastEventTime() const { return m_LastEventTime; }
    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetDidGUIWindowsEatLastEvent(bool ate) { m_DidGUIWindowsEatLastEvent = ate; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }
    // Between dispatches the focus and the windows live here.
    int GetKeyboardControl() const { return m_KeyboardControl; }
    void SetKeyboardControl(int id) { m_KeyboardControl = id; }
    GUIWindowList* GetWindows() { return m_Windows.get(); }
    // A behaviour going away mid-dispatch is skipped from then on.
    void ForgetBehaviour(const GUIBehaviour* behaviour);

private:
    struct Entry
    {
        int depth;
        GUIBehaviour* behaviour;
    };

    void RecordEventTime(const InputEvent& event, float realTime);
    void RepaintEntries(GUIState& state, bool hasModal);
    void DispatchInput(GUIState& state, bool hasModal);

    GUIBehaviourList m_Behaviours;
    std::vector<Entry> m_SortedEntries;
    std::vector<GUIBehaviour*> m_LayoutUsers;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent = false;
    float m_LastEventTime = 0;
    InputEvent m_LastInputEvent;
    int m_KeyboardControl = 0;
    bool m_FocusAllowed = true;
    std::unique_ptr<GUIWindowList> m_Windows;
    std::unique_ptr<NamedControlMap> m_NamedControls;
};

// InitGUIManager also makes the GUI state; CleanupGUIManager ends it first.
void InitGUIManager();
void CleanupGUIManager();
GUIManager* GetGUIManager();
