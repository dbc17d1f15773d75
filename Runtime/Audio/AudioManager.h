// AudioManager (class 11, global manager slot 3): the one owner of the audio
// kit's system and of the fixed channel-group tree every sound plays through,
// the lists of active sources, listeners and reverb zones, the listener-wide
// pause and volume, the kit's error reporting and microphone recording.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialization/TransferBase.h"

class AudioClip;
class AudioDownload;
class AudioListener;
class AudioReverbZone;
class AudioSource;
class GameObject;
class ScriptBufferManager;

class AudioManager : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(AudioManager, GlobalGameManager)

public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Start-up; safe again after CloseKit (the system object is reused).
    bool InitKit();
    // Shuts the running system down and keeps the system object.
    void CloseKit();
    // Close, start, then every audio object comes back.
    void ReloadKitSystem();
    // True for 0; otherwise the text is kept as the last error and logged after the prefix.
    bool CheckKitResult(AudioKit::Result result, const char* prefix);
    AudioKit::System* GetKitSystem() const { return m_KitSystem; }
    bool HasRunningSystem() const { return m_KitSystem != nullptr && m_Running; }
    AudioKit::ChannelGroup* GetChannelGroupFXIgnoreVolume() const { return m_ChannelGroupFXIgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroupFXUseVolume() const { return m_ChannelGroupFXUseVolume; }
    AudioKit::ChannelGroup* GetChannelGroupNoFXIgnoreVolume() const { return m_ChannelGroupNoFXIgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroupNoFXUseVolume() const { return m_ChannelGroupNoFXUseVolume; }
    const std::string& GetLastErrorString() const { return m_LastErrorString; }
    int GetLastKitErrorResult() const { return m_LastKitErrorResult; }

    // Settings the bindings read and write.
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    int GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetSpeakerMode(int mode);
    double GetDSPTime() const;
    int GetOutputSampleRate() const;
    void SetOutputSampleRate(int rate);
    // Length clamped to 64..4096; restarts the system in every case.
    void SetDSPBufferSize(int length, int count);
    void GetDSPBufferSize(int& length, int& count);
    float GetVolume() const { return m_ActiveVolume; }
    void SetVolume(float volume);
    bool GetPause() const { return m_IsPaused; }
    void SetPause(bool pause);
    float GetRolloffScale() const { return m_RolloffScale; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    uint64_t GetAccumulatedPauseTicks() const { return m_AccPausedTicks; }

    // Component bookkeeping.
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    AudioListener* GetAudioListener() const { return m_Listeners.empty() ? nullptr : m_Listeners.front(); }
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);
    void ScheduleSource(AudioSource* source, double startValue);
    void AddAudioSource(AudioSource* source, bool paused);
    void RemoveAudioSource(AudioSource* source);
    // 1 (fixed step) with a rigid body on the object or an ancestor, else 2.
    static int GetAutomaticUpdateMode(GameObject* gameObject);
    void UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                  const Vector3f& forward);

    // The per-frame and fixed-step updates.
    void Update();
    void FixedUpdate();
    void ProcessScheduledSources();

    // Sounds for clips; a kit error is kept as the last error (not logged) and gives null.
    AudioKit::Sound* CreateKitSound(AudioDownload* download, bool is3D, int soundType, int format, int frequency, int channels,
                                    bool stream, bool compressed);
    AudioKit::Sound* CreateKitSoundWithInfo(const char* nameOrData, AudioKit::CreateSoundExInfo& info, uint32_t mode,
                                            bool hardwareDecoding);
    AudioKit::Channel PlayKitSound(AudioKit::Sound* sound, bool paused);

    // Microphone.
    std::vector<std::string> GetRecordDevices();
    int GetMicrophoneDeviceIDFromName(const std::string& name);
    AudioClip* StartRecord(int device, bool loop, int lengthSeconds, int frequency);
    void EndRecord(int device);
    bool IsRecording(int device);
    uint32_t GetRecordPosition(int device);
    void GetDeviceCaps(int device, int& minFrequency, int& maxFrequency);

    ScriptBufferManager& GetScriptBufferManager();

    const std::vector<AudioSource*>& GetPlayingSources() const { return m_PlayingSources; }
    const std::vector<AudioSource*>& GetPausedSources() const { return m_PausedSources; }

private:
    bool InitDriverAndSystem();
    AudioKit::Sound* CreateSoundForRecording(int device, int lengthSeconds, int frequency);
    static void Unlink(std::vector<AudioSource*>& list, AudioSource* source);

    float m_Volume;
    float m_ActiveVolume;
    float m_RolloffScale;
    bool m_IsPaused;
    std::vector<AudioSource*> m_PlayingSources;
    std::vector<AudioSource*> m_PausedSources;
    std::vector<AudioListener*> m_Listeners;
    std::vector<AudioSource*> m_ScheduledSources;
    std::map<std::string, int> m_MicrophoneDevices;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    std::vector<AudioReverbZone*> m_ReverbZones;
    AudioKit::System* m_KitSystem;
    bool m_Running;
    AudioKit::ChannelGroup* m_ChannelGroupMaster;
    AudioKit::ChannelGroup* m_ChannelGroupFXIgnoreVolume;
    AudioKit::ChannelGroup* m_ChannelGroupFXUseVolume;
    AudioKit::ChannelGroup* m_ChannelGroupNoFXIgnoreVolume;
    AudioKit::ChannelGroup* m_ChannelGroupNoFXUseVolume;
    int32_t m_DefaultSpeakerMode;
    int32_t m_ActiveSpeakerMode;
    uint32_t m_DriverCaps;
    int32_t m_DriverSpeakerMode;
    int32_t m_DSPBufferSize;
    std::string m_LastErrorString;
    int32_t m_LastKitErrorResult;
    std::unique_ptr<ScriptBufferManager> m_ScriptBuffers;
    uint64_t m_AccPausedTicks;
    uint64_t m_PauseStartTicks;
    bool m_DisableAudio;
};

// The manager in slot 3, or null.
AudioManager* GetAudioManagerPtr();
// The same; one is made (reset and awake) when none is loaded.
AudioManager& GetAudioManager();
// "%s. result=%d (%s)" with the message, code and kit text.
void LogKitError(const char* message, AudioKit::Result result);
// The kit's current DSP clock.
uint64_t GetKitDSPClock(AudioKit::System* system);
