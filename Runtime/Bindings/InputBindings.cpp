// Internal calls of the managed Input (keys, axes, text, touches and the
// accelerometer), Gyroscope, LocationService and Compass: the input manager's
// state and what the platform's input layer and services last reported.
#include <cstring>
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"

namespace
{
// Code 0 is no key; anything outside the key bitsets is refused.
bool CheckedKey(int key)
{
    // This returns before the range test, so the callers' && chain stops and code 0 reads as not
    // pressed without raising.
    if (key == 0)
        return false;
    // Accepted codes run from 1 to kKeyCodeCount - 1. Both -1 and kKeyCodeCount raise, which keeps
    // the manager's key lookups within range.
    if (key < 0 || key >= kKeyCodeCount)
        RaiseNorvaException("Invalid KeyCode enum.");
    return true;
}

int KeyFromNameOrRaise(ICallString name)
{
    // The converted text is held in a local because the error message below borrows its characters
    // through c_str().
    const std::string text = name.ToUTF8();
    const int key = StringToKey(text);
    // StringToKey signals an unknown name with 0, so that value becomes an exception here. The
    // string overloads therefore never pass 0 on to CheckedKey, where it would quietly read as not
    // pressed.
    if (key == 0)
        RaiseNorvaException("Input Key named: %s is unknown", text.c_str());
    return key;
}

// The pointer is const, so this helper serves reads only; setters call GetInputManagerPtr
// themselves to get a writable one. It can be null, and callers test it before use.
const InputManager* Manager() { return GetInputManagerPtr(); }

// The key is checked before the manager, so an invalid code raises even when there is no input
// manager. A valid code without a manager answers false.
bool Input_GetKeyInt(int key) { return CheckedKey(key) && Manager() != nullptr && Manager()->GetKey(key); }
bool Input_GetKeyDownInt(int key) { return CheckedKey(key) && Manager() != nullptr && Manager()->GetKeyDown(key); }
bool Input_GetKeyUpInt(int key) { return CheckedKey(key) && Manager() != nullptr && Manager()->GetKeyUp(key); }
// The name is resolved to a code first and then takes the integer path, so an unknown name raises
// whether or not a manager exists.
bool Input_GetKeyString(ICallString name) { return Input_GetKeyInt(KeyFromNameOrRaise(name)); }
bool Input_GetKeyDownString(ICallString name) { return Input_GetKeyDownInt(KeyFromNameOrRaise(name)); }
bool Input_GetKeyUpString(ICallString name) { return Input_GetKeyUpInt(KeyFromNameOrRaise(name)); }

// Without a manager the axis rests at 0 and the name is not even converted. With one, the name
// goes on unchecked, so how an unknown axis is handled is up to the manager.
float Input_GetAxis(ICallString name) { return Manager() != nullptr ? Manager()->GetAxis(name.ToUTF8()) : 0.0f; }
float Input_GetAxisRaw(ICallString name) { return Manager() != nullptr ? Manager()->GetAxisRaw(name.ToUTF8()) : 0.0f; }
bool Input_GetButton(ICallString name) { return Manager() != nullptr && Manager()->GetButton(name.ToUTF8()); }
bool Input_GetButtonDown(ICallString name) { return Manager() != nullptr && Manager()->GetButtonDown(name.ToUTF8()); }
bool Input_GetButtonUp(ICallString name) { return Manager() != nullptr && Manager()->GetButtonUp(name.ToUTF8()); }
bool Input_get_anyKey() { return Manager() != nullptr && Manager()->GetAnyKey(); }
bool Input_get_anyKeyDown() { return Manager() != nullptr && Manager()->GetAnyKeyDown(); }

ScriptingStringPtr Input_get_inputString()
{
    // A missing manager produces a managed string built from empty text, so the result goes
    // through the same conversion in both cases.
    return CreateScriptingStringFromStdString(Manager() != nullptr ? Manager()->GetInputString() : std::string());
}

void Input_ResetInputAxes() {}

void Input_INTERNAL_get_mouseScrollDelta(Vector3f* value)
{
    // The scroll delta has two components, but the managed side receives a three-component vector.
    // A delta of (0, 1) is written as (0, 1, 0).
    const Vector2f delta = Manager() != nullptr ? Manager()->GetMouseScrollDelta() : Vector2f(0.0f, 0.0f);
    *value = Vector3f(delta.x, delta.y, 0.0f);
}

bool Input_get_simulateMouseWithTouches() { return Manager() != nullptr && Manager()->GetSimulateMouseWithTouches(); }
void Input_set_simulateMouseWithTouches(bool value)
{
    // With no manager the value is dropped without an error, and the matching getter goes on
    // answering false. The other input manager setters below follow the same pattern.
    if (InputManager* input = GetInputManagerPtr())
        input->SetSimulateMouseWithTouches(value);
}
bool Input_get_eatKeyPressOnTextFieldFocus() { return Manager() != nullptr && Manager()->GetEatKeyPressOnTextFieldFocus(); }
void Input_set_eatKeyPressOnTextFieldFocus(bool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetEatKeyPressOnTextFieldFocus(value);
}
// Mode 0 is the answer when there is no manager; otherwise the manager's number is returned as it
// is.
int Input_get_imeCompositionMode() { return Manager() != nullptr ? Manager()->GetIMECompositionMode() : 0; }
void Input_set_imeCompositionMode(int mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}
ScriptingStringPtr Input_get_compositionString()
{
    return CreateScriptingStringFromStdString(Manager() != nullptr ? Manager()->GetCompositionString() : std::string());
}
bool Input_get_imeIsSelected() { return Manager() != nullptr && Manager()->GetIMEIsSelected(); }
void Input_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    *value = Manager() != nullptr ? Manager()->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
}
void Input_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    // The pointer is read only when a manager exists. Without one the new position is discarded
    // and the getter keeps answering (0, 0).
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(*value);
}

// The hook table is looked up on each call and not cached, so a hook filled in later takes effect
// at the next call. Entries may be empty: callers test a hook before calling it, getters fall back
// to false or zero, and setters do nothing.
PlatformSensorHooks& Services() { return PlatformSensorHooksSlot().Table(); }

void Input_INTERNAL_get_acceleration(Vector3f* value) { *value = GetLastAcceleration(); }
int Input_get_accelerationEventCount() { return GetAccelerationEventCount(); }

AccelerationEvent Input_GetAccelerationEvent(int index)
{
    AccelerationEvent event;
    // GetAccelerationEvent judges the index itself and answers false on failure. That becomes an
    // exception, so the record is returned only after it was filled.
    if (!GetAccelerationEvent(index, event))
        RaiseNorvaException("Index out of bounds.");
    return event;
}

int Input_get_touchCount() { return GetTouchCount(); }

TouchRecord Input_GetTouch(int index)
{
    TouchRecord touch;
    // The index is compared with the touch count first, so a caller's mistake gets its own
    // message. With two touches, 0 and 1 pass while -1 and 2 raise.
    if (index < 0 || index >= GetTouchCount())
        RaiseNorvaException("Index out of bounds.");
    // The index is already known to be in range at this point, so a failure here comes from the
    // touch layer and not from the caller, hence the different message.
    if (!GetTouch(index, touch))
        RaiseNorvaException("Internal error.");
    return touch;
}

// A platform without this hook reports multi-touch as off. Setting it there has no effect, so the
// getter still answers false afterwards.
bool Input_get_multiTouchEnabled() { return Services().getMultiTouchEnabled && Services().getMultiTouchEnabled(); }
void Input_set_multiTouchEnabled(bool value)
{
    if (Services().setMultiTouchEnabled)
        Services().setMultiTouchEnabled(value);
}

// Orientation 0 is the answer when the platform supplies no hook; otherwise its number is passed
// through without a check.
int Input_get_deviceOrientation() { return Services().getDeviceOrientation ? Services().getDeviceOrientation() : 0; }

bool Input_get_compensateSensors() { return Services().isCompensatingSensors && Services().isCompensatingSensors(); }
void Input_set_compensateSensors(bool value)
{
    if (Services().setCompensatingSensors)
        Services().setCompensatingSensors(value);
}
bool Input_get_isGyroAvailable() { return Services().isGyroAvailable && Services().isGyroAvailable(); }
// The index is fixed at 0, which fits the Gyroscope calls below: they take an index but serve a
// single device.
int Input_mainGyroIndex_Internal() { return 0; }

ScriptingArrayPtr Input_GetJoystickNames()
{
    // Without a count hook the result is an array of length 0 and not null, so managed code can
    // loop over it directly.
    const int count = Services().getJoystickCount ? Services().getJoystickCount() : 0;
    // The array is sized from one reading of the count, and the loop uses that same number, so the
    // indexes stay inside the array even if the platform's count changes meanwhile.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), count);
    for (int i = 0; i < count; ++i)
    {
        // The platform writes at most 128 bytes, the terminator included.
        char buffer[128] = {};
        // The buffer starts zeroed, so a missing name hook, or one that writes nothing, leaves an
        // empty name in the slot instead of leftover stack bytes.
        if (Services().getJoystickName)
            Services().getJoystickName(i, buffer, int(sizeof(buffer)));
        // The last byte is forced to zero so that the string conversion finds an end even if the
        // hook filled the whole buffer. A name can thus hold at most 127 bytes of text.
        buffer[sizeof(buffer) - 1] = '\0';
        SetScriptingArrayElementObject(array, i, reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(buffer)));
    }
    return array;
}

// One gyroscope: the managed index is not read.
void Gyroscope_rotationRate_Internal(int, Vector3f* out) { *out = GetGyroRotationRate(); }
// The unnamed index stays in the signature because the managed method still passes it; removing it
// would shift the out pointer to the wrong argument.
void Gyroscope_rotationRateUnbiased_Internal(int, Vector3f* out) { *out = GetGyroRotationRateUnbiased(); }
void Gyroscope_gravity_Internal(int, Vector3f* out) { *out = GetGravity(); }
void Gyroscope_userAcceleration_Internal(int, Vector3f* out) { *out = GetUserAcceleration(); }
void Gyroscope_attitude_Internal(int, Quaternionf* out) { *out = GetAttitude(); }
// This reports whether the gyroscope is switched on. Whether the device has one is a separate
// hook, read by Input_get_isGyroAvailable.
bool Gyroscope_getEnabled_Internal(int) { return Services().isGyroEnabled && Services().isGyroEnabled(); }

void Gyroscope_setEnabled_Internal(int, bool enabled)
{
    if (Services().setGyroEnabled)
        Services().setGyroEnabled(enabled);
}

float Gyroscope_getUpdateInterval_Internal(int)
{
    // An interval of 0 stands in when the platform has no hook for it, so a 0 read here need not
    // be a value that was set.
    return Services().getGyroUpdateInterval ? Services().getGyroUpdateInterval() : 0.0f;
}

void Gyroscope_setUpdateInterval_Internal(int, float seconds)
{
    // The interval is handed over unchanged, with no clamping here; a platform without the hook
    // ignores it.
    if (Services().setGyroUpdateInterval)
        Services().setGyroUpdateInterval(seconds);
}

// The managed service objects are handles of the one service: they are not read.
bool LocationService_get_isEnabledByUser(ScriptingObjectPtr)
{
    return Services().isLocationServiceEnabledByUser && Services().isLocationServiceEnabledByUser();
}
// Status 0 is the fallback without a hook. LocationService_get_lastData calls this function too,
// so a change here also alters when its message is printed.
int LocationService_get_status(ScriptingObjectPtr) { return Services().getLocationStatus ? Services().getLocationStatus() : 0; }

LocationRecord LocationService_get_lastData(ScriptingObjectPtr self)
{
    // A service that is not running only causes a console message. The function goes on and
    // returns the last stored location, so callers get a record either way and must check the
    // status themselves.
    if (LocationService_get_status(self) != kSensorServiceRunning)
        PrintConsole(
            "Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last "
            "location.\n");
    return GetLastLocation();
}

void LocationService_Start(ScriptingObjectPtr, float desiredAccuracy, float updateDistance)
{
    // Accuracy and distance reach the platform unchanged. If there is no hook nothing starts and
    // no error is raised, so managed code learns the outcome only by reading the status.
    if (Services().startLocationUpdates)
        Services().startLocationUpdates(desiredAccuracy, updateDistance);
}

void LocationService_Stop(ScriptingObjectPtr)
{
    if (Services().stopLocationUpdates)
        Services().stopLocationUpdates();
}

// Each compass getter makes its own GetLastHeading call. Managed code that reads heading, accuracy
// and timestamp in turn makes three calls, and nothing here ties them to one report.
float Compass_get_magneticHeading(ScriptingObjectPtr) { return GetLastHeading().magneticHeading; }
float Compass_get_trueHeading(ScriptingObjectPtr) { return GetLastHeading().trueHeading; }
float Compass_get_headingAccuracy(ScriptingObjectPtr) { return GetLastHeading().headingAccuracy; }
void Compass_INTERNAL_get_rawVector(ScriptingObjectPtr, Vector3f* out) { *out = GetLastHeading().rawVector; }
double Compass_get_timestamp(ScriptingObjectPtr) { return GetLastHeading().timestamp; }
bool Compass_get_enabled(ScriptingObjectPtr) { return Services().isCompassEnabled && Services().isCompassEnabled(); }

void Compass_set_enabled(ScriptingObjectPtr, bool enabled)
{
    // Switching goes through the hook table while the readings come from GetLastHeading, so the
    // heading getters still answer when the compass is off or has no hook.
    if (Services().setCompassEnabled)
        Services().setCompassEnabled(enabled);
}

// Names must match the managed declarations exactly, including the get_, INTERNAL_ and _Internal
// parts. The mouse members of NorvaEngine.Input are registered from a separate table in
// InputMouseBindings.cpp, so look there before adding one here.
const InternalCallEntry kInputInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Input::GetKeyInt", Input_GetKeyInt),
    NORVA_BINDING("NorvaEngine.Input::GetKeyDownInt", Input_GetKeyDownInt),
    NORVA_BINDING("NorvaEngine.Input::GetKeyUpInt", Input_GetKeyUpInt),
    NORVA_BINDING("NorvaEngine.Input::GetKeyString", Input_GetKeyString),
    NORVA_BINDING("NorvaEngine.Input::GetKeyDownString", Input_GetKeyDownString),
    NORVA_BINDING("NorvaEngine.Input::GetKeyUpString", Input_GetKeyUpString),
    NORVA_BINDING("NorvaEngine.Input::GetAxis", Input_GetAxis),
    NORVA_BINDING("NorvaEngine.Input::GetAxisRaw", Input_GetAxisRaw),
    NORVA_BINDING("NorvaEngine.Input::GetButton", Input_GetButton),
    NORVA_BINDING("NorvaEngine.Input::GetButtonDown", Input_GetButtonDown),
    NORVA_BINDING("NorvaEngine.Input::GetButtonUp", Input_GetButtonUp),
    NORVA_BINDING("NorvaEngine.Input::get_anyKey", Input_get_anyKey),
    NORVA_BINDING("NorvaEngine.Input::get_anyKeyDown", Input_get_anyKeyDown),
    NORVA_BINDING("NorvaEngine.Input::get_inputString", Input_get_inputString),
    NORVA_BINDING("NorvaEngine.Input::ResetInputAxes", Input_ResetInputAxes),
    NORVA_BINDING("NorvaEngine.Input::INTERNAL_get_mouseScrollDelta", Input_INTERNAL_get_mouseScrollDelta),
    NORVA_BINDING("NorvaEngine.Input::get_simulateMouseWithTouches", Input_get_simulateMouseWithTouches),
    NORVA_BINDING("NorvaEngine.Input::set_simulateMouseWithTouches", Input_set_simulateMouseWithTouches),
    NORVA_BINDING("NorvaEngine.Input::get_eatKeyPressOnTextFieldFocus", Input_get_eatKeyPressOnTextFieldFocus),
    NORVA_BINDING("NorvaEngine.Input::set_eatKeyPressOnTextFieldFocus", Input_set_eatKeyPressOnTextFieldFocus),
    NORVA_BINDING("NorvaEngine.Input::get_imeCompositionMode", Input_get_imeCompositionMode),
    NORVA_BINDING("NorvaEngine.Input::set_imeCompositionMode", Input_set_imeCompositionMode),
    NORVA_BINDING("NorvaEngine.Input::get_compositionString", Input_get_compositionString),
    NORVA_BINDING("NorvaEngine.Input::get_imeIsSelected", Input_get_imeIsSelected),
    NORVA_BINDING("NorvaEngine.Input::INTERNAL_get_compositionCursorPos", Input_INTERNAL_get_compositionCursorPos),
    NORVA_BINDING("NorvaEngine.Input::INTERNAL_set_compositionCursorPos", Input_INTERNAL_set_compositionCursorPos),
    NORVA_BINDING("NorvaEngine.Input::INTERNAL_get_acceleration", Input_INTERNAL_get_acceleration),
    NORVA_BINDING("NorvaEngine.Input::get_accelerationEventCount", Input_get_accelerationEventCount),
    NORVA_BINDING("NorvaEngine.Input::GetAccelerationEvent", Input_GetAccelerationEvent),
    NORVA_BINDING("NorvaEngine.Input::get_touchCount", Input_get_touchCount),
    NORVA_BINDING("NorvaEngine.Input::GetTouch", Input_GetTouch),
    NORVA_BINDING("NorvaEngine.Input::get_multiTouchEnabled", Input_get_multiTouchEnabled),
    NORVA_BINDING("NorvaEngine.Input::set_multiTouchEnabled", Input_set_multiTouchEnabled),
    NORVA_BINDING("NorvaEngine.Input::get_deviceOrientation", Input_get_deviceOrientation),
    NORVA_BINDING("NorvaEngine.Input::get_compensateSensors", Input_get_compensateSensors),
    NORVA_BINDING("NorvaEngine.Input::set_compensateSensors", Input_set_compensateSensors),
    NORVA_BINDING("NorvaEngine.Input::get_isGyroAvailable", Input_get_isGyroAvailable),
    NORVA_BINDING("NorvaEngine.Input::mainGyroIndex_Internal", Input_mainGyroIndex_Internal),
    NORVA_BINDING("NorvaEngine.Input::GetJoystickNames", Input_GetJoystickNames),
    NORVA_BINDING("NorvaEngine.Gyroscope::rotationRate_Internal", Gyroscope_rotationRate_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::rotationRateUnbiased_Internal", Gyroscope_rotationRateUnbiased_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::gravity_Internal", Gyroscope_gravity_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::userAcceleration_Internal", Gyroscope_userAcceleration_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::attitude_Internal", Gyroscope_attitude_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::getEnabled_Internal", Gyroscope_getEnabled_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::setEnabled_Internal", Gyroscope_setEnabled_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::getUpdateInterval_Internal", Gyroscope_getUpdateInterval_Internal),
    NORVA_BINDING("NorvaEngine.Gyroscope::setUpdateInterval_Internal", Gyroscope_setUpdateInterval_Internal),
    NORVA_BINDING("NorvaEngine.LocationService::get_isEnabledByUser", LocationService_get_isEnabledByUser),
    NORVA_BINDING("NorvaEngine.LocationService::get_status", LocationService_get_status),
    NORVA_BINDING("NorvaEngine.LocationService::get_lastData", LocationService_get_lastData),
    NORVA_BINDING("NorvaEngine.LocationService::Start", LocationService_Start),
    NORVA_BINDING("NorvaEngine.LocationService::Stop", LocationService_Stop),
    NORVA_BINDING("NorvaEngine.Compass::get_magneticHeading", Compass_get_magneticHeading),
    NORVA_BINDING("NorvaEngine.Compass::get_trueHeading", Compass_get_trueHeading),
    NORVA_BINDING("NorvaEngine.Compass::get_headingAccuracy", Compass_get_headingAccuracy),
    NORVA_BINDING("NorvaEngine.Compass::INTERNAL_get_rawVector", Compass_INTERNAL_get_rawVector),
    NORVA_BINDING("NorvaEngine.Compass::get_timestamp", Compass_get_timestamp),
    NORVA_BINDING("NorvaEngine.Compass::get_enabled", Compass_get_enabled),
    NORVA_BINDING("NorvaEngine.Compass::set_enabled", Compass_set_enabled),
};

const ModuleDescription kInputBindingsModule = {
    .name = "inputbindings",
    .internalCalls = kInputInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsInput, kInputBindingsModule)
