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
template<class T>
T& Self(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<T>(self);
}

float* FloatData(ScriptingArrayPtr array)
{
    return GetScriptingArrayLengthOrZero(array) > 0
               ? static_cast<float*>(GetScriptingArrayElementAddressSized(array, 0, sizeof(float)))
               : nullptr;
}

// ---- AudioSettings ----

int AudioSettings_get_driverCaps() { return GetAudioManager().GetDriverSpeakerMode(); }
int AudioSettings_get_speakerMode() { return GetAudioManager().GetSpeakerMode(); }
void AudioSettings_set_speakerMode(int mode) { GetAudioManager().SetSpeakerMode(mode); }
double AudioSettings_get_dspTime() { return GetAudioManager().GetDSPTime(); }
int AudioSettings_get_outputSampleRate() { return GetAudioManager().GetOutputSampleRate(); }
void AudioSettings_set_outputSampleRate(int rate)
{
    AudioManager& manager = GetAudioManager();
    if (rate != manager.GetOutputSampleRate())
        manager.SetOutputSampleRate(rate);
}
void AudioSettings_SetDSPBufferSize(int length, int count) { GetAudioManager().SetDSPBufferSize(length, count); }
void AudioSettings_GetDSPBufferSize(int* length, int* count) { GetAudioManager().GetDSPBufferSize(*length, *count); }

// ---- AudioClip ----

float AudioClip_get_length(ScriptingObjectPtr self) { return Self<AudioClip>(self).GetLengthSeconds(); }
int AudioClip_get_samples(ScriptingObjectPtr self) { return int(Self<AudioClip>(self).GetSampleCount()); }
int AudioClip_get_channels(ScriptingObjectPtr self) { return Self<AudioClip>(self).GetChannelCount(); }
int AudioClip_get_frequency(ScriptingObjectPtr self) { return Self<AudioClip>(self).GetFrequency(); }
bool AudioClip_get_isReadyToPlay(ScriptingObjectPtr self) { return Self<AudioClip>(self).IsReadyToPlay(); }

void AudioClip_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offset)
{
    AudioClip& clip = Self<AudioClip>(self);
    // A clip without a sound has no channels to divide by.
    if (clip.GetSound() == nullptr || clip.GetChannelCount() <= 0)
    {
        ErrorStringObject("AudioClip.GetData failed; AudioClip contains no data", clip.GetInstanceID());
        return;
    }
    const int length = GetScriptingArrayLengthOrZero(data);
    clip.GetData(FloatData(data), uint32_t(length) / uint32_t(clip.GetChannelCount()), offset);
}

void AudioClip_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int offset)
{
    AudioClip& clip = Self<AudioClip>(self);
    if (clip.GetSound() == nullptr || clip.GetChannelCount() <= 0)
    {
        ErrorStringObject("AudioClip.SetData failed; AudioClip contains no data", clip.GetInstanceID());
        return;
    }
    if (offset < 0 || uint32_t(offset) >= clip.GetSampleCount())
        RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    const int length = GetScriptingArrayLengthOrZero(data);
    if (length == 0)
        RaiseArgumentException("AudioClip.SetData failed; invalid data");
    clip.SetData(FloatData(data), uint32_t(length) / uint32_t(clip.GetChannelCount()), uint32_t(offset));
}

ScriptingObjectPtr AudioClip_Construct_Internal()
{
    AudioClip* clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    return ObjectToScriptingObject(clip);
}

void AudioClip_Init_Internal(ScriptingObjectPtr self, ICallString name, int lengthSamples, int channels, int frequency, bool is3D,
                             bool stream)
{
    Self<AudioClip>(self).InitUserClip(name.ToUTF8().c_str(), lengthSamples, channels, frequency, is3D, stream);
}

// ---- AudioListener ----

float AudioListener_get_volume() { return GetAudioManager().GetVolume(); }
void AudioListener_set_volume(float volume) { GetAudioManager().SetVolume(volume); }
bool AudioListener_get_pause() { return GetAudioManager().GetPause(); }
void AudioListener_set_pause(bool pause) { GetAudioManager().SetPause(pause); }
int AudioListener_get_velocityUpdateMode(ScriptingObjectPtr self) { return Self<AudioListener>(self).GetVelocityUpdateMode(); }
void AudioListener_set_velocityUpdateMode(ScriptingObjectPtr self, int mode)
{
    Self<AudioListener>(self).SetVelocityUpdateMode(mode);
}

AudioKit::ChannelGroup* MasterGroup()
{
    AudioManager& manager = GetAudioManager();
    AudioKit::ChannelGroup* master = nullptr;
    if (manager.HasRunningSystem())
        manager.GetKitSystem()->getMasterChannelGroup(&master);
    return master;
}

// An unknown count or channel leaves the array as it was.
void AudioListener_GetOutputDataHelper(ScriptingArrayPtr data, int channel)
{
    AudioKit::ChannelGroup* master = MasterGroup();
    if (float* values = FloatData(data); values != nullptr && master != nullptr)
        master->getWaveData(values, GetScriptingArrayLengthOrZero(data), channel);
}

void AudioListener_GetSpectrumDataHelper(ScriptingArrayPtr data, int channel, int window)
{
    AudioKit::ChannelGroup* master = MasterGroup();
    if (float* values = FloatData(data); values != nullptr && master != nullptr)
        master->getSpectrum(values, GetScriptingArrayLengthOrZero(data), channel, window);
}

// ---- AudioSource ----

#define SOURCE_PROPERTY(type, name, getter, setter)                                                         \
    type AudioSource_get_##name(ScriptingObjectPtr self) { return type(Self<AudioSource>(self).getter()); } \
    void AudioSource_set_##name(ScriptingObjectPtr self, type value) { Self<AudioSource>(self).setter(value); }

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
void AudioSource_set_pitch(ScriptingObjectPtr self, float pitch)
{
    AudioSource* source = ScriptingObjectToObject<AudioSource>(self);
    const int context = source != nullptr ? source->GetInstanceID() : 0;
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", context);
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", context);
        return;
    }
    Self<AudioSource>(self).SetPitch(pitch);
}

int AudioSource_get_timeSamples(ScriptingObjectPtr self) { return int(Self<AudioSource>(self).GetSamplePosition()); }
void AudioSource_set_timeSamples(ScriptingObjectPtr self, int position)
{
    Self<AudioSource>(self).SetSamplePosition(uint32_t(std::max(position, 0)));
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<AudioSource>(self).GetClip());
}
void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    Self<AudioSource>(self).SetClip(ScriptingObjectToObject<AudioClip>(clip));
}

void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = Self<AudioSource>(self);
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                            source.GetInstanceID());
    source.Play(-(double(delay) / 44100.0));
}

void AudioSource_PlayDelayed(ScriptingObjectPtr self, float delay)
{
    Self<AudioSource>(self).Play(delay < 0.0f ? 0.0 : -double(delay));
}

void AudioSource_PlayScheduled(ScriptingObjectPtr self, double time) { Self<AudioSource>(self).Play(time < 0.0 ? 0.0 : time); }
void AudioSource_SetScheduledStartTime(ScriptingObjectPtr self, double time)
{
    Self<AudioSource>(self).SetScheduledStartTime(time);
}
void AudioSource_SetScheduledEndTime(ScriptingObjectPtr self, double time) { Self<AudioSource>(self).SetScheduledEndTime(time); }
void AudioSource_Stop(ScriptingObjectPtr self) { Self<AudioSource>(self).Stop(true); }
void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectPtr self) { Self<AudioSource>(self).Pause(); }
bool AudioSource_get_isPlaying(ScriptingObjectPtr self) { return Self<AudioSource>(self).IsPlaying(); }

void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& source = Self<AudioSource>(self);
    if (AudioClip* native = ScriptingObjectToObject<AudioClip>(clip))
        source.PlayOneShot(*native, volumeScale);
}

void AudioSource_GetOutputDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr data, int channel)
{
    Self<AudioSource>(self).GetOutputData(FloatData(data), GetScriptingArrayLengthOrZero(data), channel);
}

void AudioSource_GetSpectrumDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr data, int channel, int window)
{
    Self<AudioSource>(self).GetSpectrumData(FloatData(data), GetScriptingArrayLengthOrZero(data), channel, window);
}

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

RETIRED_PROPERTY(minVolume)
RETIRED_PROPERTY(maxVolume)
RETIRED_PROPERTY(rolloffFactor)
#undef RETIRED_PROPERTY

// ---- Microphone ----

int DeviceID(ICallString name)
{
    return GetAudioManager().GetMicrophoneDeviceIDFromName(name.str != nullptr ? name.ToUTF8() : "");
}

ScriptingObjectPtr Microphone_Start(ICallString device, bool loop, int lengthSeconds, int frequency)
{
    AudioManager& manager = GetAudioManager();
    return ObjectToScriptingObject(manager.StartRecord(DeviceID(device), loop, lengthSeconds, frequency));
}

void Microphone_End(ICallString device) { GetAudioManager().EndRecord(DeviceID(device)); }

ScriptingArrayPtr Microphone_get_devices()
{
    const std::vector<std::string> names = GetAudioManager().GetRecordDevices();
    ScriptingArrayPtr array =
        CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, sizeof(void*), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElementObject(array, int(i),
                                       reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(names[i].c_str())));
    return array;
}

bool Microphone_IsRecording(ICallString device) { return GetAudioManager().IsRecording(DeviceID(device)); }
int Microphone_GetPosition(ICallString device) { return int(GetAudioManager().GetRecordPosition(DeviceID(device))); }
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

float AudioReverbZone_get_minDistance(ScriptingObjectPtr self) { return Self<AudioReverbZone>(self).GetMinDistance(); }
void AudioReverbZone_set_minDistance(ScriptingObjectPtr self, float value) { Self<AudioReverbZone>(self).SetMinDistance(value); }
float AudioReverbZone_get_maxDistance(ScriptingObjectPtr self) { return Self<AudioReverbZone>(self).GetMaxDistance(); }
void AudioReverbZone_set_maxDistance(ScriptingObjectPtr self, float value) { Self<AudioReverbZone>(self).SetMaxDistance(value); }
int AudioReverbZone_get_reverbPreset(ScriptingObjectPtr self) { return Self<AudioReverbZone>(self).GetReverbPreset(); }
void AudioReverbZone_set_reverbPreset(ScriptingObjectPtr self, int value) { Self<AudioReverbZone>(self).SetReverbPreset(value); }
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
    return std::trunc(Self<AudioReverbZone>(self).m_ReflectionsDelay);
}
void AudioReverbZone_set_reflectionsDelay(ScriptingObjectPtr self, float value)
{
    AudioReverbZone& zone = Self<AudioReverbZone>(self);
    zone.m_ReflectionsDelay = std::trunc(value);
    zone.Changed();
}
float AudioReverbZone_get_reverbDelay(ScriptingObjectPtr self) { return std::trunc(Self<AudioReverbZone>(self).m_ReverbDelay); }
void AudioReverbZone_set_reverbDelay(ScriptingObjectPtr self, float value)
{
    AudioReverbZone& zone = Self<AudioReverbZone>(self);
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
void AudioEchoFilter_set_delay(ScriptingObjectPtr self, float value)
{
    AudioEchoFilter& filter = Self<AudioEchoFilter>(self);
    // Whole milliseconds; a negative delay is none.
    filter.m_Delay = value > 0.0f && value < 4294967296.0f ? uint32_t(value) : 0u;
    filter.UpdateParameters();
}
float AudioChorusFilter_get_feedback(ScriptingObjectPtr) { return 0.0f; }
void AudioChorusFilter_set_feedback(ScriptingObjectPtr, float) {}
int AudioReverbFilter_get_reverbPreset(ScriptingObjectPtr self) { return Self<AudioReverbFilter>(self).m_ReverbPreset; }
void AudioReverbFilter_set_reverbPreset(ScriptingObjectPtr self, int preset)
{
    Self<AudioReverbFilter>(self).SetReverbPreset(preset);
}

#define CALL(klass, name) NORVA_BINDING("NorvaEngine." #klass "::" #name, klass##_##name)
#define PROPERTY(klass, name) CALL(klass, get_##name), CALL(klass, set_##name)

const InternalCallEntry kAudioInternalCalls[] = {
    CALL(AudioSettings, get_driverCaps),
    PROPERTY(AudioSettings, speakerMode),
    CALL(AudioSettings, get_dspTime),
    PROPERTY(AudioSettings, outputSampleRate),
    CALL(AudioSettings, SetDSPBufferSize),
    CALL(AudioSettings, GetDSPBufferSize),

    CALL(AudioClip, get_length),
    CALL(AudioClip, get_samples),
    CALL(AudioClip, get_channels),
    CALL(AudioClip, get_frequency),
    CALL(AudioClip, get_isReadyToPlay),
    CALL(AudioClip, GetData),
    CALL(AudioClip, SetData),
    CALL(AudioClip, Construct_Internal),
    CALL(AudioClip, Init_Internal),

    PROPERTY(AudioListener, volume),
    PROPERTY(AudioListener, pause),
    PROPERTY(AudioListener, velocityUpdateMode),
    CALL(AudioListener, GetOutputDataHelper),
    CALL(AudioListener, GetSpectrumDataHelper),

    PROPERTY(AudioSource, volume),
    PROPERTY(AudioSource, pitch),
    PROPERTY(AudioSource, time),
    PROPERTY(AudioSource, timeSamples),
    PROPERTY(AudioSource, clip),
    CALL(AudioSource, Play),
    CALL(AudioSource, PlayDelayed),
    CALL(AudioSource, PlayScheduled),
    CALL(AudioSource, SetScheduledStartTime),
    CALL(AudioSource, SetScheduledEndTime),
    CALL(AudioSource, Stop),
    CALL(AudioSource, INTERNAL_CALL_Pause),
    CALL(AudioSource, get_isPlaying),
    CALL(AudioSource, PlayOneShot),
    PROPERTY(AudioSource, loop),
    PROPERTY(AudioSource, ignoreListenerVolume),
    PROPERTY(AudioSource, playOnAwake),
    PROPERTY(AudioSource, ignoreListenerPause),
    PROPERTY(AudioSource, velocityUpdateMode),
    PROPERTY(AudioSource, panLevel),
    PROPERTY(AudioSource, bypassEffects),
    PROPERTY(AudioSource, bypassListenerEffects),
    PROPERTY(AudioSource, bypassReverbZones),
    PROPERTY(AudioSource, dopplerLevel),
    PROPERTY(AudioSource, spread),
    PROPERTY(AudioSource, priority),
    PROPERTY(AudioSource, mute),
    PROPERTY(AudioSource, minDistance),
    PROPERTY(AudioSource, maxDistance),
    PROPERTY(AudioSource, pan),
    PROPERTY(AudioSource, rolloffMode),
    CALL(AudioSource, GetOutputDataHelper),
    CALL(AudioSource, GetSpectrumDataHelper),
    PROPERTY(AudioSource, minVolume),
    PROPERTY(AudioSource, maxVolume),
    PROPERTY(AudioSource, rolloffFactor),

    PROPERTY(AudioReverbZone, minDistance),
    PROPERTY(AudioReverbZone, maxDistance),
    PROPERTY(AudioReverbZone, reverbPreset),
    PROPERTY(AudioReverbZone, room),
    PROPERTY(AudioReverbZone, roomHF),
    PROPERTY(AudioReverbZone, roomLF),
    PROPERTY(AudioReverbZone, decayTime),
    PROPERTY(AudioReverbZone, decayHFRatio),
    PROPERTY(AudioReverbZone, reflections),
    PROPERTY(AudioReverbZone, reflectionsDelay),
    PROPERTY(AudioReverbZone, reverb),
    PROPERTY(AudioReverbZone, reverbDelay),
    PROPERTY(AudioReverbZone, HFReference),
    PROPERTY(AudioReverbZone, LFReference),
    PROPERTY(AudioReverbZone, roomRolloffFactor),
    PROPERTY(AudioReverbZone, diffusion),
    PROPERTY(AudioReverbZone, density),

    PROPERTY(AudioLowPassFilter, cutoffFrequency),
    PROPERTY(AudioLowPassFilter, lowpassResonaceQ),
    PROPERTY(AudioHighPassFilter, cutoffFrequency),
    PROPERTY(AudioHighPassFilter, highpassResonaceQ),
    PROPERTY(AudioDistortionFilter, distortionLevel),
    PROPERTY(AudioEchoFilter, delay),
    PROPERTY(AudioEchoFilter, decayRatio),
    PROPERTY(AudioEchoFilter, dryMix),
    PROPERTY(AudioEchoFilter, wetMix),
    PROPERTY(AudioChorusFilter, dryMix),
    PROPERTY(AudioChorusFilter, wetMix1),
    PROPERTY(AudioChorusFilter, wetMix2),
    PROPERTY(AudioChorusFilter, wetMix3),
    PROPERTY(AudioChorusFilter, delay),
    PROPERTY(AudioChorusFilter, rate),
    PROPERTY(AudioChorusFilter, depth),
    PROPERTY(AudioChorusFilter, feedback),
    PROPERTY(AudioReverbFilter, reverbPreset),
    PROPERTY(AudioReverbFilter, dryLevel),
    PROPERTY(AudioReverbFilter, room),
    PROPERTY(AudioReverbFilter, roomHF),
    PROPERTY(AudioReverbFilter, roomRolloff),
    PROPERTY(AudioReverbFilter, decayTime),
    PROPERTY(AudioReverbFilter, decayHFRatio),
    PROPERTY(AudioReverbFilter, reflectionsLevel),
    PROPERTY(AudioReverbFilter, reflectionsDelay),
    PROPERTY(AudioReverbFilter, reverbLevel),
    PROPERTY(AudioReverbFilter, reverbDelay),
    PROPERTY(AudioReverbFilter, diffusion),
    PROPERTY(AudioReverbFilter, density),
    PROPERTY(AudioReverbFilter, hfReference),
    PROPERTY(AudioReverbFilter, roomLF),
    PROPERTY(AudioReverbFilter, lFReference),

    CALL(Microphone, Start),
    CALL(Microphone, End),
    CALL(Microphone, get_devices),
    CALL(Microphone, IsRecording),
    CALL(Microphone, GetPosition),
    CALL(Microphone, GetDeviceCaps),
};

#undef PROPERTY
#undef CALL

const char* const kDependencies[] = {"audio"};

const ModuleDescription kAudioBindingsModule = {
    .name = "audiobindings",
    .dependencies = kDependencies,
    .internalCalls = kAudioInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaAudioBindings, kAudioBindingsModule)
