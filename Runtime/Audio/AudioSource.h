// AudioSource (class 82): plays an AudioClip (or only its game object's script
// filters) at the position of its game object. It owns one main kit channel,
// any number of one-shot channels, a "Dry Group" for its channels and a "Wet
// Group" for the filter units of its game object, three distance curves and the
// per-source parameters it pushes to every channel it owns.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class AudioClip;
class AudioSource;

// A clip played over the main channel.
struct AudioSourceOneShot
{
    AudioKit::Channel channel;
    PPtr<AudioClip> clip;
    float volumeScale = 1.0f;
    AudioSource* source = nullptr;
};

class AudioSource : public AudioBehaviour
{
    DECLARE_ENGINE_CLASS(AudioSource, AudioBehaviour)

public:
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static void InitializeClass();

    // Play: 0 now; a negative value, a delay in seconds; a positive one, an absolute DSP time.
    void Play(double startValue = 0.0);
    void Stop(bool stopOneShots);
    void Pause();
    bool IsPlaying() const;
    bool IsPaused() const { return m_UserPaused; }
    void PlayOneShot(AudioClip& clip, float volumeScale);
    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    void ShiftScheduledTimes(uint64_t ticks);
    // The audio update's start of a queued play: its DSP-clock delay and pause state.
    void ProcessScheduledStart(uint64_t clock, double rate, uint64_t pausedTicks, bool listenerPaused);
    bool HasScheduledStartOrEnd() const { return m_HasScheduledStartDelay || m_HasScheduledEndDelay; }
    float GetSecPosition() const;
    void SetSecPosition(float seconds);
    uint32_t GetSamplePosition() const;
    void SetSamplePosition(uint32_t position);
    void GetOutputData(float* data, int count, int channel);
    void GetSpectrumData(float* data, int count, int channel, int window);

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    float GetPan() const { return m_Pan2D; }
    void SetPan(float pan);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    float GetPanLevel() const;
    void SetPanLevel(float level);
    float GetSpread() const;
    void SetSpread(float degrees);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool value);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool value);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool value);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool value);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool value) { m_IgnoreListenerPause = value; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool value) { m_PlayOnAwake = value; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode);
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    // Replaces the custom rolloff curve under the mixer's lock.
    void SetCustomRolloffCurve(const AnimationCurve& curve);

    // Kit-facing entries.
    static float RolloffCallback(AudioKit::Channel channel, float distance);
    static AudioSource* GetSourceFromChannel(AudioKit::Channel channel);
    void ReleaseChannel(AudioKit::Channel channel);
    // Stops every channel without visiting the game object (its filter is going).
    void ReleaseChannelsOnly() { StopChannels(true); }
    float CalculateRolloffVolume(float distance);
    void ApplySettings();
    void SetupGroups();
    void AttachFiltersToWetGroup();
    void ReleaseGroups();
    // Audio shutdown: channels stopped, filter units and groups released.
    void Cleanup();
    const std::vector<AudioSourceOneShot*>& GetOneShots() const { return m_OneShots; }
    // The source's own groups (null until set up): its channels play into the dry one.
    AudioKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    bool HasMainChannel() const { return bool(m_Channel); }

private:
    void DoUpdate();
    bool UpdateChannel3D(AudioKit::Channel channel);
    void ResolveVelocityUpdateMode();
    std::vector<AudioKit::DSP*> GetFilterDSPs(bool create);
    bool IsListenerPaused() const;
    void ApplyToChannels(void (*apply)(AudioSource& source, AudioKit::Channel channel, float volumeScale));
    void ApplyCone();
    Vector3f GetWorldPosition() const;
    void StopMainChannel();
    // The channels only, touching no other component.
    void StopChannels(bool stopOneShots);

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    float m_ConeInsideAngle;
    float m_ConeOutsideAngle;
    float m_ConeOutsideVolume;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    float m_Pitch;
    float m_Volume;
    int32_t m_RolloffMode;
    bool m_Loop;
    bool m_Mute;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    bool m_IgnoreListenerPause;
    std::vector<AudioSourceOneShot*> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    AudioKit::Channel m_Channel;
    double m_StartValue;
    AudioKit::ChannelGroup* m_DryGroup;
    AudioKit::ChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    bool m_HasScheduledStartDelay;
    bool m_HasScheduledEndDelay;
    int32_t m_VelocityUpdateMode;
    Vector3f m_LastPosition;
    uint32_t m_StartSamplePosition;
    bool m_UserPaused;
    AudioKit::DSP* m_PlayedDSP;
    // What the mixer thread reads in the rolloff: distances, mode and curve.
    mutable std::mutex m_RolloffLock;
};
