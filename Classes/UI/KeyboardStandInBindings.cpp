// Internal calls of the managed TouchScreenKeyboard: each handle keeps the
// settings it opened with, so that it can show the keyboard again, and reads
// the one keyboard's shared state; a freed handle answers the neutral values.
#include <cstdint>
#include <string>
#include "Classes/UI/KeyboardStandIn.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Binds the managed keyboard class to the engine's keyboard functions. The constructor call copies
// its arguments into a native record, attaches that to the managed object and shows the keyboard;
// setting active to true later shows it again from the same record. Text and state are not kept
// per handle: handles with a record read and change the one shared keyboard, so a newer handle's
// session is also what an older one reports. Nearly all calls look up the record first and do
// nothing, or answer false or an empty string, when it is null.
struct KeyboardRecord
{
    int keyboardType = 0;
    std::string placeholder;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// Field for field as TouchScreenKeyboard_InternalConstructorHelperArguments.
struct KeyboardArguments
{
    // The flags arrive as 32-bit words, not one-byte bools, so the field widths and their order
    // must stay in step with the managed struct. The constructor turns each into a bool by
    // comparing it with 0.
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

KeyboardRecord* RecordOf(ScriptingObjectPtr self) { return static_cast<KeyboardRecord*>(GetWrapperNativePointer(self)); }

// The placeholder pointer belongs to the record's string, so the record must stay alive and
// unchanged for the length of the call.
void ShowWith(const KeyboardRecord& record, const char* text)
{
    ShowKeyboard(record.keyboardType, record.autocorrection, record.multiline, record.secure, record.alert, text,
                 record.placeholder.c_str());
}

void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self, const KeyboardArguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr placeholder)
{
    KeyboardRecord* record = new KeyboardRecord();
    record->keyboardType = static_cast<int>(arguments->keyboardType);
    // A null managed string becomes an empty one, here and for the text below, so no null reaches
    // the conversion.
    record->placeholder = placeholder != nullptr ? ScriptingStringToStdString(placeholder) : "";
    record->autocorrection = arguments->autocorrection != 0;
    record->multiline = arguments->multiline != 0;
    record->secure = arguments->secure != 0;
    record->alert = arguments->alert != 0;
    // From here the wrapper holds the record, and the deleter casts it back to its real type
    // because the wrapper keeps it as a plain void pointer.
    AttachWrapperNative(self, record, [](void* native) { delete static_cast<KeyboardRecord*>(native); });
    // The opening text is used for this first show only. It is not stored in the record, which is
    // why showing again starts empty.
    const std::string initial = text != nullptr ? ScriptingStringToStdString(text) : "";
    ShowWith(*record, initial.c_str());
}

// Releases only this handle's record; it does not hide the keyboard.
void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }

ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptingObjectPtr self)
{
    std::string text;
    if (RecordOf(self) != nullptr)
        GetKeyboardText(text);
    // A handle without a record still gets a managed string, an empty one, rather than null.
    return CreateScriptingStringFromStdString(text);
}

void TouchScreenKeyboard_Set_Custom_PropText(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // throughout the SetKeyboardText call.
    if (RecordOf(self) != nullptr)
        SetKeyboardText(value != nullptr ? ScriptingStringToStdString(value).c_str() : "");
}

// The hide-input pair takes no handle: the setting is global and can be used before any keyboard
// object exists.
bool TouchScreenKeyboard_Get_Custom_PropHideInput() { return IsKeyboardInputHidden(); }
void TouchScreenKeyboard_Set_Custom_PropHideInput(bool value) { SetKeyboardInputHidden(value); }

bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    return RecordOf(self) != nullptr && IsKeyboardActive();
}

// Shown again with its settings and an empty text, or hidden.
void TouchScreenKeyboard_Set_Custom_PropActive(ScriptingObjectPtr self, bool value)
{
    const KeyboardRecord* record = RecordOf(self);
    if (record == nullptr)
        return;
    // The null text becomes empty in Show. If a session is active, Show ends it first, whichever
    // handle opened it.
    if (value)
        ShowWith(*record, nullptr);
    else
        HideKeyboard();
}

bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptingObjectPtr self) { return RecordOf(self) != nullptr && IsKeyboardDone(); }

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(ScriptingObjectPtr self)
{
    return RecordOf(self) != nullptr && WasKeyboardCanceled();
}

// Each entry pairs a managed method's full name with its function. The names are matched as
// strings, so renaming a managed method or property means changing its entry too.
const InternalCallEntry kKeyboardInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                  TouchScreenKeyboard_InternalConstructorHelper),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::Destroy", TouchScreenKeyboard_Destroy),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_text", TouchScreenKeyboard_Get_Custom_PropText),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::set_text", TouchScreenKeyboard_Set_Custom_PropText),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_hideInput", TouchScreenKeyboard_Get_Custom_PropHideInput),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::set_hideInput", TouchScreenKeyboard_Set_Custom_PropHideInput),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_active", TouchScreenKeyboard_Get_Custom_PropActive),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::set_active", TouchScreenKeyboard_Set_Custom_PropActive),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_done", TouchScreenKeyboard_Get_Custom_PropDone),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_wasCanceled", TouchScreenKeyboard_Get_Custom_PropWasCanceled),
};

const ModuleDescription kKeyboardModule = {
    .name = "keyboardbindings",
    .internalCalls = kKeyboardInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaClassesKeyboard, kKeyboardModule)
