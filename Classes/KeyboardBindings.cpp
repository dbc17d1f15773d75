// Internal calls of the managed TouchScreenKeyboard and iPhoneKeyboard: each
// script keyboard holds a record of the options it was opened with, and every
// call forwards to the one on-screen keyboard. A call on an object whose record
// was freed answers the neutral value (empty text, false) and ignores sets.
#include <cstdint>
#include <string>
#include "Classes/UI/KeyboardDelegate.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// What showing the keyboard again needs; the text lives in the keyboard.
struct ScreenKeyboard
{
    int32_t keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;

    // Passes the stored options in ShowKeyboard's own argument order, and that order matters: four
    // of them are adjacent bools, so a swapped pair would still compile. The text is a parameter
    // because the two callers differ: Open has an initial text to hand over, while
    // Keyboard_set_active has none and passes null.
    void Show(const char* text) const
    {
        ShowKeyboard(keyboardType, autocorrection, multiline, secure, alert, text, placeholder.c_str());
    }
};

// The managed arguments record, five 32-bit words.
struct ConstructorArguments
{
    // Read in place through the pointer the managed side passes, so field order and width are a
    // contract with it. Inserting or reordering a field would silently give one option the value
    // of another.
    uint32_t keyboardType, autocorrection, multiline, secure, alert;
};

// Gate for the calls that depend on a live script object. A null self and a wrapper whose pointer
// was cleared by Keyboard_Destroy both come back as null, so callers need a single test. The
// pointer is stored untyped, and the cast is right only because Open stores a ScreenKeyboard
// there.
ScreenKeyboard* Record(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<ScreenKeyboard*>(GetWrapperNativePointer(self)) : nullptr;
}

// A null managed string becomes an empty one, so the callers can use c_str() on the result without
// a test of their own.
std::string Text(ICallString text) { return text.str != nullptr ? text.ToUTF8() : std::string(); }

// Shared end of both constructor calls. The record is allocated here and belongs to the wrapper
// from SetWrapperNativePointer on; Keyboard_Destroy is what frees it.
void Open(ScriptingObjectPtr self, int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
          const std::string& text, const std::string& placeholder)
{
    ScreenKeyboard* keyboard = new ScreenKeyboard();
    keyboard->keyboardType = keyboardType;
    keyboard->placeholder = placeholder;
    keyboard->autocorrection = autocorrection;
    keyboard->multiline = multiline;
    keyboard->secure = secure;
    keyboard->alert = alert;
    SetWrapperNativePointer(self, keyboard);
    // The initial text is handed on but not kept in the record, so a later get_text reads what the
    // keyboard holds and not what the script first passed.
    keyboard->Show(text.c_str());
}

void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self, const ConstructorArguments* arguments,
                                                   ICallString text, ICallString placeholder)
{
    // The flags arrive as whole words and any nonzero value counts as true, so 1 and 256 both
    // switch an option on; narrowing the word to a byte first would lose the 256.
    Open(self, int(arguments->keyboardType), arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0,
         arguments->alert != 0, Text(text), Text(placeholder));
}

// Same work as the TouchScreenKeyboard helper, but here the options come as separate arguments
// after the two strings instead of in a record. The parameter order must match the managed
// declaration.
void iPhoneKeyboard_InternalConstructorHelper(ScriptingObjectPtr self, ICallString text, ICallString placeholder,
                                              uint32_t keyboardType, uint32_t autocorrection, uint32_t multiline, uint32_t secure,
                                              uint32_t alert)
{
    Open(self, int(keyboardType), autocorrection != 0, multiline != 0, secure != 0, alert != 0, Text(text), Text(placeholder));
}

void Keyboard_Destroy(ScriptingObjectPtr self)
{
    if (ScreenKeyboard* keyboard = Record(self))
    {
        // Cleared before the delete so that the wrapper does not keep a dangling pointer. A second
        // Destroy then finds no record and does nothing. The keyboard on screen is not hidden by
        // this.
        SetWrapperNativePointer(self, nullptr);
        delete keyboard;
    }
}

ScriptingStringPtr Keyboard_get_text(ScriptingObjectPtr self)
{
    std::string text;
    // The string is created in either case: without a record the script receives an empty string
    // object, not null.
    if (Record(self) != nullptr)
        GetKeyboardText(text);
    return CreateScriptingStringFromStdString(text);
}

void Keyboard_set_text(ScriptingObjectPtr self, ICallString text)
{
    if (Record(self) != nullptr)
        SetKeyboardText(Text(text).c_str());
}

// Hiding the input field is a setting of the one keyboard, not of a script object, so these two
// take no self and work without any record.
bool Keyboard_get_hideInput() { return IsKeyboardInputHidden(); }
void Keyboard_set_hideInput(bool hidden) { SetKeyboardInputHidden(hidden); }
bool Keyboard_get_active(ScriptingObjectPtr self) { return Record(self) != nullptr && IsKeyboardActive(); }

void Keyboard_set_active(ScriptingObjectPtr self, bool active)
{
    const ScreenKeyboard* keyboard = Record(self);
    if (keyboard == nullptr)
        return;
    // Activating reopens the keyboard with this object's own options, which matters when another
    // script object opened it in between with different ones. Deactivating hides whatever is on
    // screen, even if another object opened it.
    if (active)
        keyboard->Show(nullptr);
    else
        HideKeyboard();
}

// The record test comes first, so a destroyed object reports false even while the keyboard is in
// the done state. With two live objects, both report the same state, as it is that of the shared
// keyboard.
bool Keyboard_get_done(ScriptingObjectPtr self) { return Record(self) != nullptr && IsKeyboardDone(); }
bool Keyboard_get_wasCanceled(ScriptingObjectPtr self) { return Record(self) != nullptr && WasKeyboardCanceled(); }

Rectf Keyboard_get_area()
{
    Rectf area;
    // GetKeyboardArea fills the four members in place; the rectangle is then returned by value.
    GetKeyboardArea(area.x, area.y, area.width, area.height);
    return area;
}

// Static counterpart of get_active: same source, but without a record test, so it can be true when
// the script holds no keyboard object.
bool Keyboard_get_visible() { return IsKeyboardActive(); }

// Names must match the managed class and method exactly, since they are what ties a script call to
// its function. Both classes share the functions except for their constructor helpers, and
// wasCanceled is bound for TouchScreenKeyboard alone. A changed signature therefore usually
// affects two managed declarations.
const InternalCallEntry kKeyboardInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::Destroy", Keyboard_Destroy),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                  TouchScreenKeyboard_InternalConstructorHelper),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_text", Keyboard_get_text),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::set_text", Keyboard_set_text),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_hideInput", Keyboard_get_hideInput),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::set_hideInput", Keyboard_set_hideInput),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_active", Keyboard_get_active),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::set_active", Keyboard_set_active),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_done", Keyboard_get_done),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_wasCanceled", Keyboard_get_wasCanceled),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_area", Keyboard_get_area),
    NORVA_BINDING("NorvaEngine.TouchScreenKeyboard::get_visible", Keyboard_get_visible),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::Destroy", Keyboard_Destroy),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::iPhoneKeyboard_InternalConstructorHelper",
                  iPhoneKeyboard_InternalConstructorHelper),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::get_text", Keyboard_get_text),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::set_text", Keyboard_set_text),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::get_hideInput", Keyboard_get_hideInput),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::set_hideInput", Keyboard_set_hideInput),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::get_active", Keyboard_get_active),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::set_active", Keyboard_set_active),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::get_done", Keyboard_get_done),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::get_area", Keyboard_get_area),
    NORVA_BINDING("NorvaEngine.iPhoneKeyboard::get_visible", Keyboard_get_visible),
};

// Holds the table that the registration below hands over, so a binding has to be in
// kKeyboardInternalCalls to be part of this module.
const ModuleDescription kKeyboardBindingsModule = {
    .name = "keyboardbindings",
    .internalCalls = kKeyboardInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaClassesKeyboard, kKeyboardBindingsModule)
