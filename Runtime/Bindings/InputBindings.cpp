// Internal calls of the managed Input (keys, axes, text, touches and the
// accelerometer), Gyroscope, LocationService and Compass: the input manager's
// state and what the platform's input layer and services last reported.
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"

namespace
{
// Code 0 is no key; anything outside the key bitsets is refused.
bool CheckedKey(int key)
{
    if (key == 0)
        return false;
    if (key < 0 || key >= kKeyCodeCount)
        RaiseNorvaException("Invalid KeyCode enum.");
    return true;
}

int KeyFromNameOrRaise(ICallString name)
{
    const std::string text = name.ToUTF8();
    const int key = StringToKey(text);
    if (key == 0)
        RaiseNorvaException("Input Key named: %s is unknown", text.c_str());
    return key;
}

const InputManager* Manager() { return GetInputManagerPtr(); }

bool Input_GetKeyInt(int key) { return CheckedKey(key) && Manager() != nullptr && Manager()->GetKey(key); }
bool Input_GetKeyDownInt(int key) { return CheckedKey(key) && Manager() != nullptr && Manager()->GetKeyDown(key); }
bool Input_GetKeyUpInt(int key) { return CheckedKey(key) && Manager() != nullptr && Manager()->GetKeyUp(key); }
bool Input_GetKeyString(ICallString name) { return Input_GetKeyInt(KeyFromNameOrRaise(name)); }
bool Input_GetKeyDownString(ICallString name) { return Input_GetKeyDownInt(KeyFromNameOrRaise(name)); }
bool Input_GetKeyUpString(ICallString name) { return Input_GetKeyUpInt(KeyFromNameOrRaise(name)); }

float Input_GetAxis(ICallString name) { return Manager() != nullptr ? Manager()->GetAxis(name.ToUTF8()) : 0.0f; }
float Input_GetAxisRaw(ICallString name) { return Manager() != nullptr ? Manager()->GetAxisRaw(name.ToUTF8()) : 0.0f; }
bool Input_GetButton(ICallString name) { return Manager() != nullptr && Manager()->GetButton(name.ToUTF8()); }
bool Input_GetButtonDown(ICallString name) { return Manager() != nullptr && Manager()->GetButtonDown(name.ToUTF8()); }
bool Input_GetButtonUp(ICallString name) { return Manager() != nullptr && Manager()->GetButtonUp(name.ToUTF8()); }
bool Input_get_anyKey() { return Manager() != nullptr && Manager()->GetAnyKey(); }
bool Input_get_anyKeyDown() { return Manager() != nullptr && Manager()->GetAnyKeyDown(); }

ScriptingStringPtr Input_get_inputString()
{
    return CreateScriptingStringFromStdString(Manager() != nullptr ? Manager()->GetInputString() : std::string());
}

void Input_ResetInputAxes() {}

void Input_INTERNAL_get_mouseScrollDelta(Vector3f* value)
{
    const Vector2f delta = Manager() != nullptr ? Manager()->GetMouseScrollDelta() : Vector2f(0.0f, 0.0f);
    *value = Vector3f(delta.x, delta.y, 0.0f);
}

bool Input_get_simulateMouseWithTouches() { return Manager() != nullptr && Manager()->GetSimulateMouseWithTouches(); }
void Input_set_simulateMouseWithTouches(bool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetSimulateMouseWithTouches(value);
}
bool Input_get_eatKeyPressOnTextFieldFocus() { return Manager() != nullptr && Manager()->GetEatKeyPressOnTextFieldFocus(); }
void Input_set_eatKeyPressOnTextFieldFocus(bool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetEatKeyPressOnTextFieldFocus(value);
}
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
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(*value);
}

InputSensors& Sensors() { return GetInputSensors(); }

void Input_INTERNAL_get_acceleration(Vector3f* value) { *value = Sensors().acceleration; }

int Input_get_accelerationEventCount()
{
    std::lock_guard<std::mutex> lock(Sensors().accelerationMutex);
    return int(Sensors().accelerationEvents.size());
}

AccelerationRecord Input_GetAccelerationEvent(int index)
{
    AccelerationRecord event;
    {
        std::lock_guard<std::mutex> lock(Sensors().accelerationMutex);
        const std::vector<AccelerationRecord>& events = Sensors().accelerationEvents;
        if (index >= 0 && index < int(events.size()))
            event = events[size_t(index)];
        else
            index = -1;
    }
    // Raised outside the lock: the raise does not return.
    if (index < 0)
        RaiseNorvaException("Index out of bounds.");
    return event;
}

int Input_get_touchCount() { return int(Sensors().touches.size()); }

TouchRecord Input_GetTouch(int index)
{
    TouchRecord touch;
    const InputSensors& sensors = Sensors();
    if (index < 0 || index >= int(sensors.touches.size()))
        RaiseNorvaException("Index out of bounds.");
    if (size_t(index) < sensors.touchMissing.size() && sensors.touchMissing[size_t(index)])
        RaiseNorvaException("Internal error.");
    touch = sensors.touches[size_t(index)];
    return touch;
}

bool Input_get_multiTouchEnabled() { return Sensors().multiTouchEnabled; }
void Input_set_multiTouchEnabled(bool value) { Sensors().multiTouchEnabled = value; }

int Input_get_deviceOrientation()
{
    Sensors().orientationNotificationsOn = true;
    return Sensors().deviceOrientation;
}

bool Input_get_compensateSensors() { return Sensors().compensateSensors; }
void Input_set_compensateSensors(bool value) { Sensors().compensateSensors = value; }
bool Input_get_isGyroAvailable() { return Sensors().hasMotionService && Sensors().hasGyroscope; }
int Input_mainGyroIndex_Internal() { return 0; }

ScriptingArrayPtr Input_GetJoystickNames()
{
    const std::vector<std::string>& names = Sensors().joystickNames;
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Controller names are read into a fixed 128-byte buffer.
        char buffer[128] = {};
        std::strncpy(buffer, names[i].c_str(), sizeof(buffer) - 1);
        SetScriptingArrayElementObject(array, int(i), reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(buffer)));
    }
    return array;
}

// One gyroscope: the managed index is not read.
void Gyroscope_rotationRate_Internal(int, Vector3f* out) { *out = Sensors().rotationRate; }
void Gyroscope_rotationRateUnbiased_Internal(int, Vector3f* out) { *out = Sensors().rotationRateUnbiased; }
void Gyroscope_gravity_Internal(int, Vector3f* out) { *out = Sensors().gravity; }
void Gyroscope_userAcceleration_Internal(int, Vector3f* out) { *out = Sensors().userAcceleration; }
void Gyroscope_attitude_Internal(int, Quaternionf* out) { *out = Sensors().attitude; }
bool Gyroscope_getEnabled_Internal(int) { return Sensors().hasGyroscope && Sensors().gyroUpdatesRunning; }

void Gyroscope_setEnabled_Internal(int, bool enabled)
{
    InputSensors& sensors = Sensors();
    if (!sensors.hasMotionService)
        return;
    sensors.gyroUpdatesRunning = enabled && sensors.hasGyroscope;
    sensors.deviceMotionUpdatesRunning = enabled && sensors.hasDeviceMotion;
}

float Gyroscope_getUpdateInterval_Internal(int) { return Sensors().gyroUpdateInterval; }

void Gyroscope_setUpdateInterval_Internal(int, float seconds)
{
    InputSensors& sensors = Sensors();
    if (sensors.hasMotionService)
        sensors.gyroUpdateInterval = std::clamp(seconds, 0.016666668f, 1.0f);
}

// The managed service objects are handles of the one service: they are not read.
bool LocationService_get_isEnabledByUser(ScriptingObjectPtr) { return Sensors().locationEnabledByUser; }
int LocationService_get_status(ScriptingObjectPtr) { return Sensors().locationStatus; }

LocationRecord LocationService_get_lastData(ScriptingObjectPtr)
{
    if (Sensors().locationStatus != kSensorServiceRunning)
        PrintConsole(
            "Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last "
            "location.\n");
    return Sensors().lastLocation;
}

void LocationService_Start(ScriptingObjectPtr, float desiredAccuracy, float updateDistance)
{
    InputSensors& sensors = Sensors();
    sensors.desiredAccuracy = desiredAccuracy;
    sensors.distanceFilter = updateDistance;
    if (sensors.locationStatus == kSensorServiceRunning)
        return;
    if (sensors.locationAuthorizationAvailable)
        sensors.locationAuthorizationRequested = true;
    sensors.locationStatus = kSensorServiceInitializing;
}

void LocationService_Stop(ScriptingObjectPtr)
{
    if (Sensors().locationStatus == kSensorServiceRunning)
        Sensors().locationStatus = kSensorServiceStopped;
}

float Compass_get_magneticHeading(ScriptingObjectPtr) { return Sensors().compass.magneticHeading; }
float Compass_get_trueHeading(ScriptingObjectPtr) { return Sensors().compass.trueHeading; }
float Compass_get_headingAccuracy(ScriptingObjectPtr) { return Sensors().compass.headingAccuracy; }
void Compass_INTERNAL_get_rawVector(ScriptingObjectPtr, Vector3f* out) { *out = Sensors().compass.rawVector; }
double Compass_get_timestamp(ScriptingObjectPtr) { return Sensors().compass.timestamp; }
bool Compass_get_enabled(ScriptingObjectPtr) { return Sensors().headingStatus == kSensorServiceRunning; }

void Compass_set_enabled(ScriptingObjectPtr, bool enabled)
{
    InputSensors& sensors = Sensors();
    if (enabled)
    {
        if (sensors.headingStatus != kSensorServiceRunning && sensors.headingAvailable)
            sensors.headingStatus = kSensorServiceInitializing;
    }
    else if (sensors.headingStatus == kSensorServiceRunning)
        sensors.headingStatus = kSensorServiceStopped;
}

#define INPUT_CALL(name) NORVA_BINDING("NorvaEngine.Input::" #name, Input_##name)
#define GYRO_CALL(name) NORVA_BINDING("NorvaEngine.Gyroscope::" #name, Gyroscope_##name)
#define LOCATION_CALL(name) NORVA_BINDING("NorvaEngine.LocationService::" #name, LocationService_##name)
#define COMPASS_CALL(name) NORVA_BINDING("NorvaEngine.Compass::" #name, Compass_##name)

const InternalCallEntry kInputInternalCalls[] = {
    INPUT_CALL(GetKeyInt),
    INPUT_CALL(GetKeyDownInt),
    INPUT_CALL(GetKeyUpInt),
    INPUT_CALL(GetKeyString),
    INPUT_CALL(GetKeyDownString),
    INPUT_CALL(GetKeyUpString),
    INPUT_CALL(GetAxis),
    INPUT_CALL(GetAxisRaw),
    INPUT_CALL(GetButton),
    INPUT_CALL(GetButtonDown),
    INPUT_CALL(GetButtonUp),
    INPUT_CALL(get_anyKey),
    INPUT_CALL(get_anyKeyDown),
    INPUT_CALL(get_inputString),
    INPUT_CALL(ResetInputAxes),
    INPUT_CALL(INTERNAL_get_mouseScrollDelta),
    INPUT_CALL(get_simulateMouseWithTouches),
    INPUT_CALL(set_simulateMouseWithTouches),
    INPUT_CALL(get_eatKeyPressOnTextFieldFocus),
    INPUT_CALL(set_eatKeyPressOnTextFieldFocus),
    INPUT_CALL(get_imeCompositionMode),
    INPUT_CALL(set_imeCompositionMode),
    INPUT_CALL(get_compositionString),
    INPUT_CALL(get_imeIsSelected),
    INPUT_CALL(INTERNAL_get_compositionCursorPos),
    INPUT_CALL(INTERNAL_set_compositionCursorPos),
    INPUT_CALL(INTERNAL_get_acceleration),
    INPUT_CALL(get_accelerationEventCount),
    INPUT_CALL(GetAccelerationEvent),
    INPUT_CALL(get_touchCount),
    INPUT_CALL(GetTouch),
    INPUT_CALL(get_multiTouchEnabled),
    INPUT_CALL(set_multiTouchEnabled),
    INPUT_CALL(get_deviceOrientation),
    INPUT_CALL(get_compensateSensors),
    INPUT_CALL(set_compensateSensors),
    INPUT_CALL(get_isGyroAvailable),
    INPUT_CALL(mainGyroIndex_Internal),
    INPUT_CALL(GetJoystickNames),
    GYRO_CALL(rotationRate_Internal),
    GYRO_CALL(rotationRateUnbiased_Internal),
    GYRO_CALL(gravity_Internal),
    GYRO_CALL(userAcceleration_Internal),
    GYRO_CALL(attitude_Internal),
    GYRO_CALL(getEnabled_Internal),
    GYRO_CALL(setEnabled_Internal),
    GYRO_CALL(getUpdateInterval_Internal),
    GYRO_CALL(setUpdateInterval_Internal),
    LOCATION_CALL(get_isEnabledByUser),
    LOCATION_CALL(get_status),
    LOCATION_CALL(get_lastData),
    LOCATION_CALL(Start),
    LOCATION_CALL(Stop),
    COMPASS_CALL(get_magneticHeading),
    COMPASS_CALL(get_trueHeading),
    COMPASS_CALL(get_headingAccuracy),
    COMPASS_CALL(INTERNAL_get_rawVector),
    COMPASS_CALL(get_timestamp),
    COMPASS_CALL(get_enabled),
    COMPASS_CALL(set_enabled),
};

const ModuleDescription kInputBindingsModule = {
    .name = "inputbindings",
    .internalCalls = kInputInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsInput, kInputBindingsModule)
