// The bridge between a script component whose class defines "OnAudioFilterRead"
// and the kit: one custom effect unit whose blocks the mixer thread hands to the
// script as a float array with the channel count. The script component owns it.
#pragma once

#include <atomic>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class AudioSource;
class MonoBehaviour;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    // A source that plays the unit directly is stopped first.
    void ReleaseDSP();
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    bool IsInCallback() const { return m_InCallback.load(); }
    // The owner's enabled flag as the mixer thread reads it.
    void SetEnabled(bool enabled) { m_Enabled.store(enabled); }

    static AudioKit::Result ReadCallback(AudioKit::DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                         int outChannels);

private:
    void CreateDSP();

    ScriptingDomainPtr m_ScriptDomain;
    AudioKit::DSP* m_DSP;
    MonoBehaviour* m_Behaviour;
    std::atomic<bool> m_InCallback;
    AudioSource* m_PlayingSource;
    std::atomic<bool> m_Enabled;
    // Looked up on the main thread: the script's "OnAudioFilterRead" and instance.
    ScriptingMethodPtr m_Method;
    ScriptingGCHandle m_InstanceHandle;
    int m_InstanceID;
};
