// Internal calls of the managed audio classes: AudioSettings, AudioClip,
// AudioListener, AudioSource, AudioReverbZone, the six filters and Microphone.
// Each resolves its receiver first (a missing native object raises the
// null-reference exception) and forwards to the audio classes.
#include <cmath>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// Turns calls from the managed audio classes into calls on the native audio objects. Calls that
// need a native object fetch it through this helper, which yields a reference because a missing
// object raises instead of returning; settings, the global volume and pause, and the microphone go
// to the one audio manager. Plain properties are stamped out by macros, and the names those
// generate must agree with the rows of the binding table. The table reaches the engine through the
// module description registered last, and no state is kept here between calls.
template<class T>
T& Self(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<T>(self);
}

// Gives native code a pointer straight to the elements of a managed float array, so what the audio
// classes write there is what the script sees. The pointer carries no length, so callers pass the
// array length beside it.
float* FloatData(ScriptingArrayPtr array)
{
    // The length is tested before element 0 is addressed, because an empty array has no such
    // element. Callers therefore see null exactly when the length is zero. The element size must
    // be that of a float, since it is the stride used to find the address.
    return GetScriptingArrayLengthOrZero(array) > 0
               ? static_cast<float*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(float)))
               : nullptr;
}

// ---- AudioSettings ----

int AudioSettings_get_driverCaps() { return GetAudioManager().GetDriverSpeakerMode(); }
// The mode in use, as the manager reports it; the driver's own speaker mode is a separate value,
// read by the call above.
int AudioSettings_get_speakerMode() { return GetAudioManager().GetSpeakerMode(); }
void AudioSettings_set_speakerMode(int mode) { GetAudioManager().SetSpeakerMode(mode); }
double AudioSettings_get_dspTime() { return GetAudioManager().GetDSPTime(); }
int AudioSettings_get_outputSampleRate() { return GetAudioManager().GetOutputSampleRate(); }
// Passes a rate on only when it differs from the current one, so a script that assigns the same
// value again does not make the manager apply it a second time. With 48000 in use, assigning 48000
// does nothing and assigning 44100 reaches the manager.
void AudioSettings_set_outputSampleRate(int rate)
{
    AudioManager& manager = GetAudioManager();
    // The comparison is with the rate the manager reports now, not with the last rate a script
    // asked for.
    if (rate != manager.GetOutputSampleRate())
        manager.SetOutputSampleRate(rate);
}
void AudioSettings_SetDSPBufferSize(int length, int count) { GetAudioManager().SetDSPBufferSize(length, count); }
// The manager fills the two values through references, so both pointers are dereferenced without a
// test and must point at real integers supplied by the managed caller.
void AudioSettings_GetDSPBufferSize(int* length, int* count) { GetAudioManager().GetDSPBufferSize(*length, *count); }

// ---- AudioClip ----

float AudioClip_get_length(ScriptingObjectPtr self) { return Self<AudioClip>(self).GetLengthSeconds(); }
// The native count is unsigned and the managed property is a signed int, hence the cast. The count
// is in the same unit as the offset SetData accepts, that is, samples of one channel rather than
// single floats.
int AudioClip_get_samples(ScriptingObjectPtr self) { return int(Self<AudioClip>(self).GetSampleCount()); }
int AudioClip_get_channels(ScriptingObjectPtr self) { return Self<AudioClip>(self).GetChannelCount(); }
int AudioClip_get_frequency(ScriptingObjectPtr self) { return Self<AudioClip>(self).GetFrequency(); }
bool AudioClip_get_isReadyToPlay(ScriptingObjectPtr self) { return Self<AudioClip>(self).IsReadyToPlay(); }

// Copies samples out of the clip into the script's array. The array holds the channels together,
// so its length is divided by the channel count to get the number of samples per channel to ask
// for.
void AudioClip_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offset)
{
    AudioClip& clip = Self<AudioClip>(self);
    // A clip without a sound has no channels to divide by.
    if (clip.GetSound() == nullptr || clip.GetChannelCount() <= 0)
    {
        // The clip's instance ID goes with the message so that the log entry can be tied to the
        // object. Only an error is logged, no exception is raised, and the script's array keeps
        // its old contents.
        ErrorStringObject("AudioClip.GetData failed; AudioClip contains no data", clip.GetInstanceID());
        return;
    }
    // Taken once from the managed array; a length of zero pairs with the null pointer that
    // FloatData returns for the same array.
    const int length = GetScriptingArrayLengthOrZero(data);
    // Whole samples only: a 1024-element array on a stereo clip asks for 512, and a 1025-element
    // one also asks for 512, leaving the last element out. The channel count was checked above to
    // be positive, so neither the cast nor the division can go wrong.
    clip.GetData(FloatData(data), uint32_t(length) / uint32_t(clip.GetChannelCount()), offset);
}

// Copies the script's array into the clip. The checks run in a fixed order: a clip without data
// logs an error and returns, and only then do a bad offset or an empty array raise an argument
// exception.
void AudioClip_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offset)
{
    AudioClip& clip = Self<AudioClip>(self);
    // Comes before the offset check, so a clip without a sound gives the logged error and never
    // the exception about the offset. It also protects the division at the end from a zero channel
    // count.
    if (clip.GetSound() == nullptr || clip.GetChannelCount() <= 0)
    {
        // Logged rather than raised, as in GetData, so a script that writes to such a clip carries
        // on with the next statement.
        ErrorStringObject("AudioClip.SetData failed; AudioClip contains no data", clip.GetInstanceID());
        return;
    }
    // The sign is tested first because the comparison after it is unsigned. For a clip of 1000
    // samples the offsets 0 to 999 pass, and 1000 is refused. A clip with a sample count of zero
    // refuses every offset.
    if (offset < 0 || uint32_t(offset) >= clip.GetSampleCount())
        RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    // Counts single floats over all channels; the division by the channel count comes only in the
    // final call.
    const int length = GetScriptingArrayLengthOrZero(data);
    // Past this point the array has at least one element, so FloatData below cannot return null.
    // This relies on the raise leaving the function.
    if (length == 0)
        RaiseArgumentException("AudioClip.SetData failed; invalid data");
    // The offset is known to be non-negative here, so the cast keeps its value. As with reading,
    // an incomplete last sample is dropped: 7 floats for a stereo clip are written as 3 samples.
    clip.SetData(FloatData(data), uint32_t(length) / uint32_t(clip.GetChannelCount()), uint32_t(offset));
}

// Makes the native half of a clip created by a script and returns its managed object. The clip has
// no length or format yet; Init_Internal supplies them and needs the object returned here as its
// receiver.
ScriptingObjectPtr AudioClip_Construct_Internal()
{
    // The object comes from the general factory by class ID, so the result is a base pointer. The
    // cast is valid because the ID asked for is that of AudioClip.
    AudioClip* clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    // Runs before the managed object is handed out, so a script cannot see the clip in its state
    // before the reset.
    clip->Reset();
    return ObjectToScriptingObject(clip);
}

// Second step of creating a clip from a script: gives the object made by Construct_Internal its
// name, size and format. The numbers go to the clip as the script gave them, so range checks are
// not made at this level.
void AudioClip_Init_Internal(ScriptingObjectPtr self, ICallString name, int lengthSamples, int channels, int frequency, bool is3D,
                             bool stream)
{
    // The converted name is a temporary string that lives until the end of this statement. The
    // character pointer is therefore good only during the call and must not be kept beyond it.
    Self<AudioClip>(self).InitUserClip(name.ToUTF8().c_str(), lengthSamples, channels, frequency, is3D, stream);
}

// ---- AudioListener ----

float AudioListener_get_volume() { return GetAudioManager().GetVolume(); }
// Volume and pause take no receiver because they belong to the audio manager, not to a listener
// component. Setting them works without a listener object and changes the one value that is
// shared.
void AudioListener_set_volume(float volume) { GetAudioManager().SetVolume(volume); }
bool AudioListener_get_pause() { return GetAudioManager().GetPause(); }
void AudioListener_set_pause(bool pause) { GetAudioManager().SetPause(pause); }
// Unlike volume and pause, the update mode belongs to a single listener, so this call and its
// setter need the native object and raise when it is missing.
int AudioListener_get_velocityUpdateMode(ScriptingObjectPtr self) { return Self<AudioListener>(self).GetVelocityUpdateMode(); }
void AudioListener_set_velocityUpdateMode(ScriptingObjectPtr self, int mode)
{
    Self<AudioListener>(self).SetVelocityUpdateMode(mode);
}

// Finds the channel group whose output the two listener data calls read. The result is null when
// the audio system is not running, and callers must test for that.
AudioKit::ChannelGroup* MasterGroup()
{
    AudioManager& manager = GetAudioManager();
    // Starts as null so that the function has a defined result when the query below is skipped.
    AudioKit::ChannelGroup* master = nullptr;
    // The system pointer is used only once the manager says a system is running. The result code
    // of the query is not looked at; the pointer alone tells callers whether there is a group.
    if (manager.HasRunningSystem())
        manager.GetKitSystem()->getMasterChannelGroup(&master);
    return master;
}

// An unknown count or channel leaves the array as it was.
void AudioListener_GetOutputDataHelper(ScriptingArrayPtr data, int channel)
{
    // Fetched on each call and not cached, so a group from an earlier run of the audio system is
    // not used after a restart.
    AudioKit::ChannelGroup* master = MasterGroup();
    // Both the array and the group must exist. With an empty array, or with no audio system, the
    // call returns quietly and the script keeps the contents it passed in.
    if (float* values = FloatData(data); values != nullptr && master != nullptr)
        master->getWaveData(values, GetScriptingArrayLengthOrZero(data), channel);
}

// Fills the array with spectrum values of the mixed output for one channel. The array's length is
// the number of values asked for, so the script picks the resolution by the size of its array.
void AudioListener_GetSpectrumDataHelper(ScriptingArrayPtr data, int channel, int window)
{
    AudioKit::ChannelGroup* master = MasterGroup();
    // The same two conditions as for the output data, with the window passed on as the plain
    // number the script gave.
    if (float* values = FloatData(data); values != nullptr && master != nullptr)
        master->getSpectrum(values, GetScriptingArrayLengthOrZero(data), channel, window);
}

// ---- AudioSource ----

#define SOURCE_PROPERTY(type, name, getter, setter)                                                         \
    type AudioSource_get_##name(ScriptingObjectPtr self) { return type(Self<AudioSource>(self).getter()); } \
    void AudioSource_set_##name(ScriptingObjectPtr self, type value) { Self<AudioSource>(self).setter(value); }

// Each line expands to a getter and a setter. The first gives AudioSource_get_volume and
// AudioSource_set_volume, calling GetVolume and SetVolume; time goes to GetSecPosition and
// SetSecPosition, so the managed name and the native one need not match. Getter results are
// converted to the type listed here. Values are passed to the source's setters without checks, and
// properties that need checks, such as pitch and timeSamples, are written by hand below. A new
// line here also needs its two rows in the table.
SOURCE_PROPERTY(float, volume, GetVolume, SetVolume)
SOURCE_PROPERTY(float, time, GetSecPosition, SetSecPosition)
SOURCE_PROPERTY(bool, loop, GetLoop, SetLoop)
SOURCE_PROPERTY(bool, ignoreListenerVolume, GetIgnoreListenerVolume, SetIgnoreListenerVolume)
SOURCE_PROPERTY(bool, playOnAwake, GetPlayOnAwake, SetPlayOnAwake)
SOURCE_PROPERTY(bool, ignoreListenerPause, GetIgnoreListenerPause, SetIgnoreListenerPause)
SOURCE_PROPERTY(int, velocityUpdateMode, GetVelocityUpdateMode, SetVelocityUpdateMode)
SOURCE_PROPERTY(float, panLevel, GetPanLevel, SetPanLevel)
SOURCE_PROPERTY(bool, bypassEffects, GetBypassEffects, SetBypassEffects)
SOURCE_PROPERTY(bool, bypassListenerEffects, GetBypassListenerEffects, SetBypassListenerEffects)
SOURCE_PROPERTY(bool, bypassReverbZones, GetBypassReverbZones, SetBypassReverbZones)
SOURCE_PROPERTY(float, dopplerLevel, GetDopplerLevel, SetDopplerLevel)
SOURCE_PROPERTY(float, spread, GetSpread, SetSpread)
SOURCE_PROPERTY(int, priority, GetPriority, SetPriority)
SOURCE_PROPERTY(bool, mute, GetMute, SetMute)
SOURCE_PROPERTY(float, minDistance, GetMinDistance, SetMinDistance)
SOURCE_PROPERTY(float, maxDistance, GetMaxDistance, SetMaxDistance)
SOURCE_PROPERTY(float, pan, GetPan, SetPan)
SOURCE_PROPERTY(int, rolloffMode, GetRolloffMode, SetRolloffMode)
#undef SOURCE_PROPERTY

float AudioSource_get_pitch(ScriptingObjectPtr self) { return Self<AudioSource>(self).GetPitch(); }
// Refuses infinite and NaN pitches with a warning and leaves the old pitch in place. Other values,
// including zero and negative ones, are handed to the source.
void AudioSource_set_pitch(ScriptingObjectPtr self, float pitch)
{
    // This lookup does not raise, because the source is wanted here only to label a warning. With
    // an infinite or NaN pitch, a missing source therefore leads to a warning and not to an
    // exception.
    AudioSource* source = ScriptingObjectToObject<AudioSource>(self);
    // Zero stands for no object when the source is missing.
    const int context = source != nullptr ? source->GetInstanceID() : 0;
    // True for positive and for negative infinity alike.
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", context);
        return;
    }
    // NaN needs a test of its own: each ordered comparison with it is false, so a range check
    // would not reliably stop it.
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", context);
        return;
    }
    // The receiver is resolved a second time, now with the version that raises. A pitch of 1.0 on
    // a missing source thus ends in the null-reference exception.
    Self<AudioSource>(self).SetPitch(pitch);
}

// Position in samples, converted from the native unsigned value to the signed int of the managed
// property.
int AudioSource_get_timeSamples(ScriptingObjectPtr self) { return int(Self<AudioSource>(self).GetSamplePosition()); }
void AudioSource_set_timeSamples(ScriptingObjectPtr self, int position)
{
    // Negative positions become 0 before the cast. Without that, -1 would turn into 4294967295 and
    // ask for a position far beyond the clip.
    Self<AudioSource>(self).SetSamplePosition(uint32_t(std::max(position, 0)));
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<AudioSource>(self).GetClip());
}
// The source must exist, but the clip may be missing: its lookup does not raise, so assigning null
// in a script reaches SetClip as a null pointer.
void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    Self<AudioSource>(self).SetClip(ScriptingObjectToObject<AudioClip>(clip));
}

// Starts playback with an optional delay counted in samples. The native Play takes one number
// whose sign carries the meaning: the delayed calls pass a negative count of seconds, and
// PlayScheduled passes a time that is zero or positive.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = Self<AudioSource>(self);
    // Only a warning: the delay is still honoured by the call that follows.
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                            source.GetInstanceID());
    // The delay is converted at a fixed 44100 samples per second, whatever the output rate is. A
    // delay of 22050 gives -0.5, half a second. Converting to double before dividing keeps the
    // fraction, which an integer division would lose.
    source.Play(-(double(delay) / 44100.0));
}

// The same as a delayed Play, with the delay given in seconds.
void AudioSource_PlayDelayed(ScriptingObjectPtr self, float delay)
{
    // A delay of 1.5 is passed as -1.5. A negative delay becomes 0.0 and starts at once; negating
    // it would give a positive number, which is the form PlayScheduled uses for a point in time.
    Self<AudioSource>(self).Play(delay < 0.0f ? 0.0 : -double(delay));
}

// The time is passed as a positive number. Negative times are raised to 0.0 because the sign would
// otherwise turn them into a delay: -3.0 would ask for a start three seconds from now.
void AudioSource_PlayScheduled(ScriptingObjectPtr self, double time) { Self<AudioSource>(self).Play(time < 0.0 ? 0.0 : time); }
// Hands the time on unchanged; the clamp in PlayScheduled is not applied, since the sign has no
// second meaning in this call.
void AudioSource_SetScheduledStartTime(ScriptingObjectPtr self, double time)
{
    Self<AudioSource>(self).SetScheduledStartTime(time);
}
void AudioSource_SetScheduledEndTime(ScriptingObjectPtr self, double time) { Self<AudioSource>(self).SetScheduledEndTime(time); }
void AudioSource_Stop(ScriptingObjectPtr self) { Self<AudioSource>(self).Stop(true); }
// The managed name bound to this function in the table has the same INTERNAL_CALL_ prefix, so the
// two must be renamed together.
void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectPtr self) { Self<AudioSource>(self).Pause(); }
bool AudioSource_get_isPlaying(ScriptingObjectPtr self) { return Self<AudioSource>(self).IsPlaying(); }

// Plays a clip once on this source at a scale of its own, without assigning it as the source's
// clip here.
void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& source = Self<AudioSource>(self);
    // A missing clip is passed over without a message or an exception, while a missing source
    // raises above. The test is needed because the clip is handed on by reference, which cannot be
    // null.
    if (AudioClip* native = ScriptingObjectToObject<AudioClip>(clip))
        source.PlayOneShot(*native, volumeScale);
}

// Reads the output of this one source, where the listener call of the same name reads the master
// group.
void AudioSource_GetOutputDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr data, int channel)
{
    // There is no test here as in the listener's version: an empty array arrives at the source as
    // a null pointer together with a length of 0.
    Self<AudioSource>(self).GetOutputData(FloatData(data), GetScriptingArrayLengthOrZero(data), channel);
}

void AudioSource_GetSpectrumDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr data, int channel, int window)
{
    // The array length again sets how many values are asked for; channel and window are passed as
    // the script gave them.
    Self<AudioSource>(self).GetSpectrumData(FloatData(data), GetScriptingArrayLengthOrZero(data), channel, window);
}

// Builds a getter and a setter for a property that no longer does anything. The receiver is
// unnamed and never resolved, so even a missing source gives the logged error and not an
// exception. The property's name is turned into text for the message; reading yields 0 and writing
// changes nothing.
#define RETIRED_PROPERTY(name)                                                                          \
    float AudioSource_get_##name(ScriptingObjectPtr)                                                    \
    {                                                                                                   \
        ErrorString(#name " is not supported anymore. Use min-, maxDistance and rolloffMode instead."); \
        return 0.0f;                                                                                    \
    }                                                                                                   \
    void AudioSource_set_##name(ScriptingObjectPtr, float)                                              \
    {                                                                                                   \
        ErrorString(#name " is not supported anymore. Use min-, maxDistance and rolloffMode instead."); \
    }

// These still have rows in the binding table, so managed code that uses them gets the message
// instead of a call with nothing behind it.
RETIRED_PROPERTY(minVolume)
RETIRED_PROPERTY(maxVolume)
RETIRED_PROPERTY(rolloffFactor)
#undef RETIRED_PROPERTY

// ---- Microphone ----

int DeviceID(ICallString name)
{
    // Turns the name a script uses for a device into the manager's ID. A null name is replaced by
    // an empty one before the lookup, because a null string must not be converted. The Microphone
    // calls that take a device come through here each time, so a name is looked up again on every
    // call and no ID is kept.
    return GetAudioManager().GetMicrophoneDeviceIDFromName(name.str != nullptr ? name.ToUTF8() : "");
}

// Starts recording and returns the clip the manager provides for it. Length, loop and frequency
// are passed on unchecked.
ScriptingObjectPtr Microphone_Start(ICallString device, bool loop, int lengthSeconds, int frequency)
{
    AudioManager& manager = GetAudioManager();
    return ObjectToScriptingObject(manager.StartRecord(DeviceID(device), loop, lengthSeconds, frequency));
}

// Must be given the same device name as Start, since the name is the only link between the two
// calls.
void Microphone_End(ICallString device) { GetAudioManager().EndRecord(DeviceID(device)); }

// Builds a new managed string array on each call, in the order in which the manager lists the
// devices. With no devices the result is an array of length zero, not null.
ScriptingArrayPtr Microphone_get_devices()
{
    const std::vector<std::string> names = GetAudioManager().GetRecordDevices();
    // The elements are references to strings, so the element size is that of a pointer and not
    // that of the text.
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(void*), int(names.size()));
    // The array was made with exactly as many slots as there are names, so each index is in range.
    // The elements are set through the scripting helper, and the cast is there because that helper
    // takes a general object while a string has its own type.
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElementObject(array, int(i),
                                       reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(names[i].c_str())));
    return array;
}

bool Microphone_IsRecording(ICallString device) { return GetAudioManager().IsRecording(DeviceID(device)); }
// The native position is converted to the signed int of the managed call.
int Microphone_GetPosition(ICallString device) { return int(GetAudioManager().GetRecordPosition(DeviceID(device))); }
// Both results are written through the pointers, which are dereferenced without a test; the
// managed caller must supply them.
void Microphone_GetDeviceCaps(ICallString device, int* minFrequency, int* maxFrequency)
{
    GetAudioManager().GetDeviceCaps(DeviceID(device), *minFrequency, *maxFrequency);
}

// ---- AudioReverbZone ----

#define ZONE_PROPERTY(type, name, field)                                                                   \
    type AudioReverbZone_get_##name(ScriptingObjectPtr self) { return Self<AudioReverbZone>(self).field; } \
    void AudioReverbZone_set_##name(ScriptingObjectPtr self, type value)                                   \
    {                                                                                                      \
        AudioReverbZone& zone = Self<AudioReverbZone>(self);                                               \
        zone.field = value;                                                                                \
        zone.Changed();                                                                                    \
    }

// The distances and the preset go through the zone's own methods, while the properties generated
// further down write the fields directly and then report the change.
float AudioReverbZone_get_minDistance(ScriptingObjectPtr self) { return Self<AudioReverbZone>(self).GetMinDistance(); }
void AudioReverbZone_set_minDistance(ScriptingObjectPtr self, float value) { Self<AudioReverbZone>(self).SetMinDistance(value); }
float AudioReverbZone_get_maxDistance(ScriptingObjectPtr self) { return Self<AudioReverbZone>(self).GetMaxDistance(); }
void AudioReverbZone_set_maxDistance(ScriptingObjectPtr self, float value) { Self<AudioReverbZone>(self).SetMaxDistance(value); }
int AudioReverbZone_get_reverbPreset(ScriptingObjectPtr self) { return Self<AudioReverbZone>(self).GetReverbPreset(); }
// Goes through a method of the zone rather than the macro, so the preset is not simply stored in a
// field from here.
void AudioReverbZone_set_reverbPreset(ScriptingObjectPtr self, int value) { Self<AudioReverbZone>(self).SetReverbPreset(value); }
// Each line makes a getter that reads the field and a setter that stores the value and then calls
// Changed. The order matters: Changed has to run with the new value in place. Values are stored as
// given, without clamping. A script that sets all twelve of these properties causes twelve calls
// of Changed, one for each.
ZONE_PROPERTY(int, room, m_Room)
ZONE_PROPERTY(int, roomHF, m_RoomHF)
ZONE_PROPERTY(int, roomLF, m_RoomLF)
ZONE_PROPERTY(float, decayTime, m_DecayTime)
ZONE_PROPERTY(float, decayHFRatio, m_DecayHFRatio)
ZONE_PROPERTY(int, reflections, m_Reflections)
ZONE_PROPERTY(int, reverb, m_Reverb)
ZONE_PROPERTY(float, HFReference, m_HFReference)
ZONE_PROPERTY(float, LFReference, m_LFReference)
ZONE_PROPERTY(float, roomRolloffFactor, m_RoomRolloffFactor)
ZONE_PROPERTY(float, diffusion, m_Diffusion)
ZONE_PROPERTY(float, density, m_Density)
#undef ZONE_PROPERTY

// The two delays read (and the reflections delay is stored) as whole numbers.
float AudioReverbZone_get_reflectionsDelay(ScriptingObjectPtr self)
{
    // Cuts toward zero and does not round: 2.9 reads as 2 and -2.9 as -2. It matters for values
    // that reached the field by a way other than the setter below, which stores whole numbers
    // already.
    return std::trunc(Self<AudioReverbZone>(self).m_ReflectionsDelay);
}
// Written by hand because the macro would store the value as it is.
void AudioReverbZone_set_reflectionsDelay(ScriptingObjectPtr self, float value)
{
    AudioReverbZone& zone = Self<AudioReverbZone>(self);
    // Setting 2.7 stores 2, so the fraction is gone for the zone as well as for the script that
    // reads it back.
    zone.m_ReflectionsDelay = std::trunc(value);
    zone.Changed();
}
// Only the value returned is cut; the field itself is left alone.
float AudioReverbZone_get_reverbDelay(ScriptingObjectPtr self) { return std::trunc(Self<AudioReverbZone>(self).m_ReverbDelay); }
// Differs from the reflections delay in that the fraction is kept.
void AudioReverbZone_set_reverbDelay(ScriptingObjectPtr self, float value)
{
    AudioReverbZone& zone = Self<AudioReverbZone>(self);
    // After setting 2.7 the zone holds 2.7, yet the getter returns 2. A script that reads the
    // property and writes it back therefore replaces 2.7 with 2.
    zone.m_ReverbDelay = value;
    zone.Changed();
}

// ---- filters: a getter reads the field, a setter stores it unclamped and pushes ----

#define FILTER_PROPERTY(Class, name, field)                                               \
    float Class##_get_##name(ScriptingObjectPtr self) { return Self<Class>(self).field; } \
    void Class##_set_##name(ScriptingObjectPtr self, float value)                         \
    {                                                                                     \
        Class& filter = Self<Class>(self);                                                \
        filter.field = value;                                                             \
        filter.UpdateParameters();                                                        \
    }

// The class is the first argument and becomes part of the function names, which lets several
// filters have a property of the same name, such as cutoffFrequency or dryMix. The spelling of the
// second argument, including lowpassResonaceQ and highpassResonaceQ, has to agree with the table
// rows; the field names are spelled differently and are independent of it. Each setter updates the
// filter at once, so changing five properties pushes the parameters five times. The reverb
// filter's delays keep their fractions here, unlike those of the reverb zone.
FILTER_PROPERTY(AudioLowPassFilter, cutoffFrequency, m_CutoffFrequency)
FILTER_PROPERTY(AudioLowPassFilter, lowpassResonaceQ, m_LowpassResonanceQ)
FILTER_PROPERTY(AudioHighPassFilter, cutoffFrequency, m_CutoffFrequency)
FILTER_PROPERTY(AudioHighPassFilter, highpassResonaceQ, m_HighpassResonanceQ)
FILTER_PROPERTY(AudioDistortionFilter, distortionLevel, m_DistortionLevel)
FILTER_PROPERTY(AudioEchoFilter, decayRatio, m_DecayRatio)
FILTER_PROPERTY(AudioEchoFilter, dryMix, m_DryMix)
FILTER_PROPERTY(AudioEchoFilter, wetMix, m_WetMix)
FILTER_PROPERTY(AudioChorusFilter, dryMix, m_DryMix)
FILTER_PROPERTY(AudioChorusFilter, wetMix1, m_WetMix1)
FILTER_PROPERTY(AudioChorusFilter, wetMix2, m_WetMix2)
FILTER_PROPERTY(AudioChorusFilter, wetMix3, m_WetMix3)
FILTER_PROPERTY(AudioChorusFilter, delay, m_Delay)
FILTER_PROPERTY(AudioChorusFilter, rate, m_Rate)
FILTER_PROPERTY(AudioChorusFilter, depth, m_Depth)
FILTER_PROPERTY(AudioReverbFilter, dryLevel, m_DryLevel)
FILTER_PROPERTY(AudioReverbFilter, room, m_Room)
FILTER_PROPERTY(AudioReverbFilter, roomHF, m_RoomHF)
FILTER_PROPERTY(AudioReverbFilter, roomRolloff, m_RoomRolloff)
FILTER_PROPERTY(AudioReverbFilter, decayTime, m_DecayTime)
FILTER_PROPERTY(AudioReverbFilter, decayHFRatio, m_DecayHFRatio)
FILTER_PROPERTY(AudioReverbFilter, reflectionsLevel, m_ReflectionsLevel)
FILTER_PROPERTY(AudioReverbFilter, reflectionsDelay, m_ReflectionsDelay)
FILTER_PROPERTY(AudioReverbFilter, reverbLevel, m_ReverbLevel)
FILTER_PROPERTY(AudioReverbFilter, reverbDelay, m_ReverbDelay)
FILTER_PROPERTY(AudioReverbFilter, diffusion, m_Diffusion)
FILTER_PROPERTY(AudioReverbFilter, density, m_Density)
FILTER_PROPERTY(AudioReverbFilter, hfReference, m_HFReference)
FILTER_PROPERTY(AudioReverbFilter, roomLF, m_RoomLF)
FILTER_PROPERTY(AudioReverbFilter, lFReference, m_LFReference)
#undef FILTER_PROPERTY

float AudioEchoFilter_get_delay(ScriptingObjectPtr self) { return float(Self<AudioEchoFilter>(self).m_Delay); }
// Separate from the macro because the field is an unsigned integer while the managed property is a
// float. The bounds are tested before the cast, since converting a float outside the range of the
// integer type is undefined. A value of 250.9 is stored as 250; -10, NaN and 4294967296 or more
// are all stored as 0.
void AudioEchoFilter_set_delay(ScriptingObjectPtr self, float value)
{
    AudioEchoFilter& filter = Self<AudioEchoFilter>(self);
    // Whole milliseconds; a negative delay is none.
    filter.m_Delay = value > 0.0f && value < 4294967296.0f ? uint32_t(value) : 0u;
    // Comes after the store so that the filter is updated with the new delay.
    filter.UpdateParameters();
}
// The feedback property has no field behind it: reading gives 0 and writing is ignored. Neither
// call resolves its receiver, so a missing filter does not raise, and nothing is logged.
float AudioChorusFilter_get_feedback(ScriptingObjectPtr) { return 0.0f; }
void AudioChorusFilter_set_feedback(ScriptingObjectPtr, float) {}
int AudioReverbFilter_get_reverbPreset(ScriptingObjectPtr self) { return Self<AudioReverbFilter>(self).m_ReverbPreset; }
// The preset is handed to the filter's own method, unlike the float properties, which are stored
// in their fields here and pushed with UpdateParameters.
void AudioReverbFilter_set_reverbPreset(ScriptingObjectPtr self, int preset)
{
    Self<AudioReverbFilter>(self).SetReverbPreset(preset);
}

// Pairs each managed method's full name with the function that serves it. The functions above are
// local to this source file, so a row here is what makes one reachable from managed code. The text
// must match the managed declaration exactly, since a misspelled string still compiles, whereas a
// wrong function name does not. A property made by one of the macros needs two rows, one for get
// and one for set. When a property is added, renamed or removed, the macro line and its rows must
// change together.
const InternalCallEntry kAudioInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.AudioSettings::get_driverCaps", AudioSettings_get_driverCaps),
    NORVA_BINDING("NorvaEngine.AudioSettings::get_speakerMode", AudioSettings_get_speakerMode),
    NORVA_BINDING("NorvaEngine.AudioSettings::set_speakerMode", AudioSettings_set_speakerMode),
    NORVA_BINDING("NorvaEngine.AudioSettings::get_dspTime", AudioSettings_get_dspTime),
    NORVA_BINDING("NorvaEngine.AudioSettings::get_outputSampleRate", AudioSettings_get_outputSampleRate),
    NORVA_BINDING("NorvaEngine.AudioSettings::set_outputSampleRate", AudioSettings_set_outputSampleRate),
    NORVA_BINDING("NorvaEngine.AudioSettings::SetDSPBufferSize", AudioSettings_SetDSPBufferSize),
    NORVA_BINDING("NorvaEngine.AudioSettings::GetDSPBufferSize", AudioSettings_GetDSPBufferSize),

    NORVA_BINDING("NorvaEngine.AudioClip::get_length", AudioClip_get_length),
    NORVA_BINDING("NorvaEngine.AudioClip::get_samples", AudioClip_get_samples),
    NORVA_BINDING("NorvaEngine.AudioClip::get_channels", AudioClip_get_channels),
    NORVA_BINDING("NorvaEngine.AudioClip::get_frequency", AudioClip_get_frequency),
    NORVA_BINDING("NorvaEngine.AudioClip::get_isReadyToPlay", AudioClip_get_isReadyToPlay),
    NORVA_BINDING("NorvaEngine.AudioClip::GetData", AudioClip_GetData),
    NORVA_BINDING("NorvaEngine.AudioClip::SetData", AudioClip_SetData),
    NORVA_BINDING("NorvaEngine.AudioClip::Construct_Internal", AudioClip_Construct_Internal),
    NORVA_BINDING("NorvaEngine.AudioClip::Init_Internal", AudioClip_Init_Internal),

    NORVA_BINDING("NorvaEngine.AudioListener::get_volume", AudioListener_get_volume),
    NORVA_BINDING("NorvaEngine.AudioListener::set_volume", AudioListener_set_volume),
    NORVA_BINDING("NorvaEngine.AudioListener::get_pause", AudioListener_get_pause),
    NORVA_BINDING("NorvaEngine.AudioListener::set_pause", AudioListener_set_pause),
    NORVA_BINDING("NorvaEngine.AudioListener::get_velocityUpdateMode", AudioListener_get_velocityUpdateMode),
    NORVA_BINDING("NorvaEngine.AudioListener::set_velocityUpdateMode", AudioListener_set_velocityUpdateMode),
    NORVA_BINDING("NorvaEngine.AudioListener::GetOutputDataHelper", AudioListener_GetOutputDataHelper),
    NORVA_BINDING("NorvaEngine.AudioListener::GetSpectrumDataHelper", AudioListener_GetSpectrumDataHelper),

    NORVA_BINDING("NorvaEngine.AudioSource::get_volume", AudioSource_get_volume),
    NORVA_BINDING("NorvaEngine.AudioSource::set_volume", AudioSource_set_volume),
    NORVA_BINDING("NorvaEngine.AudioSource::get_pitch", AudioSource_get_pitch),
    NORVA_BINDING("NorvaEngine.AudioSource::set_pitch", AudioSource_set_pitch),
    NORVA_BINDING("NorvaEngine.AudioSource::get_time", AudioSource_get_time),
    NORVA_BINDING("NorvaEngine.AudioSource::set_time", AudioSource_set_time),
    NORVA_BINDING("NorvaEngine.AudioSource::get_timeSamples", AudioSource_get_timeSamples),
    NORVA_BINDING("NorvaEngine.AudioSource::set_timeSamples", AudioSource_set_timeSamples),
    NORVA_BINDING("NorvaEngine.AudioSource::get_clip", AudioSource_get_clip),
    NORVA_BINDING("NorvaEngine.AudioSource::set_clip", AudioSource_set_clip),
    NORVA_BINDING("NorvaEngine.AudioSource::Play", AudioSource_Play),
    NORVA_BINDING("NorvaEngine.AudioSource::PlayDelayed", AudioSource_PlayDelayed),
    NORVA_BINDING("NorvaEngine.AudioSource::PlayScheduled", AudioSource_PlayScheduled),
    NORVA_BINDING("NorvaEngine.AudioSource::SetScheduledStartTime", AudioSource_SetScheduledStartTime),
    NORVA_BINDING("NorvaEngine.AudioSource::SetScheduledEndTime", AudioSource_SetScheduledEndTime),
    NORVA_BINDING("NorvaEngine.AudioSource::Stop", AudioSource_Stop),
    NORVA_BINDING("NorvaEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_INTERNAL_CALL_Pause),
    NORVA_BINDING("NorvaEngine.AudioSource::get_isPlaying", AudioSource_get_isPlaying),
    NORVA_BINDING("NorvaEngine.AudioSource::PlayOneShot", AudioSource_PlayOneShot),
    NORVA_BINDING("NorvaEngine.AudioSource::get_loop", AudioSource_get_loop),
    NORVA_BINDING("NorvaEngine.AudioSource::set_loop", AudioSource_set_loop),
    NORVA_BINDING("NorvaEngine.AudioSource::get_ignoreListenerVolume", AudioSource_get_ignoreListenerVolume),
    NORVA_BINDING("NorvaEngine.AudioSource::set_ignoreListenerVolume", AudioSource_set_ignoreListenerVolume),
    NORVA_BINDING("NorvaEngine.AudioSource::get_playOnAwake", AudioSource_get_playOnAwake),
    NORVA_BINDING("NorvaEngine.AudioSource::set_playOnAwake", AudioSource_set_playOnAwake),
    NORVA_BINDING("NorvaEngine.AudioSource::get_ignoreListenerPause", AudioSource_get_ignoreListenerPause),
    NORVA_BINDING("NorvaEngine.AudioSource::set_ignoreListenerPause", AudioSource_set_ignoreListenerPause),
    NORVA_BINDING("NorvaEngine.AudioSource::get_velocityUpdateMode", AudioSource_get_velocityUpdateMode),
    NORVA_BINDING("NorvaEngine.AudioSource::set_velocityUpdateMode", AudioSource_set_velocityUpdateMode),
    NORVA_BINDING("NorvaEngine.AudioSource::get_panLevel", AudioSource_get_panLevel),
    NORVA_BINDING("NorvaEngine.AudioSource::set_panLevel", AudioSource_set_panLevel),
    NORVA_BINDING("NorvaEngine.AudioSource::get_bypassEffects", AudioSource_get_bypassEffects),
    NORVA_BINDING("NorvaEngine.AudioSource::set_bypassEffects", AudioSource_set_bypassEffects),
    NORVA_BINDING("NorvaEngine.AudioSource::get_bypassListenerEffects", AudioSource_get_bypassListenerEffects),
    NORVA_BINDING("NorvaEngine.AudioSource::set_bypassListenerEffects", AudioSource_set_bypassListenerEffects),
    NORVA_BINDING("NorvaEngine.AudioSource::get_bypassReverbZones", AudioSource_get_bypassReverbZones),
    NORVA_BINDING("NorvaEngine.AudioSource::set_bypassReverbZones", AudioSource_set_bypassReverbZones),
    NORVA_BINDING("NorvaEngine.AudioSource::get_dopplerLevel", AudioSource_get_dopplerLevel),
    NORVA_BINDING("NorvaEngine.AudioSource::set_dopplerLevel", AudioSource_set_dopplerLevel),
    NORVA_BINDING("NorvaEngine.AudioSource::get_spread", AudioSource_get_spread),
    NORVA_BINDING("NorvaEngine.AudioSource::set_spread", AudioSource_set_spread),
    NORVA_BINDING("NorvaEngine.AudioSource::get_priority", AudioSource_get_priority),
    NORVA_BINDING("NorvaEngine.AudioSource::set_priority", AudioSource_set_priority),
    NORVA_BINDING("NorvaEngine.AudioSource::get_mute", AudioSource_get_mute),
    NORVA_BINDING("NorvaEngine.AudioSource::set_mute", AudioSource_set_mute),
    NORVA_BINDING("NorvaEngine.AudioSource::get_minDistance", AudioSource_get_minDistance),
    NORVA_BINDING("NorvaEngine.AudioSource::set_minDistance", AudioSource_set_minDistance),
    NORVA_BINDING("NorvaEngine.AudioSource::get_maxDistance", AudioSource_get_maxDistance),
    NORVA_BINDING("NorvaEngine.AudioSource::set_maxDistance", AudioSource_set_maxDistance),
    NORVA_BINDING("NorvaEngine.AudioSource::get_pan", AudioSource_get_pan),
    NORVA_BINDING("NorvaEngine.AudioSource::set_pan", AudioSource_set_pan),
    NORVA_BINDING("NorvaEngine.AudioSource::get_rolloffMode", AudioSource_get_rolloffMode),
    NORVA_BINDING("NorvaEngine.AudioSource::set_rolloffMode", AudioSource_set_rolloffMode),
    NORVA_BINDING("NorvaEngine.AudioSource::GetOutputDataHelper", AudioSource_GetOutputDataHelper),
    NORVA_BINDING("NorvaEngine.AudioSource::GetSpectrumDataHelper", AudioSource_GetSpectrumDataHelper),
    NORVA_BINDING("NorvaEngine.AudioSource::get_minVolume", AudioSource_get_minVolume),
    NORVA_BINDING("NorvaEngine.AudioSource::set_minVolume", AudioSource_set_minVolume),
    NORVA_BINDING("NorvaEngine.AudioSource::get_maxVolume", AudioSource_get_maxVolume),
    NORVA_BINDING("NorvaEngine.AudioSource::set_maxVolume", AudioSource_set_maxVolume),
    NORVA_BINDING("NorvaEngine.AudioSource::get_rolloffFactor", AudioSource_get_rolloffFactor),
    NORVA_BINDING("NorvaEngine.AudioSource::set_rolloffFactor", AudioSource_set_rolloffFactor),

    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_minDistance", AudioReverbZone_get_minDistance),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_minDistance", AudioReverbZone_set_minDistance),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_maxDistance", AudioReverbZone_get_maxDistance),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_maxDistance", AudioReverbZone_set_maxDistance),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_reverbPreset", AudioReverbZone_get_reverbPreset),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_reverbPreset", AudioReverbZone_set_reverbPreset),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_room", AudioReverbZone_get_room),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_room", AudioReverbZone_set_room),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_roomHF", AudioReverbZone_get_roomHF),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_roomHF", AudioReverbZone_set_roomHF),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_roomLF", AudioReverbZone_get_roomLF),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_roomLF", AudioReverbZone_set_roomLF),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_decayTime", AudioReverbZone_get_decayTime),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_decayTime", AudioReverbZone_set_decayTime),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_decayHFRatio", AudioReverbZone_get_decayHFRatio),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_decayHFRatio", AudioReverbZone_set_decayHFRatio),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_reflections", AudioReverbZone_get_reflections),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_reflections", AudioReverbZone_set_reflections),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_reflectionsDelay", AudioReverbZone_get_reflectionsDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_reflectionsDelay", AudioReverbZone_set_reflectionsDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_reverb", AudioReverbZone_get_reverb),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_reverb", AudioReverbZone_set_reverb),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_reverbDelay", AudioReverbZone_get_reverbDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_reverbDelay", AudioReverbZone_set_reverbDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_HFReference", AudioReverbZone_get_HFReference),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_HFReference", AudioReverbZone_set_HFReference),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_LFReference", AudioReverbZone_get_LFReference),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_LFReference", AudioReverbZone_set_LFReference),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_roomRolloffFactor", AudioReverbZone_get_roomRolloffFactor),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_roomRolloffFactor", AudioReverbZone_set_roomRolloffFactor),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_diffusion", AudioReverbZone_get_diffusion),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_diffusion", AudioReverbZone_set_diffusion),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::get_density", AudioReverbZone_get_density),
    NORVA_BINDING("NorvaEngine.AudioReverbZone::set_density", AudioReverbZone_set_density),

    NORVA_BINDING("NorvaEngine.AudioLowPassFilter::get_cutoffFrequency", AudioLowPassFilter_get_cutoffFrequency),
    NORVA_BINDING("NorvaEngine.AudioLowPassFilter::set_cutoffFrequency", AudioLowPassFilter_set_cutoffFrequency),
    NORVA_BINDING("NorvaEngine.AudioLowPassFilter::get_lowpassResonaceQ", AudioLowPassFilter_get_lowpassResonaceQ),
    NORVA_BINDING("NorvaEngine.AudioLowPassFilter::set_lowpassResonaceQ", AudioLowPassFilter_set_lowpassResonaceQ),
    NORVA_BINDING("NorvaEngine.AudioHighPassFilter::get_cutoffFrequency", AudioHighPassFilter_get_cutoffFrequency),
    NORVA_BINDING("NorvaEngine.AudioHighPassFilter::set_cutoffFrequency", AudioHighPassFilter_set_cutoffFrequency),
    NORVA_BINDING("NorvaEngine.AudioHighPassFilter::get_highpassResonaceQ", AudioHighPassFilter_get_highpassResonaceQ),
    NORVA_BINDING("NorvaEngine.AudioHighPassFilter::set_highpassResonaceQ", AudioHighPassFilter_set_highpassResonaceQ),
    NORVA_BINDING("NorvaEngine.AudioDistortionFilter::get_distortionLevel", AudioDistortionFilter_get_distortionLevel),
    NORVA_BINDING("NorvaEngine.AudioDistortionFilter::set_distortionLevel", AudioDistortionFilter_set_distortionLevel),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::get_delay", AudioEchoFilter_get_delay),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::set_delay", AudioEchoFilter_set_delay),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::get_decayRatio", AudioEchoFilter_get_decayRatio),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::set_decayRatio", AudioEchoFilter_set_decayRatio),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::get_dryMix", AudioEchoFilter_get_dryMix),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::set_dryMix", AudioEchoFilter_set_dryMix),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::get_wetMix", AudioEchoFilter_get_wetMix),
    NORVA_BINDING("NorvaEngine.AudioEchoFilter::set_wetMix", AudioEchoFilter_set_wetMix),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_dryMix", AudioChorusFilter_get_dryMix),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_dryMix", AudioChorusFilter_set_dryMix),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_wetMix1", AudioChorusFilter_get_wetMix1),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_wetMix1", AudioChorusFilter_set_wetMix1),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_wetMix2", AudioChorusFilter_get_wetMix2),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_wetMix2", AudioChorusFilter_set_wetMix2),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_wetMix3", AudioChorusFilter_get_wetMix3),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_wetMix3", AudioChorusFilter_set_wetMix3),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_delay", AudioChorusFilter_get_delay),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_delay", AudioChorusFilter_set_delay),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_rate", AudioChorusFilter_get_rate),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_rate", AudioChorusFilter_set_rate),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_depth", AudioChorusFilter_get_depth),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_depth", AudioChorusFilter_set_depth),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::get_feedback", AudioChorusFilter_get_feedback),
    NORVA_BINDING("NorvaEngine.AudioChorusFilter::set_feedback", AudioChorusFilter_set_feedback),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_reverbPreset", AudioReverbFilter_get_reverbPreset),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_reverbPreset", AudioReverbFilter_set_reverbPreset),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_dryLevel", AudioReverbFilter_get_dryLevel),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_dryLevel", AudioReverbFilter_set_dryLevel),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_room", AudioReverbFilter_get_room),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_room", AudioReverbFilter_set_room),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_roomHF", AudioReverbFilter_get_roomHF),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_roomHF", AudioReverbFilter_set_roomHF),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_roomRolloff", AudioReverbFilter_get_roomRolloff),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_roomRolloff", AudioReverbFilter_set_roomRolloff),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_decayTime", AudioReverbFilter_get_decayTime),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_decayTime", AudioReverbFilter_set_decayTime),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_decayHFRatio", AudioReverbFilter_get_decayHFRatio),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_decayHFRatio", AudioReverbFilter_set_decayHFRatio),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_reflectionsLevel", AudioReverbFilter_get_reflectionsLevel),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_reflectionsLevel", AudioReverbFilter_set_reflectionsLevel),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_reflectionsDelay", AudioReverbFilter_get_reflectionsDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_reflectionsDelay", AudioReverbFilter_set_reflectionsDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_reverbLevel", AudioReverbFilter_get_reverbLevel),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_reverbLevel", AudioReverbFilter_set_reverbLevel),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_reverbDelay", AudioReverbFilter_get_reverbDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_reverbDelay", AudioReverbFilter_set_reverbDelay),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_diffusion", AudioReverbFilter_get_diffusion),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_diffusion", AudioReverbFilter_set_diffusion),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_density", AudioReverbFilter_get_density),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_density", AudioReverbFilter_set_density),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_hfReference", AudioReverbFilter_get_hfReference),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_hfReference", AudioReverbFilter_set_hfReference),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_roomLF", AudioReverbFilter_get_roomLF),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_roomLF", AudioReverbFilter_set_roomLF),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::get_lFReference", AudioReverbFilter_get_lFReference),
    NORVA_BINDING("NorvaEngine.AudioReverbFilter::set_lFReference", AudioReverbFilter_set_lFReference),

    NORVA_BINDING("NorvaEngine.Microphone::Start", Microphone_Start),
    NORVA_BINDING("NorvaEngine.Microphone::End", Microphone_End),
    NORVA_BINDING("NorvaEngine.Microphone::get_devices", Microphone_get_devices),
    NORVA_BINDING("NorvaEngine.Microphone::IsRecording", Microphone_IsRecording),
    NORVA_BINDING("NorvaEngine.Microphone::GetPosition", Microphone_GetPosition),
    NORVA_BINDING("NorvaEngine.Microphone::GetDeviceCaps", Microphone_GetDeviceCaps),
};

// Names the module these bindings rely on, since they call into the audio manager and its objects.
// It is an array at namespace scope, so it stays valid for as long as the description refers to
// it.
const char* const kDependencies[] = {"audio"};

// Ties the module's name, its dependency and the table of calls together. Members not named here
// keep their defaults. The dependency and call lists are given as whole arrays, so adding a row to
// either needs no count to be updated.
const ModuleDescription kAudioBindingsModule = {
    .name = "audiobindings",
    .dependencies = kDependencies,
    .internalCalls = kAudioInternalCalls,
};
}

// Stands outside the unnamed namespace, while the description it refers to is inside. Without this
// line the table would exist but nothing here would hand it to the engine.
NORVA_REGISTER_MODULE(NorvaAudioBindings, kAudioBindingsModule)
