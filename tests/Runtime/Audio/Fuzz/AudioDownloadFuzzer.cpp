// libFuzzer target: downloaded bytes through an audio clip's type detection and
// the kit's decoders, as the web download's audio bindings hand them over. The
// first byte picks the URL's extension and the clip's options; a clip that
// decodes has its samples read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ModuleInterfaces.h"

namespace
{
// A finished download over a private copy of the input. Locking is empty because the bytes do not
// change after construction, and Retain and Release are empty because the object lives on the fuzz
// target's stack. It therefore has to outlive the clip made from it.
class BytesDownload : public AudioDownload
{
public:
    BytesDownload(std::string url, const uint8_t* data, size_t size, float progress)
        : m_Url(std::move(url))
        , m_Bytes(data, data + size)
        , m_Progress(progress)
    {
    }
    std::string GetUrl() const override { return m_Url; }
    bool IsDone() const override { return true; }
    float GetProgress() const override { return m_Progress; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    const uint8_t* GetPartialData() const override { return m_Bytes.data(); }
    size_t GetPartialSize() const override { return m_Bytes.size(); }
    void Retain() override {}
    void Release() override {}
    void SetAudioClip(AudioClip*) override {}

private:
    std::string m_Url;
    std::vector<uint8_t> m_Bytes;
    float m_Progress;
};

const char* const kNames[] = {"a.wav", "a.mp3", "a.ogg", "a.xm", "a.it", "a.s3m", "a.mod", "a.aif", "a", "a.WAV"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process. The stepped sink has to be chosen before the engine starts; if the
    // start fails, all inputs return early.
    static const bool started = [] {
        AudioKit::OutputSettings settings;
        settings.kind = AudioKit::OutputKind::SteppedSink;
        AudioKit::SetOutputSettings(settings);
        return InitializeEngine() && GetAudioManager().HasRunningSystem();
    }();
    // The size check must come before the first byte is read below.
    if (!started || size == 0 || GetIAudio() == nullptr)
        return 0;
    const uint8_t options = data[0];
    // The low four bits span 0 to 15 over ten names, so they wrap: 12 gives 2, "a.ogg".
    const char* name = kNames[(options & 0x0F) % (sizeof(kNames) / sizeof(kNames[0]))];
    // Progress 0 (an unknown total) must not divide.
    BytesDownload download(std::string("http://host/") + name, data + 1, size - 1, (options & 0x40) ? 0.0f : 1.0f);
    // Bit 0x80 forces the Ogg path whatever the name says, and bits 0x10 and 0x20 then have no
    // effect.
    AudioClip* clip = (options & 0x80)
                          ? GetIAudio()->CreateAudioClipOGGFromWWW(download)
                          : GetIAudio()->CreateAudioClipFromWWW(download, (options & 0x10) != 0, (options & 0x20) != 0, false, 0);
    if (clip == nullptr)
        return 0;
    if (clip->IsReadyToPlay() && clip->GetChannelCount() > 0)
    {
        // Room for 64 samples of each channel, the length both reads ask for.
        std::vector<float> samples(size_t(64) * size_t(clip->GetChannelCount()));
        clip->GetData(samples.data(), 64, 0);
        // Starts 8 samples before the end, so the read runs past it; a clip of 3 samples gives a
        // negative offset of -5.
        clip->GetData(samples.data(), 64, int32_t(clip->GetSampleCount()) - 8);
    }
    // Destroyed while the download is still in scope, and on each input, so clips do not pile up
    // over a long run.
    DestroyObject(clip);
    return 0;
}
