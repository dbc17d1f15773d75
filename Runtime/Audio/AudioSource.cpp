// AudioSource: groups and routing, play, pause, stop and one-shots, the
// scheduled starts, the 3D update and the distance rolloff the mixer asks for.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ScriptFilters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Drives one main channel and a list of one-shot channels in the audio kit from a component's
// settings. Play and PlayOneShot build the routing groups, create a channel, tag it with its owner
// and push the stored settings to it; the update methods then feed it position, velocity and
// distance curves until it ends or is stopped. Many setters store a value and then write it to the
// live channels, so a setting made in silence counts at the next start. RolloffCallback finds its
// source through the channel's user data and locks against the distance, mode and curve setters.
AudioKit::Vector ToKit(const Vector3f& v) { return {v.x, v.y, v.z}; }

// One-shot channels carry their record with the lowest address bit set.
void* OneShotUserData(AudioSourceOneShot* record) { return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(record) | 1u); }

// Replaces whatever keys the curve had by one at time 0. A curve with a single key serves as a
// plain constant: the getters and UpdateChannel3D read its value directly.
void SetSingleKey(AnimationCurve& curve, float value)
{
    Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

void LogKitText(AudioKit::Result result)
{
    if (result != AudioKit::OK)
        ErrorString(AudioKit::ResultText(result));
}
}

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_ConeInsideAngle(360.0f)
    , m_ConeOutsideAngle(360.0f)
    , m_ConeOutsideVolume(1.0f)
    , m_Priority(128)
    , m_DopplerLevel(1.0f)
    , m_MinDistance(1.0f)
    , m_MaxDistance(500.0f)
    , m_Pan2D(0.0f)
    , m_Pitch(1.0f)
    , m_Volume(1.0f)
    , m_RolloffMode(kRolloffLogarithmic)
    , m_Loop(false)
    , m_Mute(false)
    , m_BypassEffects(false)
    , m_BypassListenerEffects(false)
    , m_BypassReverbZones(false)
    , m_IgnoreListenerPause(false)
    , m_StartValue(0.0)
    , m_DryGroup(nullptr)
    , m_WetGroup(nullptr)
    , m_IgnoreListenerVolume(false)
    , m_PlayOnAwake(true)
    , m_HasScheduledStartDelay(false)
    , m_HasScheduledEndDelay(false)
    , m_VelocityUpdateMode(0)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_StartSamplePosition(0)
    , m_UserPaused(true)
    , m_PlayedDSP(nullptr)
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    // Without a manager the settings stay stored only; AwakeFromLoad and Play apply them later.
    if (GetAudioManagerPtr() != nullptr)
        ApplySettings();
}

AudioSource::~AudioSource()
{
    // The game object's other components may be gone already: only the kit's
    // side is undone here.
    StopChannels(true);
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        ReleaseGroups();
        manager->RemoveAudioSource(this);
    }
}

void AudioSource::InitializeClass()
{
    // A filter added while the source already has its groups must be hooked in at once. Before the
    // first SetupGroups there is no wet group and the call does nothing.
    RegisterMessageCallback(
        kClassAudioSource, kOnDidAddComponent,
        [](void* receiver, int, MessageArgs&) {
            static_cast<AudioSource*>(static_cast<Object*>(receiver))->AttachFiltersToWetGroup();
        },
        kMessageParamNone);
}

// ---- state and settings ----

bool AudioSource::IsListenerPaused() const
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetPause() && !m_IgnoreListenerPause;
}

Vector3f AudioSource::GetWorldPosition() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

AudioClip* AudioSource::GetClip() const { return dynamic_cast<AudioClip*>(static_cast<Object*>(m_AudioClip)); }

// Runs one setter over the main channel and every one-shot. The main channel gets a scale of 1, a
// one-shot the scale given to PlayOneShot, so volume 0.5 with a one-shot scale of 0.5 reaches that
// channel as 0.25.
void AudioSource::ApplyToChannels(void (*apply)(AudioSource& source, AudioKit::Channel channel, float volumeScale))
{
    if (m_Channel)
        apply(*this, m_Channel, 1.0f);
    for (AudioSourceOneShot* oneShot : m_OneShots)
        apply(*this, oneShot->channel, oneShot->volumeScale);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float scale) { c.setVolume(s.m_Volume * scale); });
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    // Finite values are stored unclamped here, while CheckConsistency limits the pitch to -3 to 3.
    m_Pitch = pitch;
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) {
        // The base rate comes from the sound each channel plays, since one-shots may use other
        // clips than the main channel: a 44100 Hz sound at pitch 0.5 is set to 22050 Hz. A channel
        // playing a script filter without a sound is skipped.
        AudioKit::Sound* sound = nullptr;
        if (c.getCurrentSound(&sound) != AudioKit::OK || sound == nullptr)
            return;
        float frequency = 0.0f;
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
        c.setFrequency(frequency * s.m_Pitch);
    });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) { c.setPriority(s.m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    {
        // The lock covers only the write and is dropped before the kit is called, because
        // CalculateRolloffVolume takes the same non-recursive mutex.
        std::lock_guard<std::mutex> hold(m_RolloffLock);
        m_MinDistance = std::max(distance, 0.0f);
    }
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) { c.set3DMinMaxDistance(s.m_MinDistance, s.m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    {
        std::lock_guard<std::mutex> hold(m_RolloffLock);
        // The maximum cannot fall below the minimum, but may equal it; the linear rolloff
        // therefore tests for an empty range before it divides.
        m_MaxDistance = std::max(distance, m_MinDistance);
    }
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) { c.set3DMinMaxDistance(s.m_MinDistance, s.m_MaxDistance); });
}

void AudioSource::SetPan(float pan)
{
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) { c.setPan(s.m_Pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) { c.set3DDopplerLevel(s.m_DopplerLevel); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Channel)
        m_Channel.setMode(loop ? AudioKit::LOOP_NORMAL : AudioKit::LOOP_OFF);
    // Looping belongs to the main channel alone. A looping one-shot would never finish, and
    // DoUpdate would never free its record.
    for (AudioSourceOneShot* oneShot : m_OneShots)
        oneShot->channel.setMode(AudioKit::LOOP_OFF);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) { c.setMute(s.m_Mute); });
}

void AudioSource::ApplyCone()
{
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, float) {
        c.set3DConeSettings(s.m_ConeInsideAngle, s.m_ConeOutsideAngle, s.m_ConeOutsideVolume);
    });
}

void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    ApplyCone();
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    ApplyCone();
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyCone();
}

float AudioSource::GetPanLevel() const
{
    return m_PanLevelCustomCurve.GetKeyCount() > 0 ? m_PanLevelCustomCurve.GetKey(0).value : 1.0f;
}

// Discards a custom curve in favour of a constant. No channel is touched here; the value reaches
// playing channels at their next UpdateChannel3D.
void AudioSource::SetPanLevel(float level) { SetSingleKey(m_PanLevelCustomCurve, std::clamp(level, 0.0f, 1.0f)); }

float AudioSource::GetSpread() const
{
    return m_SpreadCustomCurve.GetKeyCount() > 0 ? m_SpreadCustomCurve.GetKey(0).value * 360.0f : 0.0f;
}

// The curve holds spread as a fraction of the full circle, so 90 degrees is stored as 0.25.
// GetSpread and UpdateChannel3D multiply by 360 to get degrees back.
void AudioSource::SetSpread(float degrees) { SetSingleKey(m_SpreadCustomCurve, std::clamp(degrees, 0.0f, 360.0f) / 360.0f); }

void AudioSource::SetBypassEffects(bool value)
{
    m_BypassEffects = value;
    SetupGroups();
}

void AudioSource::SetBypassListenerEffects(bool value)
{
    m_BypassListenerEffects = value;
    SetupGroups();
}

void AudioSource::SetBypassReverbZones(bool value)
{
    m_BypassReverbZones = value;
    SetupGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool value)
{
    if (value == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = value;
    SetupGroups();
}

void AudioSource::SetRolloffMode(int mode)
{
    std::lock_guard<std::mutex> hold(m_RolloffLock);
    m_RolloffMode = mode;
}

void AudioSource::SetCustomRolloffCurve(const AnimationCurve& curve)
{
    std::lock_guard<std::mutex> hold(m_RolloffLock);
    m_RolloffCustomCurve = curve;
}

// Pushes every stored setting to the channels by calling the setters with the members' own values,
// which also clamps those that have a range. Play and PlayOneShot rely on it after storing a new
// channel, so a new setting must be added here to reach channels created later.
void AudioSource::ApplySettings()
{
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // The minimum goes first because SetMaxDistance clamps against it.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan2D);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = GetClip();
    // Without a clip the mode is left alone, which keeps the 3D mode that Play gives to a channel
    // driven by a script filter.
    if (clip != nullptr && m_Channel)
        m_Channel.setMode(clip->Is3D() ? AudioKit::MODE_3D : AudioKit::MODE_2D);
}

// Creates the two groups on first use and links them on every call, so it can be called again
// after any routing flag changes. Channels play into the dry group; the filters sit on the wet
// group.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || !manager->HasRunningSystem())
        return;
    AudioKit::System* system = manager->GetKitSystem();
    if (m_DryGroup == nullptr)
        LogKitText(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogKitText(system->createChannelGroup("Wet Group", &m_WetGroup));
    // If creating a group failed, its pointer is still null and the next call tries again.
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    // The two listener flags choose one of four manager groups: with or without listener effects,
    // and following or ignoring the listener volume.
    AudioKit::ChannelGroup* target =
        m_BypassListenerEffects
            ? (m_IgnoreListenerVolume ? manager->GetChannelGroupNoFXIgnoreVolume() : manager->GetChannelGroupNoFXUseVolume())
            : (m_IgnoreListenerVolume ? manager->GetChannelGroupFXIgnoreVolume() : manager->GetChannelGroupFXUseVolume());
    // With effects bypassed the dry group feeds the target directly, so the sound never passes the
    // wet group. Otherwise the chain is dry, wet, target.
    if (m_BypassEffects)
        LogKitText(target->addGroup(m_DryGroup));
    else
    {
        LogKitText(m_WetGroup->addGroup(m_DryGroup));
        LogKitText(target->addGroup(m_WetGroup));
    }
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            AudioFilter* filter = dynamic_cast<AudioFilter*>(gameObject->GetComponentAtIndex(i));
            // Filters follow the bypass flag as well as the routing. Only filters that already
            // have a DSP are switched; none is created here.
            if (filter != nullptr && filter->GetDSP() != nullptr)
                filter->GetDSP()->setActive(!m_BypassEffects);
        }
    }
    // Reverb is set per channel and not through the groups, so it has to be written to each
    // channel alive now. Later channels get it when ApplySettings calls this method.
    AudioKit::ChannelReverbProperties reverb;
    reverb.Room = m_BypassReverbZones ? -10000 : 0;
    if (m_Channel)
        m_Channel.setReverbProperties(&reverb);
    for (AudioSourceOneShot* oneShot : m_OneShots)
        oneShot->channel.setReverbProperties(&reverb);
}

// Collects the DSPs of the game object's filters in component order. The flag concerns script
// filters only: with false, those without a DSP are left out and not given one, which suits
// callers that merely detach. Built-in filters go through GetOrCreateDSP either way.
std::vector<AudioKit::DSP*> AudioSource::GetFilterDSPs(bool create)
{
    std::vector<AudioKit::DSP*> dsps;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return dsps;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        AudioKit::DSP* dsp = nullptr;
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
            dsp = filter->GetOrCreateDSP();
        else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
            dsp = create ? GetOrCreateScriptFilterDSP(*behaviour) : GetScriptFilterDSP(*behaviour);
        if (dsp != nullptr)
            dsps.push_back(dsp);
    }
    return dsps;
}

void AudioSource::AttachFiltersToWetGroup()
{
    if (m_WetGroup == nullptr)
        return;
    for (AudioKit::DSP* dsp : GetFilterDSPs(true))
    {
        // The DSP that Play started as the sound itself is the source of the signal, so it must
        // not be moved into the effect chain.
        if (dsp == m_PlayedDSP)
            continue;
        // Update repeats this call while the main channel exists, so each DSP is detached from its
        // old place before it is added again.
        LogKitText(dsp->remove());
        LogKitText(m_WetGroup->addDSP(dsp));
    }
}

void AudioSource::ReleaseGroups()
{
    if (m_DryGroup != nullptr)
        LogKitText(m_DryGroup->release());
    if (m_WetGroup != nullptr)
        LogKitText(m_WetGroup->release());
    // Cleared pointers tell SetupGroups to build new groups at the next start and make a second
    // release do nothing.
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

// Playback stops first, while the DSPs and groups it uses still exist; then the filters give up
// their DSPs, and the groups go last. Unlike Stop, nothing is kept for the next start except the
// settings.
void AudioSource::Cleanup()
{
    Stop(true);
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentAtIndex(i);
            if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
                filter->ReleaseDSP();
            else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
                ReleaseScriptFilterDSP(*behaviour);
        }
    }
    ReleaseGroups();
}

// ---- play, stop, pause ----

void AudioSource::Play(double startValue)
{
    AudioManager& manager = GetAudioManager();
    if (manager.IsAudioDisabled())
        return;
    if (!GetEnabled() || !IsGameObjectActive())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    // The groups must exist before a channel is created, because the channel is put into the dry
    // group below.
    SetupGroups();
    AudioClip* clip = GetClip();
    if (clip != nullptr && !clip->IsReadyToPlay())
        return;
    const bool listenerPaused = IsListenerPaused();
    if (m_Channel)
    {
        m_Channel.setChannelGroup(m_DryGroup);
        bool paused = false;
        // A paused main channel is resumed in place and keeps its position, after the current
        // settings are applied again. It stays silent if the listener is paused and this source
        // does not ignore that.
        if (m_Channel.getPaused(&paused) == AudioKit::OK && paused)
        {
            ApplySettings();
            m_Channel.setPaused(listenerPaused);
            if (clip != nullptr)
                m_Channel.setMode(clip->Is3D() ? AudioKit::MODE_3D : AudioKit::MODE_2D);
            manager.AddAudioSource(this, listenerPaused);
            return;
        }
        // A main channel that is not paused is restarted from new, while one-shots go on. If none
        // are left, this also detaches the filters and leaves the manager; both are restored
        // further down.
        Stop(false);
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else
    {
        // With no clip, a script filter can generate the sound. Only the first DSP in component
        // order is considered, so a built-in filter placed ahead of the script filter leads to the
        // warning below.
        std::vector<AudioKit::DSP*> dsps = GetFilterDSPs(true);
        if (!dsps.empty())
        {
            AudioCustomFilter* custom = FindScriptFilterForDSP(GetGameObjectPtr(), dsps.front());
            if (custom != nullptr)
            {
                custom->SetPlayingSource(this);
                // Remembered so that AttachFiltersToWetGroup passes over it and StopMainChannel
                // can detach it and clear the filter's playing source.
                m_PlayedDSP = dsps.front();
                m_PlayedDSP->remove();
                AudioKit::Channel channel;
                LogKitText(manager.GetKitSystem()->playDSP(-1, m_PlayedDSP, true, &channel));
                if (channel)
                    LogKitText(channel.setMode(AudioKit::MODE_3D));
                m_Channel = channel;
            }
            else
            {
                GameObject* gameObject = GetGameObjectPtr();
                WarningString(
                    FormatString("Only custom filters can be played. Please add a custom filter or an audioclip to "
                                 "the audiosource (%s).",
                                 gameObject != nullptr ? gameObject->GetName() : ""));
            }
        }
    }
    if (!m_Channel)
        return;
    m_Channel.setChannelGroup(m_DryGroup);
    AttachFiltersToWetGroup();
    // The plain pointer marks the main channel; one-shots store a tagged record instead.
    // GetSourceFromChannel depends on this difference.
    m_Channel.setUserData(this);
    ApplySettings();
    // Placed in the scene before it is unpaused, so the first audible block already has the right
    // position and pan level.
    UpdateChannel3D(m_Channel);
    // SetSecPosition and SetSamplePosition store this value even without a channel, so a position
    // chosen before Play is where the sound begins.
    m_Channel.setPosition(m_StartSamplePosition, AudioKit::TIMEUNIT_PCM);
    m_StartValue = startValue;
    // The manager is given the source and its start value; the clock tick itself is worked out in
    // ProcessScheduledStart.
    manager.ScheduleSource(this, startValue);
    m_UserPaused = false;
    m_Channel.setPaused(listenerPaused);
    manager.AddAudioSource(this, listenerPaused);
}

// Turns the start value from Play into a tick of the kit's clock, then sets the pause state and
// registers the source with the manager to match.
void AudioSource::ProcessScheduledStart(uint64_t clock, double rate, uint64_t pausedTicks, bool listenerPaused)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_StartValue != 0.0 && m_Channel)
    {
        uint64_t tick = 0;
        // A positive value is an absolute time and a negative one a delay from the current clock.
        // At 48000 Hz, 2.0 becomes tick 96000 plus the paused ticks, and -0.5 becomes the clock
        // plus 24000. Zero means no scheduling, so this block is skipped.
        if (m_StartValue > 0.0)
            tick = uint64_t(m_StartValue * rate) + pausedTicks;
        else
            tick = clock + uint64_t(-m_StartValue * rate);
        // The kit takes the 64-bit tick as two 32-bit halves, high half first.
        m_Channel.setDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, uint32_t(tick >> 32), uint32_t(tick));
        m_HasScheduledStartDelay = true;
    }
    if (manager == nullptr)
        return;
    // Pause may have been called between Play and this point, and it wins over the start. Listener
    // pause comes next and can be ignored by the source.
    if (m_UserPaused)
    {
        m_Channel.setPaused(true);
        manager->AddAudioSource(this, true);
    }
    else if (listenerPaused && !m_IgnoreListenerPause)
    {
        m_Channel.setPaused(true);
        manager->AddAudioSource(this, true);
    }
    else
    {
        m_Channel.setPaused(false);
        manager->AddAudioSource(this, false);
    }
}

// Starts a clip beside whatever already plays. The new record is owned by m_OneShots, and is
// deleted when the channel ends or is stopped in DoUpdate, ReleaseChannel or StopChannels.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager& manager = GetAudioManager();
    if (manager.IsAudioDisabled())
        return;
    if (!GetEnabled() || !IsGameObjectActive())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupGroups();
    AudioSourceOneShot* oneShot = new AudioSourceOneShot;
    oneShot->clip = &clip;
    oneShot->volumeScale = volumeScale;
    oneShot->source = this;
    oneShot->channel = clip.CreateChannel(this);
    AttachFiltersToWetGroup();
    if (!oneShot->channel)
    {
        delete oneShot;
        return;
    }
    // Set before the channel is unpaused, so that a rolloff request for it can find this source.
    oneShot->channel.setUserData(OneShotUserData(oneShot));
    oneShot->channel.setChannelGroup(m_DryGroup);
    const AudioKit::Vector position = ToKit(GetWorldPosition());
    oneShot->channel.set3DAttributes(&position, nullptr);
    // The record has to be in the list before ApplySettings, which reaches one-shots only through
    // the list; otherwise this channel would miss its scaled volume, pitch and mute state.
    m_OneShots.push_back(oneShot);
    ApplySettings();
    oneShot->channel.setPaused(IsListenerPaused());
    manager.AddAudioSource(this, false);
}

void AudioSource::StopMainChannel()
{
    m_HasScheduledStartDelay = false;
    if (m_Channel)
        m_Channel.stop();
    m_Channel = AudioKit::Channel();
    // The channel has been stopped by now, so the script filter's DSP is no longer being played
    // when it is detached and its filter is told that it has no source.
    if (m_PlayedDSP != nullptr)
    {
        m_PlayedDSP->remove();
        if (AudioCustomFilter* custom = FindScriptFilterForDSP(nullptr, m_PlayedDSP))
            custom->SetPlayingSource(nullptr);
        m_PlayedDSP = nullptr;
    }
}

// Ends the channels without looking at the game object's components, which is what lets the
// destructor use it. Stop adds the filter and manager work on top.
void AudioSource::StopChannels(bool stopOneShots)
{
    StopMainChannel();
    if (stopOneShots)
    {
        for (AudioSourceOneShot* oneShot : m_OneShots)
        {
            oneShot->channel.stop();
            delete oneShot;
        }
        m_OneShots.clear();
    }
}

void AudioSource::Stop(bool stopOneShots)
{
    StopChannels(stopOneShots);
    // Remaining one-shots still sound through the filters and need updates, so the filters stay
    // attached and the source stays registered until the last one is gone.
    if (m_OneShots.empty())
    {
        for (AudioKit::DSP* dsp : GetFilterDSPs(false))
            LogKitText(dsp->remove());
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
    }
}

// Affects the main channel only; one-shots continue.
void AudioSource::Pause()
{
    m_UserPaused = true;
    if (m_Channel)
        m_Channel.setPaused(true);
}

bool AudioSource::IsPlaying() const
{
    if (!m_Channel)
        return false;
    bool paused = false;
    // The const method calls the kit on a copy of the channel handle.
    if (AudioKit::Channel(m_Channel).getPaused(&paused) != AudioKit::OK)
        return false;
    bool playing = false;
    AudioKit::Channel(m_Channel).isPlaying(&playing);
    // A source held back only by the listener's pause still counts as playing, since the user did
    // not pause it. The channel's own state decides only when m_UserPaused is set.
    return !m_UserPaused || (playing && !paused);
}

void AudioSource::SetClip(AudioClip* clip)
{
    // A different clip ends all playback, one-shots included, before the reference changes.
    // Setting the same clip again leaves the sound running.
    if (clip != GetClip())
        Stop(true);
    m_AudioClip = clip;
}

void AudioSource::SetScheduledStartTime(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!m_Channel || manager == nullptr)
        return;
    m_HasScheduledStartDelay = true;
    // The time is absolute, in seconds of the audio clock without pauses. Adding the ticks spent
    // paused turns it into the kit's running clock: 10 seconds at 48000 Hz is 480000 plus those
    // ticks.
    const uint64_t tick = uint64_t(time * manager->GetOutputSampleRate()) + manager->GetAccumulatedPauseTicks();
    m_Channel.setDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, uint32_t(tick >> 32), uint32_t(tick));
}

void AudioSource::SetScheduledEndTime(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!m_Channel || manager == nullptr)
        return;
    m_HasScheduledEndDelay = true;
    const uint64_t tick = uint64_t(time * manager->GetOutputSampleRate()) + manager->GetAccumulatedPauseTicks();
    m_Channel.setDelay(AudioKit::DELAYTYPE_DSPCLOCK_END, uint32_t(tick >> 32), uint32_t(tick));
}

// Moves pending start and end ticks later by the given amount. The main channel is the only one
// affected, as one-shots are never scheduled.
void AudioSource::ShiftScheduledTimes(uint64_t ticks)
{
    if (!m_Channel)
        return;
    for (AudioKit::DelayType type : {AudioKit::DELAYTYPE_DSPCLOCK_START, AudioKit::DELAYTYPE_DSPCLOCK_END})
    {
        uint32_t high = 0, low = 0;
        if (m_Channel.getDelay(type, &high, &low) != AudioKit::OK)
            continue;
        // The halves are joined before adding so that a carry is kept: low half 0xFFFFFFFF plus 1
        // tick gives high 1, low 0.
        const uint64_t tick = (uint64_t(high) << 32) | uint64_t(low);
        // Zero means that no delay was set; shifting it would invent one.
        if (tick == 0)
            continue;
        const uint64_t shifted = tick + ticks;
        m_Channel.setDelay(type, uint32_t(shifted >> 32), uint32_t(shifted));
    }
}

float AudioSource::GetSecPosition() const
{
    if (m_Channel)
    {
        uint32_t ms = 0;
        AudioKit::Channel(m_Channel).getPosition(&ms, AudioKit::TIMEUNIT_MS);
        return float(ms) / 1000.0f;
    }
    AudioClip* clip = GetClip();
    return clip != nullptr && clip->GetFrequency() > 0 ? float(m_StartSamplePosition) / float(clip->GetFrequency()) : 0.0f;
}

void AudioSource::SetSecPosition(float seconds)
{
    if (m_Channel)
        m_Channel.setPosition(uint32_t(std::max(seconds, 0.0f) * 1000.0f), AudioKit::TIMEUNIT_MS);
    AudioClip* clip = GetClip();
    // The channel is positioned in milliseconds, but the stored start is in samples: 1.5 seconds
    // is 1500 ms and, for a 44100 Hz clip, sample 66150. Negative times count as 0, and without a
    // clip there is no rate to convert with, so the start returns to 0.
    m_StartSamplePosition = clip != nullptr ? uint32_t(std::max(seconds, 0.0f) * float(clip->GetFrequency())) : 0;
}

uint32_t AudioSource::GetSamplePosition() const
{
    if (m_Channel)
    {
        uint32_t position = 0;
        AudioKit::Channel(m_Channel).getPosition(&position, AudioKit::TIMEUNIT_PCM);
        return position;
    }
    return m_StartSamplePosition;
}

void AudioSource::SetSamplePosition(uint32_t position)
{
    if (m_Channel)
        m_Channel.setPosition(position, AudioKit::TIMEUNIT_PCM);
    m_StartSamplePosition = position;
}

void AudioSource::GetOutputData(float* data, int count, int channel)
{
    if (m_Channel && data != nullptr)
        m_Channel.getWaveData(data, count, channel);
}

void AudioSource::GetSpectrumData(float* data, int count, int channel, int window)
{
    if (m_Channel && data != nullptr)
        m_Channel.getSpectrum(data, count, channel, window);
}

// Lets go of one channel of this source, whether main or one-shot. An unknown channel changes
// nothing in either.
void AudioSource::ReleaseChannel(AudioKit::Channel channel)
{
    if (channel == m_Channel)
        StopMainChannel();
    else
    {
        for (size_t i = 0; i < m_OneShots.size(); ++i)
        {
            if (m_OneShots[i]->channel == channel)
            {
                m_OneShots[i]->channel.stop();
                delete m_OneShots[i];
                m_OneShots.erase(m_OneShots.begin() + long(i));
                break;
            }
        }
    }
    // Once the last channel is gone, the same clean-up as in Stop follows: filters are detached
    // and the manager drops the source.
    if (!m_Channel && m_OneShots.empty())
    {
        for (AudioKit::DSP* dsp : GetFilterDSPs(false))
            dsp->remove();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
    }
}

AudioSource* AudioSource::GetSourceFromChannel(AudioKit::Channel channel)
{
    void* data = nullptr;
    if (channel.getUserData(&data) != AudioKit::OK || data == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    // Records are allocated at aligned addresses, so the lowest bit of a real pointer is 0 and can
    // serve as a mark. It must be masked off before the record is read.
    if (bits & 1u)
        return reinterpret_cast<AudioSourceOneShot*>(bits & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(data);
}

// ---- updates ----

void AudioSource::ResolveVelocityUpdateMode()
{
    // Zero means undecided. The manager's choice for this game object is then kept, with 1 running
    // DoUpdate from FixedUpdate and 2 from Update, so the velocity is measured over the matching
    // step.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
}

void AudioSource::Update()
{
    // Script filters whose class arrived after the component joined.
    if (m_Channel)
        AttachFiltersToWetGroup();
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioSource::DoUpdate()
{
    if (!GetEnabled() || !IsGameObjectActive())
        return;
    // The index moves on only when a record is kept, because erasing shifts the next one into the
    // current slot.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        AudioSourceOneShot* oneShot = m_OneShots[i];
        bool playing = true;
        if (oneShot->channel.isPlaying(&playing) != AudioKit::OK &&
            oneShot->channel.isPlaying(&playing) != AudioKit::ERR_INVALID_HANDLE)
            playing = true;
        if (playing && UpdateChannel3D(oneShot->channel))
        {
            ++i;
            continue;
        }
        oneShot->channel.stop();
        delete oneShot;
        m_OneShots.erase(m_OneShots.begin() + long(i));
    }
    if (m_Channel)
    {
        bool paused = false;
        // An invalid handle means that the kit has given up the channel, so the handle and both
        // schedule flags are cleared and IsPlaying reports false.
        if (m_Channel.getPaused(&paused) == AudioKit::ERR_INVALID_HANDLE)
        {
            m_Channel = AudioKit::Channel();
            m_HasScheduledStartDelay = false;
            m_HasScheduledEndDelay = false;
        }
        else if (!paused)
            UpdateChannel3D(m_Channel);
    }
    // Kept current even when nothing plays, so a later Play measures the movement since the last
    // update and not since the last sound.
    m_LastPosition = GetWorldPosition();
}

// Writes position, velocity, cone direction and the distance-driven values to one channel. Returns
// false when the channel is empty or its handle is invalid, which DoUpdate takes as the sign to
// discard a one-shot.
bool AudioSource::UpdateChannel3D(AudioKit::Channel channel)
{
    if (!channel)
        return false;
    bool playing = false;
    if (channel.isPlaying(&playing) == AudioKit::ERR_INVALID_HANDLE)
        return false;
    const Vector3f position = GetWorldPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Velocity is the move since the last stored position over the frame time: 0.5 units in 0.02
    // seconds is 25 units per second. A zero frame time gives zero velocity and avoids the
    // division.
    const Vector3f velocity = deltaTime > 0.0f ? (position - m_LastPosition) * (1.0f / deltaTime) : Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f orientation(0.0f, 0.0f, 0.0f);
    if (Transform* transform = GetTransformPtr())
    {
        const Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        // A transform scaled to almost nothing has no usable direction, and normalizing it would
        // divide by nearly zero; the orientation then stays zero.
        if (Magnitude(forward) >= 1e-5f)
            orientation = Normalize(forward);
    }
    const AudioKit::Vector kitOrientation = ToKit(orientation);
    channel.set3DConeOrientation(&kitOrientation);
    const AudioKit::Vector kitPosition = ToKit(position), kitVelocity = ToKit(velocity);
    channel.set3DAttributes(&kitPosition, &kitVelocity);
    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    if (listener != nullptr)
    {
        const float distance = Magnitude(position - listener->GetLastPosition());
        // Curves run over distance as a share of the maximum, so 125 units with a maximum of 500
        // is read at 0.25. EvaluateClamp deals with distances beyond the maximum, where t exceeds
        // 1.
        const float t = m_MaxDistance > 0.0f ? distance / m_MaxDistance : 0.0f;
        const float panLevel = m_PanLevelCustomCurve.GetKeyCount() == 1 ? m_PanLevelCustomCurve.GetKey(0).value
                                                                        : m_PanLevelCustomCurve.EvaluateClamp(t);
        channel.set3DPanLevel(panLevel);
        if (GetClip() != nullptr)
        {
            const float spread = m_SpreadCustomCurve.GetKeyCount() == 1 ? m_SpreadCustomCurve.GetKey(0).value
                                                                        : m_SpreadCustomCurve.EvaluateClamp(t);
            channel.set3DSpread(360.0f * spread);
        }
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            AudioLowPassFilter* lowPass =
                static_cast<AudioLowPassFilter*>(gameObject->QueryComponentImplementation(kClassAudioLowPassFilter));
            // A curve with one key or none leaves the cutoff as the user set it. With more keys
            // the cutoff falls as the curve rises: level 0 gives 22000, 0.5 gives 11005 and 1
            // gives 10.
            if (lowPass != nullptr && lowPass->m_LowpassLevelCustomCurve.GetKeyCount() > 1)
            {
                lowPass->m_CutoffFrequency = 22000.0f - 21990.0f * lowPass->m_LowpassLevelCustomCurve.EvaluateClamp(t);
                lowPass->UpdateParameters();
            }
        }
    }
    m_LastPosition = position;
    return true;
}

// Gives the volume for a distance, from 0 to 1. The lock keeps mode, distances and curve from
// being changed by their setters halfway through.
float AudioSource::CalculateRolloffVolume(float distance)
{
    std::lock_guard<std::mutex> hold(m_RolloffLock);
    float volume = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
        // The scale stretches only the part beyond the minimum. With minimum 1, scale 2 and
        // distance 5 the distance becomes 9 and the volume 1/9. Closer than the minimum the
        // quotient exceeds 1 and is clamped to full volume.
        if (distance > m_MinDistance && scale != 1.0f)
            distance = m_MinDistance + scale * (distance - m_MinDistance);
        volume = m_MinDistance / std::max(distance, 1e-6f);
        break;
    }
    case kRolloffLinear:
    {
        const float range = m_MaxDistance - m_MinDistance;
        // Falls evenly from the minimum to the maximum: with 1 and 500, a distance of 250.5 gives
        // 0.5. Equal distances leave no range and give full volume.
        volume = range > 0.0f ? (m_MaxDistance - distance) / range : 1.0f;
        break;
    }
    case kRolloffCustom:
        volume = m_MaxDistance > 0.0f ? m_RolloffCustomCurve.EvaluateWithoutCache(distance / m_MaxDistance) : 1.0f;
        break;
    default:
        break;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

float AudioSource::RolloffCallback(AudioKit::Channel channel, float distance)
{
    AudioSource* source = GetSourceFromChannel(channel);
    // A channel without a known source is silent.
    return source != nullptr ? source->CalculateRolloffVolume(distance) : 0.0f;
}

// ---- object life ----

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    std::lock_guard<std::mutex> hold(m_RolloffLock);
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Loaded values may have the two distances equal or reversed; the maximum is raised just above
    // the minimum.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 1e-6f);
    // Empty curves get defaults: rolloff falls from 1 to 0 across the maximum distance, pan level
    // is fully 3D at 1 and spread is 0.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        m_RolloffCustomCurve.Assign(keys, keys + 2);
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_SpreadCustomCurve, 0.0f);
    // Only constants are limited to 0 to 1 here. The keys of a longer curve are left as they are.
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() == 1)
            SetSingleKey(*curve, std::clamp(curve->GetKey(0).value, 0.0f, 1.0f));
}

void AudioSource::Reset()
{
    Super::Reset();
    {
        std::lock_guard<std::mutex> hold(m_RolloffLock);
        m_Pitch = 1.0f;
        m_Volume = 1.0f;
        m_Priority = 128;
        m_Pan2D = 0.0f;
        m_DopplerLevel = 1.0f;
        m_MinDistance = 1.0f;
        m_MaxDistance = 500.0f;
        m_ConeInsideAngle = 360.0f;
        m_ConeOutsideAngle = 360.0f;
        m_ConeOutsideVolume = 1.0f;
        m_RolloffMode = kRolloffLogarithmic;
        m_Loop = m_Mute = m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
        m_IgnoreListenerPause = false;
        m_PlayOnAwake = true;
        // Emptied on purpose: CheckConsistency below fills empty curves with their defaults.
        m_RolloffCustomCurve.Assign(nullptr, nullptr);
        m_PanLevelCustomCurve.Assign(nullptr, nullptr);
        m_SpreadCustomCurve.Assign(nullptr, nullptr);
    }
    // Called after the block above has released the lock, as CheckConsistency takes the same mutex
    // and would otherwise wait for itself forever.
    CheckConsistency();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    const bool active = IsGameObjectActive();
    if (active)
        SetupGroups();
    ApplySettings();
    // Without this, the first velocity would be measured from the origin: an object loaded 100
    // units away would seem to move at 5000 units per second in a 0.02 second frame.
    if (active && (int(mode) & (kDidLoadFromDisk | kInstantiateOrStateChangeAwake | kActivateAwakeFromLoad)) != 0)
        m_LastPosition = GetWorldPosition();
    Super::AwakeFromLoad(mode);
}

void AudioSource::Deactivate(int operation)
{
    if (operation == 1)
        return;
    Super::Deactivate(operation);
    // The next SetupGroups creates the groups again.
    ReleaseGroups();
}

void AudioSource::AddToManager()
{
    // The IsPlaying test keeps a sound that is already running from being started over when the
    // source is added again.
    if (m_PlayOnAwake && IsWorldPlaying() && !IsPlaying() && IsGameObjectActive() && GetEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager() { Stop(true); }

// Names and order define the stored layout, and several names differ from their members, so
// renaming a member must not change its string. Each run of bools is followed by Align, which a
// new bool has to respect. The cone values, m_IgnoreListenerPause and m_IgnoreListenerVolume are
// not transferred here.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", TransferMetaFlags(0x800));
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
IMPLEMENT_ENGINE_CLASS(AudioSource)
