// The audio module: its engine classes, and the audio module interface through
// which the player loop, pause, quit and level paths, downloads and script
// components reach audio and the video textures without linking them.
#include <cstring>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptFilters.h"
#include "Runtime/Audio/VideoTexture.h"
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Passes the engine's audio calls on to the manager, the clips, the script filters and the video
// textures, and describes the module for registration. One static instance sits in the audio slot
// from InitializeAudio until CleanupAudio, and callers reach it as IAudio. It holds no state, so
// the manager is looked up on each call: pause and the two updates do nothing without one, while
// AwakeAudioManager makes one. The two clip makers produce and reset a clip, fill it from a
// download, and destroy it if filling fails.
class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        // Runs before the manager's update, and also when there is no manager.
        RefreshScriptFilters();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    void StopVideoTextures() override { StopAllVideoTextures(); }
    void UpdateVideoTextures() override { UpdateAllVideoTextures(); }
    void PauseVideoTextures() override { PauseAllVideoTextures(); }

    AudioClip* CreateAudioClipFromWWW(AudioDownload& download, bool is3D, bool stream, bool compressed, int audioType) override
    {
        AudioClip* clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        // Set after Reset and before InitFromDownload, so the 3D flag is already in place when the
        // clip is filled.
        clip->Set3D(is3D);
        if (!clip->InitFromDownload(&download, stream, compressed, audioType))
        {
            // Nobody else has been given the clip yet, so it is destroyed here and the caller has
            // only null to handle.
            DestroyObject(clip);
            return nullptr;
        }
        return clip;
    }
    // Works on a copy of the bytes received so far, whereas CreateAudioClipFromWWW hands the
    // download itself to the clip.
    AudioClip* CreateAudioClipOGGFromWWW(AudioDownload& download) override
    {
        AudioClip* clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        const std::string url = download.GetUrl();
        // The query and fragment go first, so a slash inside them cannot be taken for a path
        // separator: "music/song.ogg?from=a/b" becomes "music/song.ogg", and the name is then
        // "song.ogg". Without either mark the whole string is kept.
        const std::string path = url.substr(0, url.find_first_of("?#"));
        const size_t slash = path.find_last_of('/');
        clip->SetName((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
        // Pointer and size are read under one lock so that they belong together. The lock is
        // dropped before InitFromMemory, which sees only the copy.
        download.LockPartialData();
        std::vector<uint8_t> bytes(download.GetPartialData(), download.GetPartialData() + download.GetPartialSize());
        download.UnlockPartialData();
        if (!clip->InitFromMemory(bytes.data(), bytes.size(), false, false, AudioClip::kCompressedInMemory, true,
                                  AudioKit::SOUND_TYPE_OGGVORBIS, AudioKit::SOUND_FORMAT_PCM16))
        {
            DestroyObject(clip);
            return nullptr;
        }
        return clip;
    }
    bool IsFormatSupportedByPlatform(const char* extension) override
    {
        return extension != nullptr && IsAudioExtensionSupported(extension);
    }
    AudioKit::DSP* GetOrCreateFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
    }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override { return new AudioCustomFilter(behaviour); }
    AudioKit::DSP* GetFilterDSP(AudioCustomFilter* filter) override { return filter != nullptr ? filter->GetDSP() : nullptr; }
    // Accepts null, so the result of GetFilterDSP or GetOrCreateFilterDSP can be passed in
    // unchecked.
    void SetBypassOnDSP(AudioKit::DSP* dsp, bool bypass) override
    {
        if (dsp != nullptr)
            dsp->setBypass(bypass);
    }
    void AwakeAudioManager(int mode) override { GetAudioManager().AwakeFromLoad(AwakeFromLoadMode(mode)); }
};

// The slot keeps this object's address, so it needs static lifetime.
AudioModule s_AudioModule;

const char* const kDependencies[] = {"objects", "scene", "scripting", "playerloop", "textures"};

// Bases before the classes that derive from them.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<AudioManager>(),
    EngineClassRow<AudioBehaviour>(),
    EngineClassRow<AudioListener>({.initialize = &AudioListener::InitializeClass}),
    EngineClassRow<AudioSource>({.initialize = &AudioSource::InitializeClass}),
    EngineClassRow<AudioClip>(),
    EngineClassRow<AudioFilter>(),
    EngineClassRow<AudioReverbFilter>(),
    EngineClassRow<AudioHighPassFilter>(),
    EngineClassRow<AudioChorusFilter>(),
    EngineClassRow<AudioReverbZone>(),
    EngineClassRow<AudioEchoFilter>(),
    EngineClassRow<AudioLowPassFilter>(),
    EngineClassRow<AudioDistortionFilter>(),
    EngineClassRow<WebCamTexture>(),
};

void InitializeAudio() { IAudioSlot().Fill(&s_AudioModule); }

void CleanupAudio()
{
    // The filters go while the slot is still filled, so audio stays reachable through it during
    // their teardown.
    DestroyAllScriptFilters();
    IAudioSlot().Clear();
}

// Has to name the same slot that InitializeAudio fills and CleanupAudio clears.
const HookSlotAccessor kFilledHooks[] = {&FilledHook<&IAudioSlot>};

const ModuleDescription kAudioModule = {
    .name = "audio",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &InitializeAudio,
    .cleanup = &CleanupAudio,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaAudio, kAudioModule)
