// The audio kit: our own mixer with the operations the audio module calls.
// A system owns sounds, up to its channel count of playing channels, a tree of
// channel groups with effect units, 3D reverbs and record drivers; it mixes
// float blocks on its own thread into SDL2 audio, a silent paced output, or a
// stepped sink whose blocks are mixed only when a caller asks (tests). Every
// call locks the system; callbacks (PCM readers, custom effects, the rolloff)
// run on the mixer thread, or on the caller's thread where a call needs data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AudioKit
{
// Result codes 0..95; ErrorString gives our text for each.
enum Result : int
{
    OK = 0,
    ERR_BADCOMMAND = 1,
    ERR_CHANNEL_ALLOC = 2,
    ERR_FILE_BAD = 19,
    ERR_FILE_COULDNOTSEEK = 20,
    ERR_FILE_EOF = 22,
    ERR_FILE_NOTFOUND = 23,
    ERR_FORMAT = 25,
    ERR_INITIALIZED = 32,
    ERR_INVALID_HANDLE = 36,
    ERR_INVALID_PARAM = 37,
    ERR_MEMORY = 43,
    ERR_NEEDS3D = 45,
    ERR_NOTREADY = 54,
    ERR_OUTPUT_INIT = 60,
    ERR_RECORD = 66,
    ERR_UNINITIALIZED = 79,
    ERR_UNSUPPORTED = 80,
    ERR_VERSION = 84,
};
const int kLastResultCode = 95;
// "Unknown error." above 95 and below 0.
const char* ResultText(int result);

enum Mode : uint32_t
{
    MODE_DEFAULT = 0,
    LOOP_OFF = 0x1,
    LOOP_NORMAL = 0x2,
    MODE_2D = 0x8,
    MODE_3D = 0x10,
    SOFTWARE = 0x40,
    CREATESTREAM = 0x80,
    CREATESAMPLE = 0x100,
    CREATECOMPRESSEDSAMPLE = 0x200,
    OPENUSER = 0x400,
    OPENMEMORY = 0x800,
    OPENRAW = 0x1000,
    ACCURATETIME = 0x4000,
    MPEGSEARCH = 0x8000,
    UNICODE = 0x1000000,
    IGNORETAGS = 0x2000000,
    CUSTOMROLLOFF_3D = 0x4000000,
    OPENMEMORY_POINT = 0x10000000,
};

enum SoundType
{
    SOUND_TYPE_UNKNOWN = 0,
    SOUND_TYPE_AIFF = 2,
    SOUND_TYPE_IT = 10,
    SOUND_TYPE_MOD = 12,
    SOUND_TYPE_MPEG = 13,
    SOUND_TYPE_OGGVORBIS = 14,
    SOUND_TYPE_RAW = 16,
    SOUND_TYPE_S3M = 17,
    SOUND_TYPE_WAV = 20,
    SOUND_TYPE_XM = 21,
    SOUND_TYPE_XMA = 22,
    SOUND_TYPE_AUDIOQUEUE = 24,
};

enum SoundFormat
{
    SOUND_FORMAT_NONE = 0,
    SOUND_FORMAT_PCM8 = 1,
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCM24 = 3,
    SOUND_FORMAT_PCM32 = 4,
    SOUND_FORMAT_PCMFLOAT = 5,
};

enum TimeUnit : uint32_t
{
    TIMEUNIT_MS = 1,
    TIMEUNIT_PCM = 2,
    TIMEUNIT_PCMBYTES = 4,
    TIMEUNIT_RAWBYTES = 8,
};

enum OutputType
{
    OUTPUTTYPE_AUTODETECT = 0,
    OUTPUTTYPE_NOSOUND = 2,
};

enum DelayType
{
    DELAYTYPE_DSPCLOCK_START = 1,
    DELAYTYPE_DSPCLOCK_END = 2,
};

// Record and output capability bits.
enum Caps : uint32_t
{
    CAPS_OUTPUT_FORMAT_PCM8 = 0x8,
    CAPS_OUTPUT_FORMAT_PCM16 = 0x10,
    CAPS_OUTPUT_FORMAT_PCM24 = 0x20,
    CAPS_OUTPUT_FORMAT_PCM32 = 0x40,
    CAPS_OUTPUT_FORMAT_PCMFLOAT = 0x80,
};

enum DSPType
{
    DSP_TYPE_UNKNOWN = 0,
    DSP_TYPE_LOWPASS = 3,
    DSP_TYPE_HIGHPASS = 5,
    DSP_TYPE_ECHO = 6,
    DSP_TYPE_DISTORTION = 8,
    DSP_TYPE_CHORUS = 12,
    DSP_TYPE_SFXREVERB = 17,
};

enum SystemCallbackType
{
    SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

// Where the mixed blocks go.
enum class OutputKind
{
    SDL,         // the SDL2 audio device (its dummy driver in CI)
    Paced,       // nowhere, at the output rate
    SteppedSink, // kept in memory (and written to a float WAV file when named) only when stepped
};

struct OutputSettings
{
    OutputKind kind = OutputKind::SDL;
    std::string sinkPath;       // SteppedSink: the WAV file, or empty
    std::string microphoneFile; // a WAV file that the one record driver reads; empty: SDL capture devices
};
// Called on the kit's own threads just before each ends (the mixer thread);
// what a callback set up for its thread is undone here.
void SetThreadExitHook(void (*hook)());

// Read by each System::init. Defaults from NORVA_AUDIO_OUTPUT ("sdl", "none",
// "sink:FILE") and NORVA_MICROPHONE_WAV.
void SetOutputSettings(const OutputSettings& settings);
OutputSettings GetOutputSettings();

struct Vector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ReverbProperties
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1.0f;
    int Room = -1000;
    int RoomHF = -100;
    int RoomLF = 0;
    float DecayTime = 1.49f;
    float DecayHFRatio = 0.83f;
    float DecayLFRatio = 1.0f;
    int Reflections = -2602;
    float ReflectionsDelay = 0.007f;
    int Reverb = 200;
    float ReverbDelay = 0.011f;
    float ModulationTime = 0.25f;
    float ModulationDepth = 0.0f;
    float HFReference = 5000.0f;
    float LFReference = 250.0f;
    float Diffusion = 100.0f;
    float Density = 100.0f;
    unsigned Flags = 0x33F;
};
// The 27 standard environments, 0 (off) to 26 (psychotic).
const int kReverbPresetCount = 27;
const ReverbProperties& ReverbPreset(int index);

struct ChannelReverbProperties
{
    int Direct = 0;
    int Room = 0;
    unsigned Flags = 0;
    void* ConnectionPoint = nullptr;
};

class System;
class Sound;
class ChannelGroup;
class DSP;
class Reverb;

// A playing voice, named by slot and generation: once the voice ends or is
// stolen every call answers ERR_INVALID_HANDLE.
class Channel
{
public:
    Channel() = default;
    Channel(System* system, uint32_t handle)
        : m_System(system)
        , m_Handle(handle)
    {
    }
    explicit operator bool() const { return m_System != nullptr; }
    bool operator==(const Channel& other) const { return m_System == other.m_System && m_Handle == other.m_Handle; }

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result isPlaying(bool* playing);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result setMute(bool mute);
    Result setPriority(int priority);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result setPosition(uint32_t position, TimeUnit unit);
    Result getPosition(uint32_t* position, TimeUnit unit);
    Result setDelay(DelayType type, uint32_t high, uint32_t low);
    Result getDelay(DelayType type, uint32_t* high, uint32_t* low);
    Result setChannelGroup(ChannelGroup* group);
    Result setUserData(void* data);
    Result getUserData(void** data);
    Result getCurrentSound(Sound** sound);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DConeOrientation(const Vector* orientation);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DPanLevel(float level);
    Result set3DSpread(float degrees);
    Result set3DDopplerLevel(float level);
    Result setReverbProperties(const ChannelReverbProperties* properties);
    // The channel's latest output frames of one channel, oldest first.
    Result getWaveData(float* data, int count, int channel);
    // Magnitudes of the first count bins of a 2 x count point transform.
    Result getSpectrum(float* data, int count, int channel, int window);

private:
    System* m_System = nullptr;
    uint32_t m_Handle = 0;
};

typedef Result (*SoundPCMReadCallback)(Sound* sound, void* data, unsigned byteCount);
typedef Result (*SoundPCMSetPosCallback)(Sound* sound, int subsound, unsigned position, TimeUnit unit);
typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned position, void* userData);

struct CreateSoundExInfo
{
    int cbsize = sizeof(CreateSoundExInfo);
    unsigned length = 0;     // bytes of memory data, of a file range, or of a user sound
    unsigned fileoffset = 0; // start of a file range
    int numchannels = 0;
    int defaultfrequency = 0;
    SoundFormat format = SOUND_FORMAT_NONE;
    unsigned decodebuffersize = 0;
    SoundType suggestedsoundtype = SOUND_TYPE_UNKNOWN;
    SoundPCMReadCallback pcmreadcallback = nullptr;
    SoundPCMSetPosCallback pcmsetposcallback = nullptr;
    FileOpenCallback useropen = nullptr;
    FileCloseCallback userclose = nullptr;
    FileReadCallback userread = nullptr;
    FileSeekCallback userseek = nullptr;
    void* userdata = nullptr;
    int audioqueuepolicy = 0;
};

class Sound
{
public:
    Result release();
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result getMode(uint32_t* mode);
    Result setMode(uint32_t mode);
    Result getLength(uint32_t* length, TimeUnit unit);
    // Byte ranges of the sample data; a range running past the end wraps to the
    // start as the second region. Streams refuse.
    Result lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2);
    Result unlock(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);
    Result setUserData(void* data);
    Result getUserData(void** data);

    struct Data;
    Data* m_Data = nullptr;
    System* m_System = nullptr;
};

struct DSPState
{
    DSP* instance = nullptr;
};
typedef Result (*DSPReadCallback)(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);

struct DSPDescription
{
    char name[32] = {};
    unsigned version = 0;
    int channels = 0;
    DSPReadCallback read = nullptr;
    void* userdata = nullptr;
};

class DSP
{
public:
    Result release();
    Result remove();
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value);
    Result getUserData(void** data);
    Result setUserData(void* data);

    struct Data;
    Data* m_Data = nullptr;
    System* m_System = nullptr;
};

class ChannelGroup
{
public:
    Result release();
    Result addGroup(ChannelGroup* group);
    Result getParentGroup(ChannelGroup** group);
    Result addDSP(DSP* dsp);
    Result getDSPHead(DSP** dsp);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPaused(bool paused);
    Result setMute(bool mute);
    Result getWaveData(float* data, int count, int channel);
    Result getSpectrum(float* data, int count, int channel, int window);

    struct Data;
    Data* m_Data = nullptr;
    System* m_System = nullptr;
};

class Reverb
{
public:
    Result release();
    Result setActive(bool active);
    Result getActive(bool* active);
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties);

    struct Data;
    Data* m_Data = nullptr;
    System* m_System = nullptr;
};

typedef Result (*SystemCallback)(System* system, SystemCallbackType type, void* data1, void* data2);
typedef float (*RolloffCallback)(Channel channel, float distance);
typedef void* (*MemoryAllocCallback)(unsigned size, unsigned type);
typedef void* (*MemoryReallocCallback)(void* block, unsigned size, unsigned type);
typedef void (*MemoryFreeCallback)(void* block, unsigned type);

// The kit's allocations of sample data go through these hooks once set.
Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, unsigned typeMask);
Result Debug_SetLevel(unsigned level);
Result System_Create(System** system);

// iOS-shaped output hints; kept, not used.
struct DriverData
{
    int sessionCategory = 0;
    bool forceSpeakerOutput = false;
    bool forceMixWithOthers = false;
};

class System
{
public:
    Result release();
    Result init(int maxChannels, unsigned flags, const DriverData* driverData);
    Result close();
    Result update();

    Result setOutput(OutputType output);
    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    Result getDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* speakerMode);
    Result setSpeakerMode(int mode);
    Result setDSPBufferSize(unsigned length, int count);
    Result getDSPBufferSize(unsigned* length, int* count);
    Result setSoftwareFormat(int rate, SoundFormat format, int outputChannels, int maxInputChannels, int resampler);
    Result getSoftwareFormat(int* rate, SoundFormat* format, int* outputChannels, int* maxInputChannels, int* resampler,
                             int* bits);
    Result setStreamBufferSize(unsigned size, TimeUnit unit);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                   const Vector* up);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* info, Sound** sound);
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(DSPType type, DSP** dsp);
    Result createReverb(Reverb** reverb);
    Result getDSPClock(uint32_t* high, uint32_t* low);

    Result getRecordNumDrivers(int* count);
    Result getRecordDriverInfo(int driver, char* name, int nameLength, void* guid);
    Result getRecordDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency);
    Result recordStart(int driver, Sound* sound, bool loop);
    Result recordStop(int driver);
    Result isRecording(int driver, bool* recording);
    Result getRecordPosition(int driver, uint32_t* position);

    // Our own: with a stepped sink, mixes this many output frames on the mixer
    // thread and returns when they are done. ERR_UNSUPPORTED for other outputs.
    Result stepOutput(uint32_t frames);
    // The frames a stepped sink has received so far, interleaved.
    Result getSinkFrames(std::vector<float>* frames, int* channels);
    Result clearSinkFrames();
    // How long the mixer took for each of its latest blocks (at most 4096), in seconds.
    Result getBlockTimes(std::vector<double>* seconds);

    struct Data;
    Data* m_Data = nullptr;
};
}
