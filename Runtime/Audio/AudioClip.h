// AudioClip (class 83): the sound asset. It holds an encoded sound file (the
// serialized bytes, a web download, or samples a script produces) and makes one
// kit sound from it through the audio manager; sources ask it for a paused
// channel each time they play it. Scripts read and write its samples as floats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/TransferBase.h"

class AudioDownload;
class AudioSource;
class PinnedScriptFloatArray;

class AudioClip : public NamedObject
{
    DECLARE_ENGINE_CLASS(AudioClip, NamedObject)

public:
    enum LoadType
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromDisc = 2,
    };
    enum LoadState
    {
        kLoaded = 0,
        kNotLoaded = 3,
    };

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool ReloadSound();
    AudioKit::Channel CreateChannel(AudioSource* source);
    bool IsReadyToPlay();
    // Frames and offsets count sample frames. The result is the kit result of the
    // final unlock, 0 when there is no sound.
    int GetData(float* data, uint32_t frames, int32_t offset);
    int SetData(const float* data, uint32_t frames, uint32_t offset);
    uint32_t GetSampleCount() const;
    float GetLengthSeconds() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    bool Is3D() const { return m_3D; }
    void Set3D(bool is3D);
    bool IsStream() const;
    AudioKit::Sound* GetSound() const { return m_Sound; }

    bool InitUserClip(const char* name, int lengthFrames, int channels, int frequency, bool is3D, bool stream);
    bool InitFromDownload(AudioDownload* download, bool stream, bool compressed, int type);
    bool InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int loadType, bool fromDownload, int type,
                        int format);
    void AttachRecordingSound(AudioKit::Sound* sound);
    // Kit sounds go before the kit system closes.
    void ReleaseSoundInstances();
    // Before the kit closes: samples made in memory (recorded, or written by a
    // script) are kept, so that ReloadAfterAudioRestart brings them back.
    void PreserveSamplesForRestart();
    void ReloadAfterAudioRestart();
    // The download forgets the clip it made.
    void ForgetDownload();

    // The kit's callbacks of script-made clips and of downloads.
    static AudioKit::Result PCMReadCallback(AudioKit::Sound* sound, void* data, unsigned byteCount);
    static AudioKit::Result PCMSetPositionCallback(AudioKit::Sound* sound, int subsound, unsigned position,
                                                   AudioKit::TimeUnit unit);

private:
    uint32_t ComputeSoundMode() const;
    void FillCreateInfo(AudioKit::CreateSoundExInfo& info) const;
    AudioKit::Sound* CreateKitSound();
    void ReadSoundFormat();
    void BindPCMCallbacks();
    AudioKit::Channel PlayStreamed();
    AudioKit::Channel AcquireStreamInstance();
    bool IsTrackerType() const;

    int32_t m_Frequency;
    int32_t m_Type;
    int32_t m_Format;
    int32_t m_Channels;
    bool m_3D;
    bool m_UseHardware;
    int32_t m_BitsPerSample;
    std::vector<uint8_t> m_AudioData;
    int32_t m_Stream;
    uint32_t m_ResourceOffset;
    uint32_t m_ResourceSize;
    std::string m_ResourcePath;
    bool m_IsUserClip;
    int32_t m_UserLengthSamples;
    bool m_UserStream;
    AudioDownload* m_Download;
    bool m_FromDownload;
    AudioKit::Sound* m_Sound;
    int32_t m_LoadState;
    ScriptingDomainPtr m_ScriptDomain;
    ScriptingMethod m_PCMReaderMethod;
    ScriptingMethod m_PCMSetPositionMethod;
    std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>> m_Instances;
    bool m_StreamDownload;
    bool m_CompressedDownload;
    bool m_FromMemory; // bytes that survive an audio restart: not re-read from disk
    std::unique_ptr<PinnedScriptFloatArray> m_ReaderArray;
    bool m_FromMicrophone;
    std::vector<uint8_t> m_PreservedSamples;
};

// The sound type of a lower-case file extension; 0 when unknown.
int AudioTypeFromExtension(const std::string& extension);
// A known type other than Ogg Vorbis.
bool IsAudioExtensionSupported(const std::string& extension);
