// The GUI state module ("guistate"): the life of the GUI manager and state, and
// the internal calls of the managed Event, of GUIUtility, GUIClip and
// GUISettings, and of the colours, flags, depth, tooltips, named controls and
// window order that GUI and GUILayoutUtility read and write.
#include <cstdint>
#include <string>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Files/CopyBuffer.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/State/GUIClipHooks.h"
#include "Runtime/IMGUI/State/GUIControls.h"
#include "Runtime/IMGUI/State/GUIManager.h"
#include "Runtime/IMGUI/State/GUIState.h"
#include "Runtime/IMGUI/State/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

// A text field of a script content ("m_Text", "m_Tooltip"); empty for a null content.
std::u16string GUIContentString(void* content, const char* fieldName)
{
    std::u16string out;
    if (content == nullptr)
        return out;
    MonoObject* object = static_cast<MonoObject*>(content);
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), fieldName);
    MonoString* text = nullptr;
    // Mono returns null for a field the class does not have; text then stays null and the result
    // is empty.
    if (field != nullptr)
        mono_field_get_value(object, field, &text);
    if (text != nullptr)
        out.assign(mono_string_chars(text), mono_string_chars(text) + mono_string_length(text));
    return out;
}

namespace
{
// The accessors below reach their native event through here, so a wrapper without one is handled
// in a single place.
InputEvent& EventOf(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<InputEvent>(self); }

void Event_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<InputEvent>(self); }

void Event_Cleanup(ScriptingObjectPtr self)
{
    // The pass must not keep working on an event that is about to go.
    GUIState* state = FindGUIState();
    // FindGUIState and its null test are needed because a wrapper can be cleaned up after
    // CleanupGUIState has run, when there is no state left. Only the event that is current right
    // now makes the state fall back on its own.
    if (void* native = GetWrapperNativePointer(self); state != nullptr && native != nullptr && native == state->currentEvent)
        state->SetCurrentEvent(nullptr);
    ReleaseWrapperNative(self);
}

void Event_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    const InputEvent& source = EventOf(other);
    // The deleter handed over with the copy makes it the wrapper's own, unlike the borrowed
    // pointer in Event_InitPtr.
    AttachWrapperNative(self, new InputEvent(source), [](void* native) { delete static_cast<InputEvent*>(native); });
}

// An adopted event stays its owner's: the wrapper's clean-up leaves it alone.
void Event_InitPtr(ScriptingObjectPtr self, void* ptr) { SetWrapperNativePointer(self, ptr); }

// The stored type without the enabled and clip filter. With the GUI disabled, a key-down reads 4
// here and kIgnore through Event_GetType.
int32_t Event_GetRawType(ScriptingObjectPtr self) { return EventOf(self).type; }
int32_t Event_GetType(ScriptingObjectPtr self) { return GetGUIState().GetEventType(EventOf(self)); }
void Event_SetType(ScriptingObjectPtr self, int32_t type) { EventOf(self).type = type; }
int32_t Event_GetTypeForControl(ScriptingObjectPtr self, int32_t controlID)
{
    return GetGUIState().GetTypeForControl(EventOf(self), controlID);
}

// The field is a template argument, so each one gets a function of its own whose address can stand
// in the binding table. This and the setter below serve button, modifiers, pressure, clickCount
// and character.
template<class T, T InputEvent::*Member>
T Event_Get(ScriptingObjectPtr self)
{
    return EventOf(self).*Member;
}

template<class T, T InputEvent::*Member>
void Event_Set(ScriptingObjectPtr self, T value)
{
    EventOf(self).*Member = value;
}

// The key code crosses as 32 bits and is kept in 16.
int32_t Event_GetKeyCode(ScriptingObjectPtr self) { return EventOf(self).keyCode; }
// Upper bits are dropped: 65537 is kept as 1.
void Event_SetKeyCode(ScriptingObjectPtr self, int32_t keyCode) { EventOf(self).keyCode = static_cast<uint16_t>(keyCode); }

void Event_GetMousePosition(ScriptingObjectPtr self, Vector2f* out) { *out = EventOf(self).mousePosition; }
void Event_SetMousePosition(ScriptingObjectPtr self, const Vector2f* value) { EventOf(self).mousePosition = *value; }
void Event_GetMouseDelta(ScriptingObjectPtr self, Vector2f* out) { *out = EventOf(self).mouseDelta; }
void Event_SetMouseDelta(ScriptingObjectPtr self, const Vector2f* value) { EventOf(self).mouseDelta = *value; }

ScriptingStringPtr Event_GetCommandName(ScriptingObjectPtr self)
{
    const char* name = EventOf(self).commandName;
    // A missing name reaches the script as an empty string instead of null.
    return CreateScriptingString(name != nullptr ? name : "");
}

void Event_SetCommandName(ScriptingObjectPtr self, ICallString name)
{
    InputEvent& event = EventOf(self);
    if (name.str == nullptr)
        event.SetCommandName(nullptr);
    else
        event.SetCommandName(name.ToStdString().c_str());
}

// Null goes back to the state's own event. Any other event has to live as long as it is current;
// Event_Cleanup steps in when its wrapper goes first.
void Event_SetNativeEvent(void* ptr) { GetGUIState().SetCurrentEvent(static_cast<InputEvent*>(ptr)); }

// Changes only the type, but that is what the dispatch looks for to stop passing the event on and
// to drop it from the queue. Control ID requests inside a GUI call return -1 from then on.
void Event_Use(ScriptingObjectPtr self) { EventOf(self).type = InputEvent::kUsed; }

// Takes from the same queue that ProcessInputEvents walks, and writes into the event the script
// supplies.
bool Event_PopEvent(ScriptingObjectPtr outEvent) { return GetInputEventQueue().Pop(EventOf(outEvent)); }

int32_t Event_GetEventCount() { return GetInputEventQueue().GetCount(); }

// Lives in the persistent part, so the hot control is not tied to one GUI call or dispatch.
int32_t GUIUtility_GetHotControl() { return GetGUIState().persistent->hotControl; }
void GUIUtility_SetHotControl(int32_t id) { GetGUIState().persistent->hotControl = id; }
// The state's working copy. DoGUIEvent loads it from the manager at the start of a dispatch and
// stores it back at the end.
int32_t GUIUtility_GetKeyboardControl() { return GetGUIState().keyboardControl; }
void GUIUtility_SetKeyboardControl(int32_t id) { GetGUIState().keyboardControl = id; }

ScriptingStringPtr GUIUtility_GetSystemCopyBuffer() { return CreateScriptingString(GetSystemCopyBuffer().c_str()); }
void GUIUtility_SetSystemCopyBuffer(ICallString text)
{
    // A null string is not converted but stored as empty text.
    SetSystemCopyBuffer(text.str != nullptr ? text.ToStdString() : std::string());
}

// Starts out false in each GUI call, because StartGUICall clears it.
bool GUI_GetChanged() { return GetGUIState().changed != 0; }
void GUI_SetChanged(bool changed) { GetGUIState().changed = changed ? 1 : 0; }
bool GUI_GetUsePageScrollbars() { return GetGUIState().usePageScrollbars; }
// Only counts the request; nothing is repainted here.
void GUI_InternalRepaintEditorWindow() { ++GetGUIState().repaintRequests; }

GUIState& State() { return GetGUIState(); }
// Looked up at each call and not kept, because a script can make another event current in between.
InputEvent& Event() { return *GetGUIState().currentEvent; }

std::u16string ToUTF16(ICallString text)
{
    std::u16string out;
    if (text.str == nullptr)
        return out;
    const mono_unichar2* chars = mono_string_chars(text.str);
    // The length comes from the managed string, so zero characters inside it are kept. A null
    // string gives empty text.
    out.assign(chars, chars + mono_string_length(text.str));
    return out;
}

ScriptingStringPtr FromUTF16(const std::u16string* text)
{
    // Unset and empty text both become a null script string, so the script sees no difference
    // between them.
    if (text == nullptr || text->empty())
        return nullptr;
    std::u16string terminated = *text;
    // No length is passed, so the end has to be marked by the terminating zero that c_str
    // guarantees.
    return CreateScriptingStringFromUTF16(reinterpret_cast<const uint16_t*>(terminated.c_str()));
}

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focusType) { return State().GetControlID(hint, focusType); }
int32_t GUIUtility_GetNextControlID2(int32_t hint, int32_t focusType, const Rectf* rect)
{
    return State().GetControlID(hint, focusType, *rect);
}
// Leaves no entry in a record, so asking again gives another ID.
int32_t GUIUtility_GetPermanentControlID() { return State().GetPermanentControlID(); }
// Stands in for UpdateUndoName and Internal_ExitGUI, which do no native work here. Without an
// entry in the table, Mono would fail to resolve those calls.
void GUIUtility_DoNothing() {}
void GUIUtility_SetDidGUIWindowsEatLastEvent(bool ate)
{
    // The manager exists only between the module's start and its clean-up; outside that time the
    // call does nothing.
    if (GUIManager* manager = GetGUIManager())
        manager->SetDidGUIWindowsEatLastEvent(ate);
}
// At least 1 inside a GUI call: StartGUICall adds one and FinishGUICall takes it off again.
int32_t GUIUtility_GetGUIDepth() { return State().guiCallDepth; }
// During a dispatch this is the working value, which DoGUIEvent hands to the manager at the end. A
// repaint starts it at 0.
bool GUIUtility_GetMouseUsed() { return State().mouseUsed != 0; }
void GUIUtility_SetMouseUsed(bool used) { State().mouseUsed = used ? 1 : 0; }
bool GUIUtility_GetHasModalWindow() { return HasModalWindow(State()); }
bool GUIUtility_GetTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    // Without an input manager the answer is false.
    return input != nullptr && input->GetTextFieldInput();
}
void GUIUtility_SetTextFieldInput(bool on)
{
    // GUIManager::Repaint turns the flag off before it draws, so whoever wants it on has to set it
    // again during the repaint.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(on);
}

void GUIClip_Push(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset, bool resetOffset)
{
    // The calls that change the clip stack (push, pop, reapply and set matrix) also take the
    // current event; the queries read the stack alone.
    State().clip.Push(Event(), *screenRect, *scrollOffset, *renderOffset, resetOffset);
}
void GUIClip_Pop() { State().clip.Pop(Event()); }
Rectf GUIClip_GetTopRect() { return State().clip.GetTopRect(); }
// Tells whether the mouse is inside the current clip and has nothing to do with the GUI's enabled
// flag. GetEventType uses the same test to hide presses outside the clip.
bool GUIClip_GetEnabled() { return State().clip.IsMouseInside(); }
// Converts in place: the argument is both input and result, as in the other clip and unclip calls.
void GUIClip_UnclipPoint(Vector2f* point) { *point = State().clip.UnclipPoint(*point); }
Rectf GUIClip_GetTopmostRect() { return State().clip.GetTopmostRect(); }
void GUIClip_UnclipRect(Rectf* rect) { *rect = State().clip.UnclipRect(*rect); }
void GUIClip_ClipPoint(Vector2f* point) { *point = State().clip.ClipPoint(*point); }
void GUIClip_ClipRect(Rectf* rect) { *rect = State().clip.ClipRect(*rect); }
void GUIClip_Reapply() { State().clip.Reapply(Event()); }
Matrix4x4f GUIClip_GetMatrix() { return State().clip.GetMatrix(); }
void GUIClip_SetMatrix(const Matrix4x4f* matrix) { State().clip.SetMatrix(Event(), *matrix); }
Rectf GUIClip_GetVisibleRect() { return State().clip.GetVisibleRect(); }
void GUIClip_GetAbsoluteMousePosition(Vector2f* out) { *out = State().clip.GetAbsoluteMousePosition(); }

float GUISettings_GetCursorFlashSpeed() { return 2.0f; }

// This and the setter below serve all three GUI colours. StartGUICall sets each colour back to
// white, so a value set here lasts for one GUI call at most.
template<ColorRGBAf GUIState::*Member>
void GUI_GetColor(ColorRGBAf* out)
{
    *out = State().*Member;
}
template<ColorRGBAf GUIState::*Member>
void GUI_SetColor(const ColorRGBAf* value)
{
    State().*Member = *value;
}
bool GUI_GetEnabled() { return State().enabled != 0; }
// Stored as exactly 1 or 0, because RecordControlID tests for 1 while the event filter tests for
// 0.
void GUI_SetEnabled(bool enabled) { State().enabled = enabled ? 1 : 0; }
int32_t GUI_GetDepth() { return State().depth; }
// What counts is the value left at the end of a behaviour's layout call, since that is when the
// manager sorts. A change during the input or repaint call does not reorder the event under way.
void GUI_SetDepth(int32_t depth) { State().depth = depth; }

ScriptingStringPtr GUI_GetTooltip()
{
    const GUIState& state = State();
    // The mouse tooltip wins over the keyboard one. Its presence is tested and not its text, so an
    // empty mouse tooltip still hides the keyboard tooltip.
    if (state.mouseTooltip)
        return FromUTF16(state.mouseTooltip.get());
    return FromUTF16(state.keyboardTooltip.get());
}
void GUI_SetTooltip(ICallString text)
{
    const std::u16string tooltip = ToUTF16(text);
    // Both are set, so the text shows whichever of the two is read. FinishGUICall drops them at
    // the end of the GUI call.
    State().SetMouseTooltip(tooltip);
    State().SetKeyboardTooltip(tooltip);
}
ScriptingStringPtr GUI_GetMouseTooltip() { return FromUTF16(State().mouseTooltip.get()); }

void GUI_SetNextControlName(ICallString name)
{
    // Has to come before the control it names: the name waits in the state for the next control
    // that is not passive.
    State().SetNextControlName(name.str != nullptr ? name.ToStdString() : std::string());
}
ScriptingStringPtr GUI_GetNameOfFocusedControl() { return CreateScriptingStringFromStdString(State().GetNameOfFocusedControl()); }
void GUI_FocusControl(ICallString name) { State().FocusControl(name.str != nullptr ? name.ToStdString() : std::string()); }

std::u16string ContentTooltip(ScriptingObjectPtr content) { return GUIContentString(content, "m_Tooltip"); }

// A control's look drawn by its style through the drawing module.
class StyledControl : public GUIControlPainter
{
public:
    // Only borrows the style and the content. The painter is a local variable of one binding call,
    // so it needs no garbage collector handles, unlike ScriptWindow below.
    StyledControl(void* style, ScriptingObjectPtr content)
        : m_Style(style)
        , m_Content(content)
    {
    }
    void Draw(const Rectf& rect, const GUIControlLook& look, bool on) override
    {
        // The slot is empty when no drawing module has filled it; the control then still works but
        // is not drawn.
        if (auto draw = GUIClipHooksSlot().Table().drawStyle)
            draw(m_Style, rect, m_Content, look.hover, look.active, on, look.keyboardFocus);
    }

private:
    void* m_Style;
    ScriptingObjectPtr m_Content;
};

void GUI_DoLabel(const Rectf* rect, ScriptingObjectPtr content, void* style)
{
    // Tested before the event type, so a null style is caught on each event and not only when
    // painting.
    if (style == nullptr)
        RaiseNullWrapper();
    GUIState& state = State();
    // A label takes no control ID and answers no input, so only the repaint concerns it.
    if (state.currentEvent->type != InputEvent::kRepaint)
        return;
    // A label never looks hovered or active: only its tooltip follows the mouse.
    DecideControlLook(state, *rect, 0, ContentTooltip(content));
    StyledControl(style, content).Draw(*rect, GUIControlLook(), false);
}

bool GUI_DoButton(const Rectf* rect, ScriptingObjectPtr content, void* style)
{
    if (style == nullptr)
        RaiseNullWrapper();
    StyledControl painter(style, content);
    // A button gets no ID from its caller, whereas the toggle below is handed one by the script.
    return DoButton(State(), *rect, ContentTooltip(content), painter);
}

bool GUI_DoToggle(const Rectf* rect, int32_t id, bool value, ScriptingObjectPtr content, void* style)
{
    if (style == nullptr)
        RaiseNullWrapper();
    StyledControl painter(style, content);
    return DoToggle(State(), *rect, id, value, ContentTooltip(content), painter);
}

// A window's function, skin, style and title, held from its declaration to the
// end of the event; the function runs through the scripts' CallWindowDelegate.
class ScriptWindow : public GUIWindowScript
{
public:
    // The function and the drawing may run after the declaring script has returned, so handles
    // keep the four objects alive until then. A null object gets handle 0.
    ScriptWindow(ScriptingObjectPtr function, ScriptingObjectPtr skin, ScriptingObjectPtr style, ScriptingObjectPtr title)
        : m_Function(Hold(function))
        , m_Skin(Hold(skin))
        , m_Style(Hold(style))
        , m_Title(Hold(title))
    {
    }
    ~ScriptWindow() override
    {
        // Handle 0 stands for a null object and was never allocated. The window owns its handles,
        // so a copy of it would free them twice; it is passed on through a unique_ptr.
        for (ScriptingGCHandle handle : {m_Function, m_Skin, m_Style, m_Title})
            if (handle != 0)
                FreeScriptingGCHandle(handle);
    }

    void CallFunction(int id, bool forceRect, float width, float height) override
    {
        ScriptingManager* scripting = GetScriptingManagerPtr();
        // Without a scripting manager there is nothing to call the function with, so the window
        // stays empty.
        if (scripting == nullptr)
            return;
        ScriptingInvocation call(scripting->GetCommonClasses().callGUIWindowDelegate);
        // The order has to match the parameters of the managed method: function, ID, skin,
        // forceRect, width, height, style. The boolean crosses as an integer, 1 or 0.
        call.arguments.AddObject(Target(m_Function));
        call.arguments.AddInt(id);
        call.arguments.AddObject(Target(m_Skin));
        call.arguments.AddInt(forceRect ? 1 : 0);
        call.arguments.AddFloat(width);
        call.arguments.AddFloat(height);
        call.arguments.AddObject(Target(m_Style));
        // The exception is collected and passed to HandleGUIException below, so the invocation
        // itself is told not to log it.
        call.logException = false;
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        if (exception != nullptr)
            HandleGUIException(exception, 0);
    }

    // The window's style with its title, through the drawing module.
    void DrawBackground(const Rectf& rect, bool hover, bool on) override
    {
        ScriptingObjectPtr style = Target(m_Style);
        // A window declared without a style has no background and no title drawn; its function is
        // called separately.
        if (style == nullptr)
            return;
        if (auto draw = GUIClipHooksSlot().Table().drawStyle)
            draw(&GetWrapperNativeOrRaise<GUIStyle>(style), rect, Target(m_Title), hover, false, on, false);
    }

private:
    static ScriptingGCHandle Hold(ScriptingObjectPtr object) { return object != nullptr ? NewScriptingGCHandle(object) : 0; }
    static ScriptingObjectPtr Target(ScriptingGCHandle handle)
    {
        // Resolved at each use: the collector would not see a raw object pointer kept in this
        // class, but it does know the handle.
        return handle != 0 ? GetScriptingGCHandleTarget(handle) : nullptr;
    }

    ScriptingGCHandle m_Function;
    ScriptingGCHandle m_Skin;
    ScriptingGCHandle m_Style;
    ScriptingGCHandle m_Title;
};

// Common to plain and modal windows. The ScriptWindow constructor takes skin, style and title in a
// different order from the parameters here; all are of one type, so the compiler would not notice
// a swap. The title is also read as text at once, apart from the object the window holds for
// drawing.
void DeclareWindow(int32_t id, const Rectf* clientRect, ScriptingObjectPtr function, ScriptingObjectPtr title,
                   ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool modal, Rectf* out)
{
    *out = DoWindow(State(), id, *clientRect, std::make_unique<ScriptWindow>(function, skin, style, title),
                    GUIContentString(title, "m_Text"), forceRect, modal);
}

void GUI_DoWindow(int32_t id, const Rectf* clientRect, ScriptingObjectPtr function, ScriptingObjectPtr title,
                  ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, Rectf* out)
{
    // forceRect is the script's choice here, and the window is not modal.
    DeclareWindow(id, clientRect, function, title, style, skin, forceRect, false, out);
}

void GUI_DoModalWindow(int32_t id, const Rectf* clientRect, ScriptingObjectPtr function, ScriptingObjectPtr title,
                       ScriptingObjectPtr style, ScriptingObjectPtr skin, Rectf* out)
{
    // A modal window is always declared with forceRect on; the script is not asked.
    DeclareWindow(id, clientRect, function, title, style, skin, true, true, out);
}

void GUI_DragWindow(const Rectf* rect) { DragWindow(State(), *rect); }
void GUI_BringWindowToFront(int32_t id) { BringWindowToFront(State(), id); }
void GUI_BringWindowToBack(int32_t id) { BringWindowToBack(State(), id); }
void GUI_FocusWindow(int32_t id) { FocusWindow(State(), id); }
// -1 means no window, the same value that FocusControl passes for an unknown name.
void GUI_UnfocusWindow() { FocusWindow(State(), -1); }
// Scripts can open and close the windows themselves. The flags differ from those the manager
// passes, which are true and then whether no window is modal.
void GUI_BeginWindows() { BeginWindows(State(), false, true); }
void GUI_EndWindows() { EndWindows(State(), true); }
Rectf GUILayoutUtility_GetWindowRect(int32_t id) { return GetWindowRect(State(), id); }
void GUILayoutUtility_MoveWindow(int32_t id, const Rectf* rect) { MoveWindow(State(), id, *rect); }
Rectf GUILayoutUtility_GetWindowsBounds() { return GetWindowsBounds(State()); }

// Each row ties the full name of a managed method to its function. The name has to match the
// managed declaration letter for letter, prefixes such as INTERNAL_CALL_ included, or the call
// does not resolve when a script makes it. The Event_Get and Event_Set rows are in parentheses
// because the macro would otherwise split them at the comma between their template arguments; the
// colour rows have one argument and need none.
const InternalCallEntry kGUIStateInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Event::Init", Event_Init),
    NORVA_BINDING("NorvaEngine.Event::Cleanup", Event_Cleanup),
    NORVA_BINDING("NorvaEngine.Event::InitCopy", Event_InitCopy),
    NORVA_BINDING("NorvaEngine.Event::InitPtr", Event_InitPtr),
    NORVA_BINDING("NorvaEngine.Event::get_rawType", Event_GetRawType),
    NORVA_BINDING("NorvaEngine.Event::get_type", Event_GetType),
    NORVA_BINDING("NorvaEngine.Event::set_type", Event_SetType),
    NORVA_BINDING("NorvaEngine.Event::GetTypeForControl", Event_GetTypeForControl),
    NORVA_BINDING("NorvaEngine.Event::Internal_GetMousePosition", Event_GetMousePosition),
    NORVA_BINDING("NorvaEngine.Event::INTERNAL_CALL_Internal_SetMousePosition", Event_SetMousePosition),
    NORVA_BINDING("NorvaEngine.Event::Internal_GetMouseDelta", Event_GetMouseDelta),
    NORVA_BINDING("NorvaEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta", Event_SetMouseDelta),
    NORVA_BINDING("NorvaEngine.Event::get_button", (Event_Get<int, &InputEvent::button>)),
    NORVA_BINDING("NorvaEngine.Event::set_button", (Event_Set<int, &InputEvent::button>)),
    NORVA_BINDING("NorvaEngine.Event::get_modifiers", (Event_Get<int, &InputEvent::modifiers>)),
    NORVA_BINDING("NorvaEngine.Event::set_modifiers", (Event_Set<int, &InputEvent::modifiers>)),
    NORVA_BINDING("NorvaEngine.Event::get_pressure", (Event_Get<float, &InputEvent::pressure>)),
    NORVA_BINDING("NorvaEngine.Event::set_pressure", (Event_Set<float, &InputEvent::pressure>)),
    NORVA_BINDING("NorvaEngine.Event::get_clickCount", (Event_Get<int, &InputEvent::clickCount>)),
    NORVA_BINDING("NorvaEngine.Event::set_clickCount", (Event_Set<int, &InputEvent::clickCount>)),
    NORVA_BINDING("NorvaEngine.Event::get_character", (Event_Get<uint16_t, &InputEvent::character>)),
    NORVA_BINDING("NorvaEngine.Event::set_character", (Event_Set<uint16_t, &InputEvent::character>)),
    NORVA_BINDING("NorvaEngine.Event::get_commandName", Event_GetCommandName),
    NORVA_BINDING("NorvaEngine.Event::set_commandName", Event_SetCommandName),
    NORVA_BINDING("NorvaEngine.Event::get_keyCode", Event_GetKeyCode),
    NORVA_BINDING("NorvaEngine.Event::set_keyCode", Event_SetKeyCode),
    NORVA_BINDING("NorvaEngine.Event::Internal_SetNativeEvent", Event_SetNativeEvent),
    NORVA_BINDING("NorvaEngine.Event::Use", Event_Use),
    NORVA_BINDING("NorvaEngine.Event::PopEvent", Event_PopEvent),
    NORVA_BINDING("NorvaEngine.Event::GetEventCount", Event_GetEventCount),
    NORVA_BINDING("NorvaEngine.GUIUtility::Internal_GetHotControl", GUIUtility_GetHotControl),
    NORVA_BINDING("NorvaEngine.GUIUtility::Internal_SetHotControl", GUIUtility_SetHotControl),
    NORVA_BINDING("NorvaEngine.GUIUtility::get_keyboardControl", GUIUtility_GetKeyboardControl),
    NORVA_BINDING("NorvaEngine.GUIUtility::set_keyboardControl", GUIUtility_SetKeyboardControl),
    NORVA_BINDING("NorvaEngine.GUIUtility::get_systemCopyBuffer", GUIUtility_GetSystemCopyBuffer),
    NORVA_BINDING("NorvaEngine.GUIUtility::set_systemCopyBuffer", GUIUtility_SetSystemCopyBuffer),
    NORVA_BINDING("NorvaEngine.GUI::get_changed", GUI_GetChanged),
    NORVA_BINDING("NorvaEngine.GUI::set_changed", GUI_SetChanged),
    NORVA_BINDING("NorvaEngine.GUI::get_usePageScrollbars", GUI_GetUsePageScrollbars),
    NORVA_BINDING("NorvaEngine.GUI::InternalRepaintEditorWindow", GUI_InternalRepaintEditorWindow),
    NORVA_BINDING("NorvaEngine.GUIUtility::GetControlID", GUIUtility_GetControlID),
    NORVA_BINDING("NorvaEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2", GUIUtility_GetNextControlID2),
    NORVA_BINDING("NorvaEngine.GUIUtility::GetPermanentControlID", GUIUtility_GetPermanentControlID),
    NORVA_BINDING("NorvaEngine.GUIUtility::UpdateUndoName", GUIUtility_DoNothing),
    NORVA_BINDING("NorvaEngine.GUIUtility::SetDidGUIWindowsEatLastEvent", GUIUtility_SetDidGUIWindowsEatLastEvent),
    NORVA_BINDING("NorvaEngine.GUIUtility::Internal_ExitGUI", GUIUtility_DoNothing),
    NORVA_BINDING("NorvaEngine.GUIUtility::Internal_GetGUIDepth", GUIUtility_GetGUIDepth),
    NORVA_BINDING("NorvaEngine.GUIUtility::get_mouseUsed", GUIUtility_GetMouseUsed),
    NORVA_BINDING("NorvaEngine.GUIUtility::set_mouseUsed", GUIUtility_SetMouseUsed),
    NORVA_BINDING("NorvaEngine.GUIUtility::get_hasModalWindow", GUIUtility_GetHasModalWindow),
    NORVA_BINDING("NorvaEngine.GUIUtility::get_textFieldInput", GUIUtility_GetTextFieldInput),
    NORVA_BINDING("NorvaEngine.GUIUtility::set_textFieldInput", GUIUtility_SetTextFieldInput),
    NORVA_BINDING("NorvaEngine.GUIClip::INTERNAL_CALL_Push", GUIClip_Push),
    NORVA_BINDING("NorvaEngine.GUIClip::Pop", GUIClip_Pop),
    NORVA_BINDING("NorvaEngine.GUIClip::GetTopRect", GUIClip_GetTopRect),
    NORVA_BINDING("NorvaEngine.GUIClip::get_enabled", GUIClip_GetEnabled),
    NORVA_BINDING("NorvaEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", GUIClip_UnclipPoint),
    NORVA_BINDING("NorvaEngine.GUIClip::get_topmostRect", GUIClip_GetTopmostRect),
    NORVA_BINDING("NorvaEngine.GUIClip::INTERNAL_CALL_Unclip_Rect", GUIClip_UnclipRect),
    NORVA_BINDING("NorvaEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", GUIClip_ClipPoint),
    NORVA_BINDING("NorvaEngine.GUIClip::INTERNAL_CALL_Internal_Clip_Rect", GUIClip_ClipRect),
    NORVA_BINDING("NorvaEngine.GUIClip::Reapply", GUIClip_Reapply),
    NORVA_BINDING("NorvaEngine.GUIClip::GetMatrix", GUIClip_GetMatrix),
    NORVA_BINDING("NorvaEngine.GUIClip::INTERNAL_CALL_SetMatrix", GUIClip_SetMatrix),
    NORVA_BINDING("NorvaEngine.GUIClip::get_visibleRect", GUIClip_GetVisibleRect),
    NORVA_BINDING("NorvaEngine.GUIClip::Internal_GetAbsoluteMousePosition", GUIClip_GetAbsoluteMousePosition),
    NORVA_BINDING("NorvaEngine.GUISettings::Internal_GetCursorFlashSpeed", GUISettings_GetCursorFlashSpeed),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_get_color", GUI_GetColor<&GUIState::color>),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_set_color", GUI_SetColor<&GUIState::color>),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_get_backgroundColor", GUI_GetColor<&GUIState::backgroundColor>),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_set_backgroundColor", GUI_SetColor<&GUIState::backgroundColor>),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_get_contentColor", GUI_GetColor<&GUIState::contentColor>),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_set_contentColor", GUI_SetColor<&GUIState::contentColor>),
    NORVA_BINDING("NorvaEngine.GUI::get_enabled", GUI_GetEnabled),
    NORVA_BINDING("NorvaEngine.GUI::set_enabled", GUI_SetEnabled),
    NORVA_BINDING("NorvaEngine.GUI::get_depth", GUI_GetDepth),
    NORVA_BINDING("NorvaEngine.GUI::set_depth", GUI_SetDepth),
    NORVA_BINDING("NorvaEngine.GUI::Internal_GetTooltip", GUI_GetTooltip),
    NORVA_BINDING("NorvaEngine.GUI::Internal_SetTooltip", GUI_SetTooltip),
    NORVA_BINDING("NorvaEngine.GUI::Internal_GetMouseTooltip", GUI_GetMouseTooltip),
    NORVA_BINDING("NorvaEngine.GUI::SetNextControlName", GUI_SetNextControlName),
    NORVA_BINDING("NorvaEngine.GUI::GetNameOfFocusedControl", GUI_GetNameOfFocusedControl),
    NORVA_BINDING("NorvaEngine.GUI::FocusControl", GUI_FocusControl),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_CALL_DoLabel", GUI_DoLabel),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_CALL_DoButton", GUI_DoButton),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_CALL_DoToggle", GUI_DoToggle),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_CALL_DoWindow", GUI_DoWindow),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_CALL_DoModalWindow", GUI_DoModalWindow),
    NORVA_BINDING("NorvaEngine.GUI::INTERNAL_CALL_DragWindow", GUI_DragWindow),
    NORVA_BINDING("NorvaEngine.GUI::BringWindowToFront", GUI_BringWindowToFront),
    NORVA_BINDING("NorvaEngine.GUI::BringWindowToBack", GUI_BringWindowToBack),
    NORVA_BINDING("NorvaEngine.GUI::FocusWindow", GUI_FocusWindow),
    NORVA_BINDING("NorvaEngine.GUI::UnfocusWindow", GUI_UnfocusWindow),
    NORVA_BINDING("NorvaEngine.GUI::Internal_BeginWindows", GUI_BeginWindows),
    NORVA_BINDING("NorvaEngine.GUI::Internal_EndWindows", GUI_EndWindows),
    NORVA_BINDING("NorvaEngine.GUILayoutUtility::Internal_GetWindowRect", GUILayoutUtility_GetWindowRect),
    NORVA_BINDING("NorvaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow", GUILayoutUtility_MoveWindow),
    NORVA_BINDING("NorvaEngine.GUILayoutUtility::GetWindowsBounds", GUILayoutUtility_GetWindowsBounds),
};

// The dispatch and the bindings use the input event queue and the input manager, both of which
// come from input code.
const char* const kDependencies[] = {"input"};

// The GUI state has no entry of its own, because InitGUIManager and CleanupGUIManager make and end
// it together with the manager. Designated initializers have to stay in the order in which
// ModuleDescription declares its members.
const ModuleDescription kGUIStateModule = {
    .name = "guistate",
    .dependencies = kDependencies,
    .internalCalls = kGUIStateInternalCalls,
    .initialize = &InitGUIManager,
    .cleanup = &CleanupGUIManager,
};
}

// Has to stand in this source file: kGUIStateModule is in an unnamed namespace and cannot be named
// from another one.
NORVA_REGISTER_MODULE(NorvaGUIState, kGUIStateModule)
