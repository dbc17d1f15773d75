// The GUI state module ("guistate"): the state's life, and the internal calls
// of the managed Event and of the hot control, keyboard control, copy buffer and
// flags that GUIUtility and GUI read and write.
#include <cstdint>
#include "Runtime/Core/Files/CopyBuffer.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/State/GUIState.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
InputEvent& EventOf(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<InputEvent>(self); }

void Event_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<InputEvent>(self); }

void Event_Cleanup(ScriptingObjectPtr self)
{
    // The pass must not keep working on an event that is about to go.
    GUIState* state = FindGUIState();
    if (void* native = GetWrapperNativePointer(self); state != nullptr && native != nullptr && native == state->currentEvent)
        state->SetCurrentEvent(nullptr);
    ReleaseWrapperNative(self);
}

void Event_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    const InputEvent& source = EventOf(other);
    AttachWrapperNative(self, new InputEvent(source), [](void* native) { delete static_cast<InputEvent*>(native); });
}

// An adopted event stays its owner's: the wrapper's clean-up leaves it alone.
void Event_InitPtr(ScriptingObjectPtr self, void* ptr) { SetWrapperNativePointer(self, ptr); }

int32_t Event_GetRawType(ScriptingObjectPtr self) { return EventOf(self).type; }
int32_t Event_GetType(ScriptingObjectPtr self) { return GetGUIState().GetEventType(EventOf(self)); }
void Event_SetType(ScriptingObjectPtr self, int32_t type) { EventOf(self).type = type; }
int32_t Event_GetTypeForControl(ScriptingObjectPtr self, int32_t controlID)
{
    return GetGUIState().GetTypeForControl(EventOf(self), controlID);
}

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
void Event_SetKeyCode(ScriptingObjectPtr self, int32_t keyCode) { EventOf(self).keyCode = static_cast<uint16_t>(keyCode); }

void Event_GetMousePosition(ScriptingObjectPtr self, Vector2f* out) { *out = EventOf(self).mousePosition; }
void Event_SetMousePosition(ScriptingObjectPtr self, const Vector2f* value) { EventOf(self).mousePosition = *value; }
void Event_GetMouseDelta(ScriptingObjectPtr self, Vector2f* out) { *out = EventOf(self).mouseDelta; }
void Event_SetMouseDelta(ScriptingObjectPtr self, const Vector2f* value) { EventOf(self).mouseDelta = *value; }

ScriptingStringPtr Event_GetCommandName(ScriptingObjectPtr self)
{
    const char* name = EventOf(self).commandName;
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

void Event_SetNativeEvent(void* ptr) { GetGUIState().SetCurrentEvent(static_cast<InputEvent*>(ptr)); }

void Event_Use(ScriptingObjectPtr self) { EventOf(self).type = InputEvent::kUsed; }

bool Event_PopEvent(ScriptingObjectPtr outEvent) { return GetInputEventQueue().Pop(EventOf(outEvent)); }

int32_t Event_GetEventCount() { return GetInputEventQueue().GetCount(); }

int32_t GUIUtility_GetHotControl() { return GetGUIState().persistent->hotControl; }
void GUIUtility_SetHotControl(int32_t id) { GetGUIState().persistent->hotControl = id; }
int32_t GUIUtility_GetKeyboardControl() { return GetGUIState().keyboardControl; }
void GUIUtility_SetKeyboardControl(int32_t id) { GetGUIState().keyboardControl = id; }

ScriptingStringPtr GUIUtility_GetSystemCopyBuffer() { return CreateScriptingString(GetSystemCopyBuffer().c_str()); }
void GUIUtility_SetSystemCopyBuffer(ICallString text)
{
    SetSystemCopyBuffer(text.str != nullptr ? text.ToStdString() : std::string());
}

bool GUI_GetChanged() { return GetGUIState().changed != 0; }
void GUI_SetChanged(bool changed) { GetGUIState().changed = changed ? 1 : 0; }
bool GUI_GetUsePageScrollbars() { return GetGUIState().usePageScrollbars; }
void GUI_InternalRepaintEditorWindow() { ++GetGUIState().repaintRequests; }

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
};

const char* const kDependencies[] = {"input"};

const ModuleDescription kGUIStateModule = {
    .name = "guistate",
    .dependencies = kDependencies,
    .internalCalls = kGUIStateInternalCalls,
    .initialize = &InitGUIState,
    .cleanup = &CleanupGUIState,
};
}

NORVA_REGISTER_MODULE(NorvaGUIState, kGUIStateModule)
