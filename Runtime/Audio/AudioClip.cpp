// AudioClip: the sound mode of each origin, the kit sound, stream instances,
// sample reads and writes, script-made clips with their PCM callbacks,
// clips from downloads and from the microphone.
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptThreads.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptBufferManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
using namespace AudioKit;

// Each script-made clip has its own reader array, made on the main thread when
// the callbacks are bound.
const int kReaderArrayFloats = 4096;

// Tracker modules get special handling in three places: accurate timing, the choice of a
// compressed sample in memory, and the refusal to stream a download that is still arriving.
bool IsTracker(int type)
{
    return type == SOUND_TYPE_IT || type == SOUND_TYPE_MOD || type == SOUND_TYPE_S3M || type == SOUND_TYPE_XM;
}

bool HasAccurateTime(int type) { return IsTracker(type) || type == SOUND_TYPE_MPEG; }

// Types that ComputeSoundMode can keep in memory as a compressed sample. For a type not listed
// here, such as Ogg Vorbis, the same load setting falls back to a stream over the bytes.
bool CompressesInMemory(int type)
{
    return type == SOUND_TYPE_AIFF || IsTracker(type) || type == SOUND_TYPE_MPEG || type == SOUND_TYPE_WAV ||
           type == SOUND_TYPE_XMA;
}

// Cuts the query and fragment first, so a dot or slash inside them cannot mislead the search:
// "music/Song.MP3?v=1.2" gives "mp3". A dot before the last slash belongs to a folder, so
// "a.b/track" gives an empty string.
std::string LowerExtension(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would become where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

}

// Matches lower case only, so callers must lower the extension first, as LowerExtension does. An
// unlisted or empty extension gives SOUND_TYPE_UNKNOWN.
int AudioTypeFromExtension(const std::string& extension)
{
    if (extension == "ogg")
        return SOUND_TYPE_OGGVORBIS;
    if (extension == "mp2" || extension == "mp3")
        return SOUND_TYPE_MPEG;
    if (extension == "wav")
        return SOUND_TYPE_WAV;
    if (extension == "it")
        return SOUND_TYPE_IT;
    if (extension == "xm")
        return SOUND_TYPE_XM;
    if (extension == "s3m")
        return SOUND_TYPE_S3M;
    if (extension == "mod")
        return SOUND_TYPE_MOD;
    return SOUND_TYPE_UNKNOWN;
}

// Ogg is recognised by AudioTypeFromExtension yet reported as unsupported here, which agrees with
// InitFromDownload refusing that type.
bool IsAudioExtensionSupported(const std::string& extension)
{
    const int type = AudioTypeFromExtension(extension);
    return type != SOUND_TYPE_UNKNOWN && type != SOUND_TYPE_OGGVORBIS;
}

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_Frequency(0)
    , m_Type(0)
    , m_Format(0)
    , m_Channels(0)
    , m_3D(true)
    , m_UseHardware(false)
    , m_BitsPerSample(0)
    , m_Stream(kDecompressOnLoad)
    , m_ResourceOffset(0)
    , m_ResourceSize(0)
    , m_IsUserClip(false)
    , m_UserLengthSamples(0)
    , m_UserStream(true)
    , m_Download(nullptr)
    , m_FromDownload(false)
    , m_Sound(nullptr)
    , m_LoadState(kNotLoaded)
    , m_ScriptDomain(nullptr)
    , m_StreamDownload(false)
    , m_CompressedDownload(false)
    , m_FromMemory(false)
    , m_FromMicrophone(false)
{
}

AudioClip::~AudioClip()
{
    ReleaseSoundInstances();
    if (m_Download != nullptr)
    {
        // The download may outlive this clip if others hold it, so its back pointer is cleared
        // before our reference, taken in InitFromDownload, is given up.
        m_Download->SetAudioClip(nullptr);
        m_Download->Release();
        m_Download = nullptr;
    }
}

// Puts back the three load settings only. The sound, the bytes and the origin flags stay, which is
// why InitUserClip releases the sound itself after calling this.
void AudioClip::Reset()
{
    Super::Reset();
    m_3D = true;
    m_UseHardware = false;
    m_Stream = kDecompressOnLoad;
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((int(mode) & 2) == 0)
        ReloadSound();
}

bool AudioClip::IsStream() const
{
    // Asks the kit how the sound was really opened instead of trusting m_Stream. Without a sound
    // the mode stays 0 and the answer is false.
    uint32_t mode = 0;
    if (m_Sound != nullptr)
        m_Sound->getMode(&mode);
    return (mode & CREATESTREAM) != 0;
}

bool AudioClip::IsTrackerType() const { return IsTracker(m_Type); }

// Picks the open flags from the clip's origin. The tests run in the order download, script-made,
// resource file, bytes in memory, and CreateKitSound tests in the same order; the two must agree,
// or a name would be opened as memory or the reverse.
uint32_t AudioClip::ComputeSoundMode() const
{
    uint32_t mode = LOOP_NORMAL | SOFTWARE | MPEGSEARCH | CUSTOMROLLOFF_3D | (m_3D ? MODE_3D : MODE_2D);
    if (m_FromDownload)
        mode |= CREATESTREAM;
    else if (m_IsUserClip)
        mode |= OPENUSER | (m_UserStream ? uint32_t(CREATESTREAM) : 0u);
    else if (!m_ResourcePath.empty())
        mode |= CREATESTREAM;
    else if (m_Stream != kCompressedInMemory && m_Stream != kStreamFromDisc)
        mode |= OPENMEMORY;
    else
        mode |= OPENMEMORY | (CompressesInMemory(m_Type) ? CREATECOMPRESSEDSAMPLE : CREATESTREAM);
    if (HasAccurateTime(m_Type))
        mode |= ACCURATETIME;
    return mode;
}

void AudioClip::FillCreateInfo(CreateSoundExInfo& info) const
{
    info = CreateSoundExInfo();
    info.suggestedsoundtype = SoundType(m_Type);
    info.format = SoundFormat(m_Format);
    info.length = unsigned(m_AudioData.size());
    info.defaultfrequency = m_Frequency;
    info.numchannels = m_Channels;
    // The callbacks are static and get only the sound, so they find their clip through this
    // pointer.
    info.userdata = const_cast<AudioClip*>(this);
    if (m_IsUserClip)
    {
        // Length in bytes at four bytes per float sample: 44100 frames in 2 channels give 352800.
        // InitUserClip has already refused sizes above 0x7FFFFFFF, so the narrowing cast keeps the
        // value.
        info.length = unsigned(uint64_t(m_Channels) * uint64_t(m_UserLengthSamples) * 4u);
        info.pcmreadcallback = &AudioClip::PCMReadCallback;
        info.pcmsetposcallback = &AudioClip::PCMSetPositionCallback;
    }
    else if (!m_ResourcePath.empty())
    {
        // The sound is a slice of a larger file, so the kit needs both the slice's size and where
        // it starts. This replaces the length taken from m_AudioData, which Transfer leaves empty
        // for such clips.
        info.length = m_ResourceSize;
        info.fileoffset = m_ResourceOffset;
    }
}

// Builds a new sound from whatever origin the clip has and hands it to the caller without storing
// it in m_Sound. Null means there is no manager, the data is not ready or is missing, or the
// manager could not make the sound. Stream clips call this again for each extra simultaneous
// playback.
Sound* AudioClip::CreateKitSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_FromDownload)
    {
        // A streamed download may open while data is still arriving; any other must be complete.
        // Until then null is returned, and IsReadyToPlay tries again later.
        if (m_Download == nullptr || (!m_StreamDownload && !m_Download->IsDone()))
            return nullptr;
        return manager->CreateKitSound(m_Download, m_3D, m_Type, m_Format, m_Frequency, m_Channels, m_StreamDownload,
                                       m_CompressedDownload);
    }
    CreateSoundExInfo info;
    FillCreateInfo(info);
    const uint32_t mode = ComputeSoundMode();
    if (m_IsUserClip)
        return manager->CreateKitSoundWithInfo(GetName(), info, mode, m_UseHardware);
    if (!m_ResourcePath.empty())
        return manager->CreateKitSoundWithInfo(m_ResourcePath.c_str(), info, mode, m_UseHardware);
    if (m_AudioData.empty())
        return nullptr;
    // For sounds opened from memory the name argument carries the address of the bytes, not text;
    // OPENMEMORY in the mode tells the kit so. Stream clips keep their bytes after this call
    // because AcquireStreamInstance may need them to open another instance.
    Sound* sound = manager->CreateKitSoundWithInfo(reinterpret_cast<const char*>(m_AudioData.data()), info, mode, m_UseHardware);
    // A sample has its own copy now; bytes from memory stay for a restart.
    if ((mode & CREATESTREAM) == 0 && !m_FromMemory)
        std::vector<uint8_t>().swap(m_AudioData);
    return sound;
}

// Frees every sound the clip holds and leaves m_Sound null. When the instance list is filled,
// m_Sound is one of its entries, so it is released through the list alone; releasing it separately
// as well would free it twice.
void AudioClip::ReleaseSoundInstances()
{
    if (m_Instances.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->release();
    }
    else
    {
        for (auto& instance : m_Instances)
        {
            // The channel is stopped before its sound is released, so nothing is still playing
            // from a sound that is going away.
            if (instance.second)
                instance.second.stop();
            if (instance.first != nullptr)
                instance.first->release();
        }
        m_Instances.clear();
    }
    m_Sound = nullptr;
}

// Drops the old sounds, makes a new one and reads its format back into the clip. On failure the
// clip is left without a sound, since the old ones are released first.
bool AudioClip::ReloadSound()
{
    ReleaseSoundInstances();
    Sound* sound = CreateKitSound();
    if (sound == nullptr)
        return false;
    m_Sound = sound;
    m_LoadState = kLoaded;
    uint32_t mode = 0;
    sound->getMode(&mode);
    // The first software stream enters the pool with an empty channel, so the first play takes it
    // instead of opening a second one. A live download stays out of the pool because CreateChannel
    // rebuilds its sound for each play.
    if ((mode & CREATESTREAM) && !m_UseHardware && !(m_FromDownload && m_StreamDownload))
        m_Instances.push_back({sound, AudioKit::Channel()});
    ReadSoundFormat();
    // A hardware stream is opened here just to learn its format, then let go; PlayStreamed opens
    // it anew for each play. ReadSoundFormat must therefore run before this release.
    if (m_UseHardware && (mode & CREATESTREAM))
    {
        ReleaseSoundInstances();
        m_Sound = nullptr;
    }
    return true;
}

// Copies the sound's real properties into the clip. Type and format are filled in only while they
// are 0, so values that were loaded or passed in survive; channels, bits, frequency and the 3D
// flag are overwritten.
void AudioClip::ReadSoundFormat()
{
    if (m_Sound == nullptr)
        return;
    SoundType type = SOUND_TYPE_UNKNOWN;
    SoundFormat format = SOUND_FORMAT_NONE;
    int channels = 0, bits = 0;
    m_Sound->getFormat(&type, &format, &channels, &bits);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = int(frequency);
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    m_3D = (mode & MODE_3D) != 0;
}

// Chooses how to play: a plain sample shares one sound among all its channels, a live download
// reopens its sound, and other streams go through PlayStreamed. The result is an empty channel
// when there is no manager.
AudioKit::Channel AudioClip::CreateChannel(AudioSource*)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return AudioKit::Channel();
    // The computed mode serves only clips without a sound at the moment, such as idle hardware
    // streams. If a sound exists, its actual mode replaces it.
    uint32_t mode = ComputeSoundMode();
    if (m_Sound != nullptr)
        m_Sound->getMode(&mode);
    AudioKit::Channel channel;
    // A hardware clip without a sound is sent on to PlayStreamed, which creates one; playing
    // m_Sound here would pass null.
    if ((mode & CREATESTREAM) == 0 && !(m_UseHardware && m_Sound == nullptr))
        channel = manager->PlayKitSound(m_Sound, true);
    else if (m_FromDownload && m_StreamDownload)
    {
        // The earlier sound is released before a new one is opened on the same download, so a new
        // play ends the clip's hold on the previous one.
        ReleaseSoundInstances();
        m_Sound = CreateKitSound();
        channel = manager->PlayKitSound(m_Sound, true);
    }
    else
        channel = PlayStreamed();
    // Applies the clip's current flag to the new channel, so a Set3D call made before playback
    // takes effect even if the sound was opened with the other setting.
    if (channel)
        channel.setMode(m_3D ? MODE_3D : MODE_2D);
    return channel;
}

AudioKit::Channel AudioClip::PlayStreamed()
{
    AudioManager& manager = GetAudioManager();
    // Hardware streams keep a single sound, replaced at each play. Software streams use the
    // instance pool, which lets the clip overlap with itself.
    if (m_UseHardware)
    {
        ReleaseSoundInstances();
        m_Sound = CreateKitSound();
        return manager.PlayKitSound(m_Sound, true);
    }
    return AcquireStreamInstance();
}

// Pairs each stream sound with one channel and reuses an idle pair before opening another. Three
// overlapping plays leave three entries: the one from ReloadSound and two added here. If the first
// has ended by the fourth play, its entry is taken again and the list does not grow.
AudioKit::Channel AudioClip::AcquireStreamInstance()
{
    AudioManager& manager = GetAudioManager();
    for (auto& instance : m_Instances)
    {
        bool playing = false, paused = false;
        if (instance.second && (instance.second.isPlaying(&playing) == AudioKit::OK && playing))
            continue;
        // A paused channel still belongs to its source and may resume, so it counts as busy.
        if (instance.second && instance.second.getPaused(&paused) == AudioKit::OK && paused)
            continue;
        m_Sound = instance.first;
        // A source may still hold the finished channel of this entry. It must let go before the
        // sound is played again, or it would go on referring to a channel that is no longer its
        // own.
        if (instance.second)
            if (AudioSource* previous = AudioSource::GetSourceFromChannel(instance.second))
                previous->ReleaseChannel(instance.second);
        instance.second = manager.PlayKitSound(m_Sound, true);
        return instance.second;
    }
    Sound* sound = CreateKitSound();
    if (sound == nullptr)
        return AudioKit::Channel();
    m_Sound = sound;
    AudioKit::Channel channel = manager.PlayKitSound(sound, true);
    m_Instances.push_back({sound, channel});
    return channel;
}

// Meant to be polled. Clips without a download, or already loaded, answer true at once, the former
// even if they have no sound. A pending download is tried again on each call, so a true answer may
// come with a newly created sound.
bool AudioClip::IsReadyToPlay()
{
    if (m_Download == nullptr || m_LoadState == kLoaded)
        return true;
    if (ReloadSound())
    {
        m_LoadState = kLoaded;
        return true;
    }
    m_LoadState = kNotLoaded;
    return false;
}

// Counts frames, not single values: one second of stereo at 44100 Hz gives 44100. Without a sound
// it is 0.
uint32_t AudioClip::GetSampleCount() const
{
    uint32_t length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, TIMEUNIT_PCM);
    return length;
}

float AudioClip::GetLengthSeconds() const
{
    uint32_t length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, TIMEUNIT_MS);
    return float(length) / 1000.0f;
}

// Changes the stored flag, the current sound and the pooled channels. Channels of plain samples
// are not tracked here, so those already playing are not changed by this call.
void AudioClip::Set3D(bool is3D)
{
    m_3D = is3D;
    if (m_Sound != nullptr)
        m_Sound->setMode(is3D ? MODE_3D : MODE_2D);
    for (auto& instance : m_Instances)
        if (instance.second)
            instance.second.setMode(is3D ? MODE_3D : MODE_2D);
}

// Copies frames as interleaved floats into the caller's array, which must hold frames times
// channels values. The offset is in frames too. Streams are refused because their samples are not
// held whole. The return value is 0 on the early exits, otherwise a kit result, not a count.
int AudioClip::GetData(float* data, uint32_t frames, int32_t offset)
{
    if (m_Sound == nullptr)
        return 0;
    if (IsStream())
    {
        ErrorStringObject("Cannot get data from streamed sample", GetInstanceID());
        return 0;
    }
    const uint32_t total = GetSampleCount();
    if (total < frames)
    {
        WarningString(FormatString("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), int(total)));
        frames = total;
    }
    const int bytesPerSample = m_BitsPerSample / 8;
    if (bytesPerSample <= 0 || m_Channels <= 0 || frames == 0)
        return 0;
    // Counted in 64 bits: a range the kit cannot address is refused.
    const int64_t lockOffset = int64_t(offset) * m_Channels * bytesPerSample;
    const uint64_t lockLength = uint64_t(frames) * uint64_t(m_Channels) * uint64_t(bytesPerSample);
    if (lockOffset < 0 || lockOffset > 0xFFFFFFFFll || lockLength > 0xFFFFFFFFull)
    {
        ErrorString(AudioKit::ResultText(ERR_INVALID_PARAM));
        return ERR_INVALID_PARAM;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    Result result = m_Sound->lock(uint32_t(lockOffset), uint32_t(lockLength), &p1, &p2, &l1, &l2);
    if (result != OK)
    {
        ErrorString(AudioKit::ResultText(result));
        return result;
    }
    // If the kit locked more than was asked for, converting it could run past the caller's array,
    // so the lock is undone and nothing is copied.
    if (uint64_t(l1) + uint64_t(l2) > lockLength)
    {
        WarningString(FormatString("Array can not hold the number of samples (%d)", int(uint64_t(l1) + l2 - lockLength)));
        return m_Sound->unlock(p1, p2, l1, l2);
    }
    // Turns one locked piece into floats and returns how many values it wrote, so the second piece
    // can continue where the first stopped.
    auto convert = [&](const uint8_t* bytes, uint32_t length, float* out) {
        const size_t samples = length / size_t(bytesPerSample);
        for (size_t i = 0; i < samples; ++i, bytes += bytesPerSample)
        {
            switch (m_Format)
            {
            case SOUND_FORMAT_PCM8:
                // The byte is read as signed: 0xC0 is -64 and gives -0.5.
                out[i] = float(int8_t(bytes[0])) * (1.0f / 128.0f);
                break;
            case SOUND_FORMAT_PCM16:
            {
                int16_t v;
                std::memcpy(&v, bytes, 2);
                out[i] = float(v) * (1.0f / 32768.0f);
                break;
            }
            case SOUND_FORMAT_PCM24:
            {
                int32_t v = int32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16));
                // Extends the sign of a 24-bit value by hand. The bytes FF FF FF form 16777215;
                // bit 23 is set, so 16777216 is subtracted and the result is -1.
                if (v & 0x800000)
                    v -= 0x1000000;
                out[i] = float(v) * (1.0f / 8388608.0f);
                break;
            }
            case SOUND_FORMAT_PCM32:
            {
                int32_t v;
                std::memcpy(&v, bytes, 4);
                out[i] = float(double(v) / 2147483648.0);
                break;
            }
            default:
                // Float samples end up here and are copied unchanged; the range check below keeps
                // formats outside PCM8 to PCMFLOAT away from this branch.
                std::memcpy(&out[i], bytes, 4);
                break;
            }
        }
        return samples;
    };
    // The sound is already locked at this point, so an unsupported format reports its error but
    // still falls through to the unlock.
    if (m_Format < SOUND_FORMAT_PCM8 || m_Format > SOUND_FORMAT_PCMFLOAT)
        ErrorString("Conversion from this format NOT supported");
    else
    {
        const size_t first = convert(static_cast<const uint8_t*>(p1), l1, data);
        if (p2 != nullptr && l2 != 0)
            convert(static_cast<const uint8_t*>(p2), l2, data + first);
    }
    return m_Sound->unlock(p1, p2, l1, l2);
}

// The reverse of GetData: writes interleaved floats into the sound, starting at a frame offset.
// The data must hold frames times channels values. Input that runs past the end is cut, not
// wrapped to the start.
int AudioClip::SetData(const float* data, uint32_t frames, uint32_t offset)
{
    if (m_Sound == nullptr)
        return 0;
    if (IsStream())
    {
        ErrorStringObject("Cannot set data on streamed sample", GetInstanceID());
        return 0;
    }
    const uint32_t total = GetSampleCount();
    if (uint64_t(total) < uint64_t(frames) + offset)
    {
        WarningString(FormatString("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(),
                                   int(uint64_t(frames) + offset - total)));
        // With 1000 frames in the clip, an offset of 900 and 200 frames given, 100 are written and
        // 100 reported as discarded. An offset at or past the end leaves 0 frames, and the call
        // returns before locking.
        frames = offset < total ? total - offset : 0;
    }
    const int bytesPerSample = m_BitsPerSample / 8;
    if (bytesPerSample <= 0 || m_Channels <= 0 || frames == 0)
        return 0;
    const uint64_t lockOffset = uint64_t(offset) * uint64_t(m_Channels) * uint64_t(bytesPerSample);
    const uint64_t lockLength = uint64_t(frames) * uint64_t(m_Channels) * uint64_t(bytesPerSample);
    if (lockOffset > 0xFFFFFFFFull || lockLength > 0xFFFFFFFFull)
    {
        ErrorString(AudioKit::ResultText(ERR_INVALID_PARAM));
        return ERR_INVALID_PARAM;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    Result result = m_Sound->lock(uint32_t(lockOffset), uint32_t(lockLength), &p1, &p2, &l1, &l2);
    if (result != OK)
    {
        ErrorString(AudioKit::ResultText(result));
        return result;
    }
    // Full scale saturates: +1.0 stays the largest positive sample.
    auto toInteger = [](float value, double scale, double largest) {
        // The fraction is cut towards zero, then the value is limited. For 16 bits, 1.0 scales to
        // 32768 and is held at 32767, while -1.0 gives -32768. Without the limit, 32768 would wrap
        // to -32768 in the cast. Double keeps the 32-bit limits exact, which float could not.
        const double scaled = std::trunc(double(value) * scale);
        return int32_t(std::clamp(scaled, -largest - 1.0, largest));
    };
    // Shared by both calls of the lambda below, so the second locked piece continues with the
    // value after the last one written to the first.
    size_t at = 0;
    auto write = [&](uint8_t* bytes, uint32_t length) {
        const size_t samples = length / size_t(bytesPerSample);
        for (size_t i = 0; i < samples; ++i, ++at, bytes += bytesPerSample)
        {
            const float value = data[at];
            switch (m_Format)
            {
            case SOUND_FORMAT_PCM8:
                bytes[0] = uint8_t(int8_t(toInteger(value, 128.0, 127.0)));
                break;
            case SOUND_FORMAT_PCM16:
            {
                const int16_t v = int16_t(toInteger(value, 32768.0, 32767.0));
                std::memcpy(bytes, &v, 2);
                break;
            }
            case SOUND_FORMAT_PCM24:
            {
                const int32_t v = toInteger(value, 8388608.0, 8388607.0);
                bytes[0] = uint8_t(v);
                bytes[1] = uint8_t(v >> 8);
                bytes[2] = uint8_t(v >> 16);
                break;
            }
            case SOUND_FORMAT_PCM32:
            {
                const int32_t v = toInteger(value, 2147483648.0, 2147483647.0);
                std::memcpy(bytes, &v, 4);
                break;
            }
            case SOUND_FORMAT_PCMFLOAT:
                std::memcpy(bytes, &value, 4);
                break;
            default:
                break;
            }
        }
    };
    write(static_cast<uint8_t*>(p1), l1);
    if (p2 != nullptr && l2 != 0)
        write(static_cast<uint8_t*>(p2), l2);
    return m_Sound->unlock(p1, p2, l1, l2);
}

// Looks up the script methods behind the two callbacks and remembers the domain that the kit's
// thread must enter later. If the clip has no script object, the lookup is skipped; while the
// reader method is null, PCMReadCallback delivers silence.
void AudioClip::BindPCMCallbacks()
{
    m_ScriptDomain = GetScriptingDomain();
    ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(GetCachedScriptingObject());
    if (instance == nullptr)
        return;
    ScriptingClassPtr klass = GetScriptingObjectClass(instance);
    // The object's class may derive from AudioClip, so the walk goes up the parents to the class
    // that declares the internal methods.
    while (klass != nullptr && std::strcmp(GetScriptingClassName(klass), "AudioClip") != 0)
        klass = GetScriptingClassParent(klass);
    if (klass == nullptr)
        return;
    m_PCMReaderMethod = FindScriptingMethod(klass, "InvokePCMReaderCallback_Internal", 1, kScriptingMethodInstanceOnly);
    m_PCMSetPositionMethod = FindScriptingMethod(klass, "InvokePCMSetPositionCallback_Internal", 1, kScriptingMethodInstanceOnly);
    // Kept when the clip is bound again, so the pinned array is not replaced under a callback that
    // may be using it.
    if (m_ReaderArray == nullptr)
        m_ReaderArray = std::make_unique<PinnedScriptFloatArray>(kReaderArrayFloats);
}

// Turns the clip into one whose samples come from script. The earlier sound is released before the
// sizes are checked, so a refused call leaves the clip silent.
bool AudioClip::InitUserClip(const char* name, int lengthFrames, int channels, int frequency, bool is3D, bool stream)
{
    Reset();
    ReleaseSoundInstances();
    // Counted in 64 bits: a clip the kit cannot address is refused.
    if (lengthFrames <= 0 || channels <= 0 || frequency <= 0 || uint64_t(lengthFrames) * uint64_t(channels) * 4u > 0x7FFFFFFFull)
    {
        ErrorString(FormatString("AudioClip of %d frames and %d channels is too large", lengthFrames, channels));
        return false;
    }
    m_IsUserClip = true;
    m_UserLengthSamples = lengthFrames;
    m_UserStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    m_Format = SOUND_FORMAT_PCMFLOAT;
    m_BitsPerSample = 32;
    SetName(name);
    // Must come before ReloadSound: the kit may ask for samples while the sound is being created,
    // and the method and array have to be in place by then.
    BindPCMCallbacks();
    return ReloadSound();
}

// Checks everything before touching the clip, so a refusal leaves its state and the download's
// reference count unchanged. A type of 0 means that the URL's extension decides. True means that
// the download was accepted, not that a sound exists yet.
bool AudioClip::InitFromDownload(AudioDownload* download, bool stream, bool compressed, int type)
{
    const std::string url = download->GetUrl();
    const std::string extension = LowerExtension(url);
    if (type == 0)
        type = AudioTypeFromExtension(extension);
    if (type == 0)
    {
        ErrorStringObject(
            FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str()),
            GetInstanceID());
        return false;
    }
    if (stream && IsTracker(type))
    {
        ErrorStringObject(
            "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before "
            "they can play.",
            GetInstanceID());
        return false;
    }
    if (type == SOUND_TYPE_OGGVORBIS)
    {
        ErrorString(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()));
        return false;
    }
    m_Type = type;
    m_Download = download;
    // Balanced by the Release in the destructor.
    download->Retain();
    download->SetAudioClip(this);
    m_FromDownload = true;
    m_StreamDownload = stream;
    m_CompressedDownload = compressed;
    // The result is ignored on purpose: a download that is not streamed usually has no data yet,
    // and IsReadyToPlay repeats the attempt.
    ReloadSound();
    return true;
}

// Copies the encoded bytes, so the caller may free its own afterwards. Type and format may be 0,
// in which case ReadSoundFormat takes them from the created sound. Empty input or more than
// 0x7FFFFFFF bytes is refused before anything changes.
bool AudioClip::InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int loadType, bool fromDownload,
                               int type, int format)
{
    if (bytes == nullptr || size == 0 || size > 0x7FFFFFFFu)
        return false;
    m_AudioData.assign(bytes, bytes + size);
    m_3D = is3D;
    m_UseHardware = useHardware;
    m_Stream = loadType;
    m_Type = type;
    m_Format = format;
    // Set before ReloadSound, because CreateKitSound reads it to decide whether the bytes are
    // kept.
    m_FromMemory = true;
    (void)fromDownload;
    return ReloadSound();
}

// Takes over a sound made elsewhere for recording. It must not be null, and from here on
// ReleaseSoundInstances releases it along with the clip.
void AudioClip::AttachRecordingSound(Sound* sound)
{
    ReleaseSoundInstances();
    BindPCMCallbacks();
    m_Sound = sound;
    m_LoadState = kLoaded;
    // Zeroed so that ReadSoundFormat takes both from the new sound; values left from an earlier
    // one would otherwise stay.
    m_Type = 0;
    m_Format = 0;
    ReadSoundFormat();
    // Has to follow ReadSoundFormat, which sets the flag from the sound's own mode.
    m_3D = false;
    m_FromMicrophone = true;
    sound->setUserData(this);
}

// Called ahead of an audio restart to save the raw sample bytes, which ReloadAfterAudioRestart
// puts back. Only microphone and script-made clips that are not streams qualify, as their samples
// may exist nowhere but in the kit's sound. Otherwise the buffer is left empty.
void AudioClip::PreserveSamplesForRestart()
{
    m_PreservedSamples.clear();
    if (m_Sound == nullptr || IsStream() || !(m_FromMicrophone || m_IsUserClip))
        return;
    uint32_t bytes = 0;
    m_Sound->getLength(&bytes, TIMEUNIT_PCMBYTES);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    if (bytes == 0 || m_Sound->lock(0, bytes, &p1, &p2, &l1, &l2) != OK)
        return;
    m_PreservedSamples.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + l1);
    m_Sound->unlock(p1, p2, l1, l2);
}

// Restores the clip once the kit runs again. Preserved samples come first, since rebuilding a
// script-made clip would call the script again and lose what SetData wrote. Other clips are
// rebuilt from their bytes, download or callbacks.
void AudioClip::ReloadAfterAudioRestart()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!m_PreservedSamples.empty() && manager != nullptr && manager->HasRunningSystem())
    {
        // The kept samples go back into a plain sound of the same format.
        CreateSoundExInfo info;
        // The size is in bytes and matches the saved buffer, so the new sound has room for exactly
        // those samples. No read callback is set here: the content comes from the copy below.
        info.length = unsigned(m_PreservedSamples.size());
        info.numchannels = m_Channels;
        info.defaultfrequency = m_Frequency;
        info.format = SoundFormat(m_Format);
        Sound* sound = nullptr;
        const uint32_t mode = OPENUSER | SOFTWARE | (m_3D ? MODE_3D : MODE_2D);
        if (manager->GetKitSystem()->createSound(nullptr, mode, &info, &sound) == OK)
        {
            void* p1 = nullptr;
            void* p2 = nullptr;
            uint32_t l1 = 0, l2 = 0;
            if (sound->lock(0, info.length, &p1, &p2, &l1, &l2) == OK)
            {
                std::memcpy(p1, m_PreservedSamples.data(), l1);
                sound->unlock(p1, p2, l1, l2);
            }
            sound->setUserData(this);
            m_Sound = sound;
            m_LoadState = kLoaded;
        }
        // The copy is used once. It is dropped even if the sound could not be made, so a later
        // restart does not bring back old samples.
        m_PreservedSamples.clear();
        return;
    }
    if (!m_AudioData.empty() || m_IsUserClip || m_FromDownload)
        ReloadSound();
}

void AudioClip::ForgetDownload() { m_Download = nullptr; }

// ---- the kit's callbacks ----

Result AudioClip::PCMReadCallback(Sound* sound, void* data, unsigned byteCount)
{
    // Runs when the kit needs samples, possibly on its own thread, hence the entry into the script
    // domain further down. Each early exit still returns OK, so a missing clip, method or script
    // object is heard as silence, not raised as a kit error.
    void* user = nullptr;
    sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    // Zeros unless the script fills the request.
    std::memset(data, 0, byteCount);
    if (clip == nullptr || clip->m_PCMReaderMethod.IsNull())
        return OK;
    if (clip->m_ReaderArray == nullptr)
        return OK;
    PinnedScriptFloatArray& pinned = *clip->m_ReaderArray;
    const bool attached = EnterScriptsFromKitThread(clip->m_ScriptDomain);
    ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(clip->GetCachedScriptingObject());
    if (!attached || instance == nullptr)
        return OK;
    // Requests beyond the array are served in pieces.
    float* out = static_cast<float*>(data);
    size_t remaining = byteCount / 4;
    while (remaining > 0)
    {
        // With a capacity of 4096, a request for 10000 floats is served as 4096, 4096 and 1808,
        // and the script is called three times.
        const int count = int(std::min<size_t>(remaining, size_t(pinned.GetCapacity())));
        ScriptingArrayPtr array = pinned.WithLength(count);
        if (array == nullptr)
            return OK;
        ScriptingInvocation invocation(clip->m_PCMReaderMethod);
        invocation.object = instance;
        invocation.objectInstanceIDContextForException = clip->GetInstanceID();
        invocation.arguments.AddArray(array);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // A script error ends the request: pieces already copied stay, and the rest keeps the
        // zeros written at the start.
        if (exception != nullptr)
            return OK;
        // The pinned array is reused for each piece, so its content must be copied out before the
        // next call overwrites it.
        std::memcpy(out, pinned.Data(), size_t(count) * sizeof(float));
        out += count;
        remaining -= size_t(count);
    }
    return OK;
}

Result AudioClip::PCMSetPositionCallback(Sound* sound, int, unsigned position, TimeUnit)
{
    // Tells the script where reading will go on, so that its next samples fit the new position. As
    // in PCMReadCallback, missing parts or a script exception still yield OK.
    void* user = nullptr;
    sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    if (clip == nullptr || clip->m_PCMSetPositionMethod.IsNull())
        return OK;
    const bool attached = EnterScriptsFromKitThread(clip->m_ScriptDomain);
    ScriptingObjectPtr instance = static_cast<ScriptingObjectPtr>(clip->GetCachedScriptingObject());
    if (!attached || instance == nullptr)
        return OK;
    ScriptingInvocation invocation(clip->m_PCMSetPositionMethod);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = clip->GetInstanceID();
    invocation.arguments.AddInt(int(position));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return OK;
}

// Reads and writes the clip's saved form. The order of the calls is the file layout, so moving or
// adding a field changes the format and needs a new version number and handling of the old one.
template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        // Targets 18 and 20 take the reduced layout: the length in frames, the 3D
        // flag and the bytes.
        const int target = transfer.GetTargetPlatform();
        if (target == 18 || target == 20)
        {
            // Comes from the live sound, so a clip without one writes 0 frames.
            int32_t frames = int32_t(GetSampleCount());
            transfer.Transfer(frames, "m_Frames");
            transfer.Transfer(m_3D, "m_3D");
            if (target == 20)
                transfer.Align();
            transfer.Transfer(m_AudioData, "m_AudioData");
            transfer.Align();
            return;
        }
    }
    transfer.Transfer(m_Format, "m_Format", TransferMetaFlags(16));
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(16));
    transfer.Transfer(m_3D, "m_3D", TransferMetaFlags(16));
    transfer.Transfer(m_UseHardware, "m_UseHardware", TransferMetaFlags(16));
    transfer.Align();
    // Must be read before the branch below, which uses it to tell whether a size and offset or the
    // bytes themselves come next.
    transfer.Transfer(m_Stream, "m_Stream", TransferMetaFlags(16));
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        // A clip streamed from the file's companion stream file: its size and
        // offset there in place of the bytes.
        CachedBlockReader& reader = transfer.GetCachedReader();
        if (m_Stream == kStreamFromDisc)
            reader.SetActiveResourceImage(kResourceImageStreamed);
        // Without a companion file the clip falls through to the plain layout with the bytes
        // inline, even if it is marked to stream from disc.
        if (m_Stream == kStreamFromDisc && reader.GetActiveResourceImage() != nullptr)
        {
            int32_t size = 0, offset = 0;
            transfer.Transfer(size, "size");
            transfer.Transfer(offset, "offset");
            m_ResourceSize = uint32_t(size);
            m_ResourceOffset = uint32_t(offset);
            // The path has to be taken before the active image is cleared on the next line. A
            // filled path is what later makes ComputeSoundMode and CreateKitSound open the file.
            m_ResourcePath = reader.GetActiveResourceImage()->GetPath();
            reader.ClearActiveResourceImage();
            m_AudioData.clear();
            transfer.Align();
            return;
        }
        reader.ClearActiveResourceImage();
        // Both sound-building methods test the path before the bytes, so one left over from an
        // earlier load would hide the data read next.
        m_ResourcePath.clear();
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
IMPLEMENT_ENGINE_CLASS(AudioClip)
