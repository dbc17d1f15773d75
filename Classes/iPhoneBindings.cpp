// Internal calls of the managed iPhone device class and of the older
// iPhoneSettings, iPhoneInput and iPhoneUtils: device facts and identifiers, the
// no-backup mark, the screen's orientation and idle timer, and the same touch,
// acceleration, location, vibration and full-screen movie services the newer
// classes reach.
#include <cstdint>
#include <string>
#include "Classes/DeviceSettings.h"
#include "Classes/MoviePlayer.h"
#include "Classes/Sensors.h"
#include "Classes/ShellInput.h"
#include "Platform/App/Application.h"
#include "Platform/Services/SystemServices.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Loading/CachingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// The managed iPhoneTouch: the Touch record without the raw position.
struct LegacyTouchRecord
{
    // iPhoneInput_GetTouch fills this record by position, so the field order here and the
    // initializer there have to change together. tapCount and phase share a type, so swapping them
    // would still compile.
    int32_t fingerId;
    Vector2f position;
    Vector2f positionDelta;
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
};

// The identifier, name and version getters below go through here, so a service that answers null
// reaches the script as an empty string and the managed side needs no case of its own for it.
ScriptingStringPtr StringOrEmpty(const char* text) { return CreateScriptingString(text != nullptr ? text : ""); }

// Bound twice, for iPhone and for iPhoneSettings, so a change here shows in both classes.
int iPhone_get_generation() { return GetDeviceGeneration(); }
// Setting and resetting are one service call that differs in its flag; the managed path is
// converted to UTF-8 first.
void iPhone_SetNoBackupFlag(ICallString path) { SetNoBackupFlag(path.ToUTF8(), true); }
void iPhone_ResetNoBackupFlag(ICallString path) { SetNoBackupFlag(path.ToUTF8(), false); }
ScriptingStringPtr iPhone_get_vendorIdentifier() { return StringOrEmpty(GetVendorIdentifier()); }
ScriptingStringPtr iPhone_get_advertisingIdentifier() { return StringOrEmpty(GetAdvertisingIdentifier()); }
bool iPhone_get_advertisingTrackingEnabled() { return IsAdvertisingTrackingEnabled(); }

int iPhoneSettings_get_screenOrientation()
{
    // Without a screen manager the answer is 0, which is none of the orientations 1 to 4, and
    // verticalOrientation then reads false.
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 0;
}

void iPhoneSettings_set_screenOrientation(int orientation)
{
    // The value goes on as a request, without a range check here; without a screen manager it is
    // dropped.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetRequestedOrientation(orientation);
}

// Only 1 counts as vertical: upside down (2) reads false, just as the landscapes do.
bool iPhoneSettings_get_verticalOrientation() { return iPhoneSettings_get_screenOrientation() == 1; }

void iPhoneSettings_set_verticalOrientation(bool vertical)
{
    // Unlike the setter above, this one calls SetScreenOrientation and not
    // SetRequestedOrientation. True gives 1 and false gives 3, so 2 and 4 cannot be chosen through
    // this property.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenOrientation(vertical ? 1 : 3);
}

// The script's property is the opposite of the platform's: a disabled idle timer keeps the screen
// lit. Getter and setter both negate, so true written here sets idleTimerDisabled to false and
// reads back as true. Dropping one of the two negations would break that round trip.
bool iPhoneSettings_get_screenCanDarken() { return !ShellApplication::Shared().idleTimerDisabled(); }
void iPhoneSettings_set_screenCanDarken(bool canDarken) { ShellApplication::Shared().setIdleTimerDisabled(!canDarken); }
ScriptingStringPtr iPhoneSettings_get_uniqueIdentifier() { return StringOrEmpty(GetDeviceUniqueIdentifier()); }
ScriptingStringPtr iPhoneSettings_get_name() { return StringOrEmpty(GetDeviceName()); }
ScriptingStringPtr iPhoneSettings_get_model() { return StringOrEmpty(GetDeviceModel()); }
ScriptingStringPtr iPhoneSettings_get_systemName() { return StringOrEmpty(GetSystemName()); }
ScriptingStringPtr iPhoneSettings_get_systemVersion() { return StringOrEmpty(GetSystemVersion()); }
int iPhoneSettings_get_internetReachability() { return GetInternetReachability(); }
int iPhoneSettings_get_locationServiceStatus() { return GetLocationStatus(); }
bool iPhoneSettings_get_locationServiceEnabledByUser() { return IsLocationServiceEnabledByUser(); }

void iPhoneSettings_StartLocationServiceUpdates(float desiredAccuracy, float distanceFilter)
{
    // Accuracy and distance filter are set before the start, so the updates begin with the
    // caller's values rather than with earlier ones.
    SetDesiredLocationAccuracy(desiredAccuracy);
    SetLocationDistanceFilter(distanceFilter);
    StartLocationUpdates();
}

void iPhoneSettings_StopLocationServiceUpdates() { StopLocationUpdates(); }

void iPhoneInput_GetTouch(int index, LegacyTouchRecord* out)
{
    // Reset ahead of both checks, so a call that ends in an exception leaves no stale position or
    // delta in the caller's record. The other fields are written only on success.
    out->position = out->positionDelta = Vector2f();
    // With two touches the valid indices are 0 and 1; a negative index is refused as well.
    if (index < 0 || index >= GetTouchCount())
        RaiseNorvaException("Index out of bounds.");
    TouchRecord touch;
    // The index was within the count, so a failure here is not the caller's mistake and gets a
    // message of its own.
    if (!GetTouch(index, touch))
        RaiseNorvaException("Internal error.");
    *out = LegacyTouchRecord{touch.fingerId, touch.position, touch.positionDelta, touch.timeDelta, touch.tapCount, touch.phase};
}

int iPhoneInput_get_touchCount() { return GetTouchCount(); }
bool iPhoneInput_get_multiTouchEnabled() { return GetMultiTouchEnabled(); }
void iPhoneInput_set_multiTouchEnabled(bool enabled) { SetMultiTouchEnabled(enabled); }

void iPhoneInput_GetAccelerationEvent(int index, AccelerationEvent* out)
{
    // Reset first for the same reason as in GetTouch, as the service writes straight into the
    // caller's event.
    out->acceleration = Vector3f();
    // No comparison with the event count here: the service judges the index, and its false is
    // reported as an index error.
    if (!GetAccelerationEvent(index, *out))
        RaiseNorvaException("Index out of bounds.");
}

int iPhoneInput_get_accelerationEventCount() { return GetAccelerationEventCount(); }
// The vector goes out through a pointer instead of a return value, so the managed declaration
// needs a matching out parameter.
void iPhoneInput_INTERNAL_get_acceleration(Vector3f* out) { *out = GetLastAcceleration(); }
// The device's orientation, asked from a different source than the screen's orientation in
// iPhoneSettings; the two can differ, for instance while the screen is locked to one orientation.
int iPhoneInput_get_orientation() { return GetDeviceOrientation(); }

LocationRecord iPhoneInput_get_lastLocation()
{
    // A notice on the console, not an exception: the script goes on and still receives the record
    // below, whatever it holds while the service is not running.
    if (GetLocationStatus() != kSensorServiceRunning)
        PrintConsole(
            "Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last "
            "location.\n");
    return GetLastLocation();
}

// The system's vibration sound.
void iPhoneUtils_Vibrate() { PlaySystemSound(4095); }

// A movie over the whole screen; the colour as four bytes. Nothing is reported back.
void PlayMovieFromScript(ICallString path, const ColorRGBAf* color, int controlMode, int scalingMode)
{
    // The channels go in the order red, green, blue, alpha. color is read directly, so callers
    // have to pass a colour. The array belongs to this call and is gone once the function returns.
    const unsigned char bytes[4] = {MovieColorByte(color->r), MovieColorByte(color->g), MovieColorByte(color->b),
                                    MovieColorByte(color->a)};
    PlayFullScreenMovie(path.ToUTF8(), bytes, controlMode, scalingMode);
}

bool Handheld_INTERNAL_CALL_PlayFullScreenMovie(ICallString path, const ColorRGBAf* color, int controlMode, int scalingMode)
{
    // Shares the path of the two iPhoneUtils movie calls and adds only the return value that this
    // binding has.
    PlayMovieFromScript(path, color, controlMode, scalingMode);
    // A constant: it does not tell whether the movie could be opened or was played to its end.
    return true;
}

// Each entry ties a managed method, written as class::method, to the function that serves it. The
// functions are local to this file, so a new one needs an entry here before scripts can reach it.
// Some serve two names: get_generation, Vibrate, and PlayMovieFromScript for both PlayMovie and
// PlayMovieURL, which makes no difference between a file and a URL at this level. A changed
// parameter list has to be matched in the managed declaration of every name bound to it.
const InternalCallEntry kIPhoneInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.iPhone::get_generation", iPhone_get_generation),
    NORVA_BINDING("NorvaEngine.iPhone::SetNoBackupFlag", iPhone_SetNoBackupFlag),
    NORVA_BINDING("NorvaEngine.iPhone::ResetNoBackupFlag", iPhone_ResetNoBackupFlag),
    NORVA_BINDING("NorvaEngine.iPhone::get_vendorIdentifier", iPhone_get_vendorIdentifier),
    NORVA_BINDING("NorvaEngine.iPhone::get_advertisingIdentifier", iPhone_get_advertisingIdentifier),
    NORVA_BINDING("NorvaEngine.iPhone::get_advertisingTrackingEnabled", iPhone_get_advertisingTrackingEnabled),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_screenOrientation", iPhoneSettings_get_screenOrientation),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::set_screenOrientation", iPhoneSettings_set_screenOrientation),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_verticalOrientation", iPhoneSettings_get_verticalOrientation),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::set_verticalOrientation", iPhoneSettings_set_verticalOrientation),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_screenCanDarken", iPhoneSettings_get_screenCanDarken),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::set_screenCanDarken", iPhoneSettings_set_screenCanDarken),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_uniqueIdentifier", iPhoneSettings_get_uniqueIdentifier),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_name", iPhoneSettings_get_name),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_model", iPhoneSettings_get_model),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_systemName", iPhoneSettings_get_systemName),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_systemVersion", iPhoneSettings_get_systemVersion),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_internetReachability", iPhoneSettings_get_internetReachability),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_generation", iPhone_get_generation),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_locationServiceStatus", iPhoneSettings_get_locationServiceStatus),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::get_locationServiceEnabledByUser",
                  iPhoneSettings_get_locationServiceEnabledByUser),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::StartLocationServiceUpdates", iPhoneSettings_StartLocationServiceUpdates),
    NORVA_BINDING("NorvaEngine.iPhoneSettings::StopLocationServiceUpdates", iPhoneSettings_StopLocationServiceUpdates),
    NORVA_BINDING("NorvaEngine.iPhoneInput::GetTouch", iPhoneInput_GetTouch),
    NORVA_BINDING("NorvaEngine.iPhoneInput::get_touchCount", iPhoneInput_get_touchCount),
    NORVA_BINDING("NorvaEngine.iPhoneInput::get_multiTouchEnabled", iPhoneInput_get_multiTouchEnabled),
    NORVA_BINDING("NorvaEngine.iPhoneInput::set_multiTouchEnabled", iPhoneInput_set_multiTouchEnabled),
    NORVA_BINDING("NorvaEngine.iPhoneInput::GetAccelerationEvent", iPhoneInput_GetAccelerationEvent),
    NORVA_BINDING("NorvaEngine.iPhoneInput::get_accelerationEventCount", iPhoneInput_get_accelerationEventCount),
    NORVA_BINDING("NorvaEngine.iPhoneInput::INTERNAL_get_acceleration", iPhoneInput_INTERNAL_get_acceleration),
    NORVA_BINDING("NorvaEngine.iPhoneInput::get_orientation", iPhoneInput_get_orientation),
    NORVA_BINDING("NorvaEngine.iPhoneInput::get_lastLocation", iPhoneInput_get_lastLocation),
    NORVA_BINDING("NorvaEngine.iPhoneUtils::Vibrate", iPhoneUtils_Vibrate),
    NORVA_BINDING("NorvaEngine.Handheld::Vibrate", iPhoneUtils_Vibrate),
    NORVA_BINDING("NorvaEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie", Handheld_INTERNAL_CALL_PlayFullScreenMovie),
    NORVA_BINDING("NorvaEngine.iPhoneUtils::INTERNAL_CALL_PlayMovie", PlayMovieFromScript),
    NORVA_BINDING("NorvaEngine.iPhoneUtils::INTERNAL_CALL_PlayMovieURL", PlayMovieFromScript),
};

// Only the name and the call table are given; any other member of the description keeps its
// default.
const ModuleDescription kIPhoneBindingsModule = {
    .name = "iphonebindings",
    .internalCalls = kIPhoneInternalCalls,
};
}

// The one use of the description, and through it of the table: without this line none of the calls
// above would be offered to the engine.
NORVA_REGISTER_MODULE(NorvaClassesIPhone, kIPhoneBindingsModule)
