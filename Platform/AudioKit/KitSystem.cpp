// The kit's system: set-up, sounds, voices, groups, effect units, reverbs, the
// 3D listener, the DSP clock and the mixer thread that feeds the output.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/internal/KitInternal.h"

namespace AudioKit
{
namespace
{
// Owns the system object and the objects made through it, and runs a mixer thread that turns
// voices into output blocks. Each block first advances recording, then walks the group tree from
// the master, mixing voices into their group, effects over the group and the result into the
// parent, and last adds the reverb bus and moves the clock. API calls and mixing share one
// recursive lock; a second lock, wakeLock, guards only the stepping and stopping of the thread.
// Format and output choices must come before init, and close joins the thread before it frees
// anything the thread reads.
std::mutex g_SettingsLock;
bool g_SettingsSet = false;
OutputSettings g_Settings;

// Atomic because the mixer thread loads it as it ends, while another thread may be setting it.
std::atomic<void (*)()> g_ThreadExitHook{nullptr};
MemoryAllocCallback g_Alloc = nullptr;
MemoryFreeCallback g_Free = nullptr;

// A value of "sink" selects stepping without a file, while "sink:out.wav" drops its first five
// characters and leaves the path "out.wav". An unknown value keeps the default kind.
OutputSettings SettingsFromEnvironment()
{
    OutputSettings settings;
    if (const char* output = std::getenv("NORVA_AUDIO_OUTPUT"))
    {
        std::string value = output;
        if (value == "none")
            settings.kind = OutputKind::Paced;
        else if (value.rfind("sink", 0) == 0)
        {
            settings.kind = OutputKind::SteppedSink;
            if (value.size() > 5)
                settings.sinkPath = value.substr(5);
        }
    }
    if (const char* microphone = std::getenv("NORVA_MICROPHONE_WAV"))
        settings.microphoneFile = microphone;
    return settings;
}

// A voice handle packs the slot index in its low 12 bits and the slot's generation in the 20 bits
// above. Handle 0x3005 is slot 5, generation 3.
uint32_t HandleIndex(uint32_t handle) { return handle & 0xFFFu; }
uint32_t HandleGeneration(uint32_t handle) { return handle >> 12; }

float Length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: up (0,1,0) crossed with forward (0,0,1) gives (1,0,0),
// which MixVoice takes as the listener's right.
Vector Cross(const Vector& a, const Vector& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vector Sub(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The Doppler ratio is taken against this, so velocities count as metres per second.
const float kSpeedOfSound = 340.0f;
}

void SetThreadExitHook(void (*hook)()) { g_ThreadExitHook.store(hook); }

void SetOutputSettings(const OutputSettings& settings)
{
    std::lock_guard<std::mutex> hold(g_SettingsLock);
    g_Settings = settings;
    g_SettingsSet = true;
}

// Returns a copy. Until SetOutputSettings has been called, the environment is read again on each
// call; after that it is ignored.
OutputSettings GetOutputSettings()
{
    std::lock_guard<std::mutex> hold(g_SettingsLock);
    return g_SettingsSet ? g_Settings : SettingsFromEnvironment();
}

// Memory comes from callbacks only, so a fixed pool is refused and the callbacks set earlier stay
// in place.
Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback, MemoryFreeCallback free,
                         unsigned)
{
    if (pool != nullptr || poolLength != 0)
        return ERR_UNSUPPORTED;
    g_Alloc = alloc;
    g_Free = free;
    return OK;
}

// This kit has no debug levels.
Result Debug_SetLevel(unsigned) { return ERR_UNSUPPORTED; }

// The new system is not yet initialized: it can take format settings, but most create and play
// calls fail until init. The owner pointer lets the mixer build Channel handles for the rolloff
// callback.
Result System_Create(System** system)
{
    if (system == nullptr)
        return ERR_INVALID_PARAM;
    *system = new System;
    (*system)->m_Data = new System::Data;
    (*system)->m_Data->owner = *system;
    return OK;
}

// Appends interleaved frames to a ring that holds the latest kHistoryFrames. In a ring of 8 frames
// with position 6, writing 4 frames fills slots 6 and 7, then 0 and 1, and leaves position at 2.
void History::Write(const float* block, unsigned count, int blockChannels)
{
    // A new channel count changes the stride of the ring, so the old frames could not be read
    // correctly and are dropped for silence.
    if (channels != blockChannels)
    {
        channels = blockChannels;
        frames.assign(size_t(kHistoryFrames) * size_t(channels), 0.0f);
        position = 0;
    }
    // At most two copies: up to the ring's end, then from its start.
    size_t done = 0;
    const size_t total = std::min<size_t>(count, kHistoryFrames);
    // A block longer than the ring keeps only its tail. The position still moves past the skipped
    // frames, so it ends where a full write would have left it.
    const float* source = block + (size_t(count) - total) * size_t(channels);
    position = (position + size_t(count) - total) % kHistoryFrames;
    while (done < total)
    {
        const size_t run = std::min(total - done, size_t(kHistoryFrames) - position);
        std::memcpy(&frames[position * size_t(channels)], source + done * size_t(channels),
                    sizeof(float) * run * size_t(channels));
        position = (position + run) % kHistoryFrames;
        done += run;
    }
}

// Copies one channel of the newest count frames, oldest first. Position is the next slot to be
// written, so stepping back count slots finds the start; adding kHistoryFrames first keeps the
// unsigned subtraction from going below zero. Slots not yet written read as silence, and a bad
// count or channel leaves data untouched.
bool History::Read(float* data, int count, int channel) const
{
    if (count <= 0 || count > kHistoryFrames || channel < 0 || channel >= channels)
        return false;
    size_t start = (position + kHistoryFrames - size_t(count)) % kHistoryFrames;
    for (int i = 0; i < count; ++i)
        data[i] = frames[((start + size_t(i)) % kHistoryFrames) * size_t(channels) + size_t(channel)];
    return true;
}

// ---------------------------------------------------------------- system

Result System::release()
{
    close();
    delete m_Data;
    delete this;
    return OK;
}

// Prepares the state under the lock, then opens the outputs and starts the thread last, so the
// first block finds the voices, master group and output ready. The settings are copied here, and
// later calls to SetOutputSettings do not affect a running system.
Result System::init(int maxChannels, unsigned, const DriverData*)
{
    Data& d = *m_Data;
    {
        std::lock_guard<std::recursive_mutex> hold(d.lock);
        if (d.initialized)
            return ERR_INITIALIZED;
        // A handle has 12 bits for the slot index, which is why the number of voices is capped at
        // 4095.
        if (maxChannels <= 0 || maxChannels > 4095)
            return ERR_INVALID_PARAM;
        d.settings = GetOutputSettings();
        d.voices.assign(size_t(maxChannels), Voice());
        d.clock = 0;
        ChannelGroup* master = new ChannelGroup;
        master->m_System = this;
        master->m_Data = new ChannelGroup::Data;
        master->m_Data->name = "master";
        master->m_Data->master = true;
        d.master = master;
        d.groups.push_back(master);
        d.reverbBus = ReverbBus();
        d.recordDriversBuilt = false;
        d.sink.clear();
        d.initialized = true;
    }
    if (d.settings.kind == OutputKind::SteppedSink)
        OpenSinkFile(d);
    // A device that fails to open does not fail init. The device id stays zero, the mixer queues
    // nothing, and the clock still advances at the normal pace.
    if (d.settings.kind == OutputKind::SDL && d.outputType != OUTPUTTYPE_NOSOUND)
        OpenSDLOutput(d);
    d.StartMixer();
    return OK;
}

// Tears down in dependency order and makes pointers to sounds, groups, effect units and reverbs
// invalid. Voice handles fail in Find afterwards. A system that is not initialized returns OK, so
// release can call this in either state.
Result System::close()
{
    Data& d = *m_Data;
    if (!d.initialized)
        return OK;
    // Must come before the lock is taken: the join waits for a thread that may itself be waiting
    // for that lock to mix a block. Once joined, the thread can no longer touch the output device
    // or the sink file closed next.
    d.StopMixer();
    CloseSDLOutput(d);
    CloseSinkFile(d);
    std::lock_guard<std::recursive_mutex> hold(d.lock);
    for (auto& driver : d.recordDrivers)
        CloseSDLCapture(*driver);
    d.recordDrivers.clear();
    d.recordDriversBuilt = false;
    // Voices go before sounds and effect units, because FreeVoice writes to the play count and
    // playing flag of what the voice holds.
    for (Voice& voice : d.voices)
        if (voice.used)
            d.FreeVoice(voice);
    for (Sound* sound : d.sounds)
    {
        delete sound->m_Data;
        delete sound;
    }
    d.sounds.clear();
    for (DSP* dsp : d.dsps)
    {
        delete dsp->m_Data;
        delete dsp;
    }
    d.dsps.clear();
    for (ChannelGroup* group : d.groups)
    {
        delete group->m_Data;
        delete group;
    }
    d.groups.clear();
    for (Reverb* reverb : d.reverbs)
    {
        delete reverb->m_Data;
        delete reverb;
    }
    d.reverbs.clear();
    d.master = nullptr;
    d.voices.clear();
    d.initialized = false;
    return OK;
}

// Mixing runs on its own thread, so there is no work to do here beyond reporting whether the
// system is up.
Result System::update()
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    return m_Data->initialized ? OK : ERR_UNINITIALIZED;
}

Result System::setOutput(OutputType output)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (m_Data->initialized)
        return ERR_INITIALIZED;
    m_Data->outputType = output;
    return OK;
}

// Works before init because it asks the settings and not the system. The paced and stepped outputs
// report one driver, so a caller that requires a device can go on.
Result System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    OutputSettings settings = GetOutputSettings();
    *count = settings.kind == OutputKind::SDL ? CountSDLOutputDevices() : 1;
    return OK;
}

Result System::getDriver(int* driver)
{
    if (driver != nullptr)
        *driver = 0;
    return OK;
}

Result System::setDriver(int driver) { return driver == 0 ? OK : ERR_INVALID_PARAM; }

Result System::getDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* speakerMode)
{
    if (driver != 0)
        return ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = CAPS_OUTPUT_FORMAT_PCM16 | CAPS_OUTPUT_FORMAT_PCMFLOAT;
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (speakerMode != nullptr)
        *speakerMode = 2;
    return OK;
}

Result System::setSpeakerMode(int mode)
{
    if (mode < 0 || mode > 9)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (m_Data->initialized)
        return ERR_INITIALIZED;
    m_Data->speakerMode = mode;
    return OK;
}

// The mixer thread reads the block length without the lock, so it may change only while no mixer
// runs. The count is kept for getDSPBufferSize; the length alone sets the size of a mixed block.
Result System::setDSPBufferSize(unsigned length, int count)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (m_Data->initialized)
        return ERR_INITIALIZED;
    if (length < 64 || length > 4096 || count < 2 || count > 16)
        return ERR_INVALID_PARAM;
    m_Data->bufferLength = length;
    m_Data->bufferCount = count;
    return OK;
}

Result System::getDSPBufferSize(unsigned* length, int* count)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (length != nullptr)
        *length = m_Data->bufferLength;
    if (count != nullptr)
        *count = m_Data->bufferCount;
    return OK;
}

// Keeps the rate and the input channel limit. Like the block length, the rate is read by the mixer
// thread outside the lock, hence the refusal after init.
Result System::setSoftwareFormat(int rate, SoundFormat, int outputChannels, int maxInputChannels, int)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (m_Data->initialized)
        return ERR_INITIALIZED;
    if (rate < 8000 || rate > 192000 || outputChannels < 0 || outputChannels > kMaxOutputChannels || maxInputChannels < 1 ||
        maxInputChannels > kMaxInputChannels)
        return ERR_FORMAT;
    m_Data->rate = rate;
    m_Data->maxInputChannels = maxInputChannels;
    return OK;
}

// Reports what the mixer really works with, 32-bit float, whatever sample format was asked for.
Result System::getSoftwareFormat(int* rate, SoundFormat* format, int* outputChannels, int* maxInputChannels, int* resampler,
                                 int* bits)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (rate != nullptr)
        *rate = m_Data->rate;
    if (format != nullptr)
        *format = SOUND_FORMAT_PCMFLOAT;
    if (outputChannels != nullptr)
        *outputChannels = m_Data->outputChannels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = m_Data->maxInputChannels;
    if (resampler != nullptr)
        *resampler = 1;
    if (bits != nullptr)
        *bits = 32;
    return OK;
}

Result System::setStreamBufferSize(unsigned size, TimeUnit) { return size == 0 ? ERR_INVALID_PARAM : OK; }

Result System::setCallback(SystemCallback callback)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    m_Data->callback = callback;
    return OK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    m_Data->rolloff = callback;
    return OK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    m_Data->dopplerScale = dopplerScale;
    m_Data->distanceFactor = distanceFactor;
    m_Data->rolloffScale = rolloffScale;
    return OK;
}

// A null pointer leaves that attribute as it was, so a caller can move the listener without
// restating its orientation. The values take effect from the next mixed block, as mixing holds the
// same lock.
Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                       const Vector* up)
{
    if (listener != 0)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (position != nullptr)
        m_Data->listenerPosition = *position;
    if (velocity != nullptr)
        m_Data->listenerVelocity = *velocity;
    if (forward != nullptr)
        m_Data->listenerForward = *forward;
    if (up != nullptr)
        m_Data->listenerUp = *up;
    return OK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    *group = m_Data->master;
    return OK;
}

// The group belongs to the system and is listed twice: in groups, which close uses to free it, and
// in its parent's children, which MixGroup walks to make it heard.
Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (group == nullptr)
        return ERR_INVALID_PARAM;
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    ChannelGroup* created = new ChannelGroup;
    created->m_System = this;
    created->m_Data = new ChannelGroup::Data;
    created->m_Data->name = name != nullptr ? name : "";
    // A new group feeds the master until it is added elsewhere.
    created->m_Data->parent = m_Data->master;
    m_Data->master->m_Data->children.push_back(created);
    m_Data->groups.push_back(created);
    *group = created;
    return OK;
}

// Builds the sound in a local owner first, so an early return frees it and leaves the output
// pointer null. Caller-defined sounds take their format from info, while files and memory are read
// whole and passed to DecodeSound. The system lock is held throughout, including the caller's
// callbacks, so a slow read also delays mixing.
Result System::createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* info, Sound** sound)
{
    if (sound == nullptr)
        return ERR_INVALID_PARAM;
    *sound = nullptr;
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    auto data = std::make_unique<Sound::Data>();
    data->mode = mode;
    if (info != nullptr)
        data->userData = info->userdata;
    Result result = OK;
    if (mode & OPENUSER)
    {
        if (info == nullptr || info->numchannels < 1 || info->numchannels > kMaxInputChannels || info->defaultfrequency <= 0)
            return ERR_INVALID_PARAM;
        const int bytes = BytesPerSample(info->format);
        if (bytes == 0)
            return ERR_FORMAT;
        data->format = info->format;
        data->bits = bytes * 8;
        data->channels = info->numchannels;
        data->frequency = float(info->defaultfrequency);
        data->type = SOUND_TYPE_RAW;
        // The length is in bytes: 192000 bytes of 16-bit stereo are 192000 / (2 * 2) = 48000
        // frames. A partial frame at the end is cut off.
        data->frames = uint32_t(info->length / uint32_t(bytes * info->numchannels));
        data->pcmRead = info->pcmreadcallback;
        data->pcmSetPos = info->pcmsetposcallback;
        // Only a stream with a reader is pulled during mixing. Any other caller-defined sound gets
        // a full buffer, cleared to zero, for the reader or a recording to fill.
        data->userStream = (mode & CREATESTREAM) != 0 && data->pcmRead != nullptr;
        if (!data->userStream)
            data->samples.assign(size_t(data->frames) * size_t(bytes) * size_t(data->channels), 0);
    }
    else
    {
        std::vector<uint8_t> bytes;
        if (info != nullptr && info->useropen != nullptr && info->userread != nullptr)
        {
            // A file through the caller's callbacks: whatever they have so far.
            unsigned fileSize = 0;
            void* handle = nullptr;
            void* handleData = nullptr;
            result = info->useropen(nameOrData, 0, &fileSize, &handle, &handleData);
            if (result != OK)
                return result;
            uint8_t chunk[16384];
            for (;;)
            {
                unsigned got = 0;
                Result read = info->userread(handle, chunk, sizeof(chunk), &got, handleData);
                // The bytes are kept before the status is checked, because a reader may deliver
                // its last bytes together with an end-of-file result.
                bytes.insert(bytes.end(), chunk, chunk + got);
                if (read != OK || got == 0)
                    break;
            }
            if (info->userclose != nullptr)
                info->userclose(handle, handleData);
        }
        else if (mode & (OPENMEMORY | OPENMEMORY_POINT))
        {
            if (nameOrData == nullptr || info == nullptr || info->length == 0)
                return ERR_INVALID_PARAM;
            bytes.assign(reinterpret_cast<const uint8_t*>(nameOrData),
                         reinterpret_cast<const uint8_t*>(nameOrData) + info->length);
        }
        else
        {
            if (nameOrData == nullptr)
                return ERR_INVALID_PARAM;
            FILE* file = std::fopen(nameOrData, "rb");
            if (file == nullptr)
                return ERR_FILE_NOTFOUND;
            const unsigned offset = info != nullptr ? info->fileoffset : 0;
            if (std::fseek(file, long(offset), SEEK_SET) != 0)
            {
                std::fclose(file);
                return ERR_FILE_COULDNOTSEEK;
            }
            // With no length given, the largest size_t stands for "to the end of the file", and
            // the read that returns zero ends the loop.
            size_t want = info != nullptr && info->length != 0 ? info->length : size_t(-1);
            uint8_t chunk[16384];
            while (want > 0)
            {
                size_t got = std::fread(chunk, 1, std::min(want, sizeof(chunk)), file);
                if (got == 0)
                    break;
                bytes.insert(bytes.end(), chunk, chunk + got);
                want -= got;
            }
            std::fclose(file);
        }
        if (bytes.empty())
            return ERR_FILE_BAD;
        result = DecodeSound(bytes.data(), bytes.size(), mode, info, *data);
        if (result != OK)
            return result;
    }
    Sound* created = new Sound;
    created->m_System = this;
    created->m_Data = data.release();
    m_Data->sounds.push_back(created);
    *sound = created;
    // A sample made by the caller's reader is filled now, on this thread.
    Sound::Data& sd = *created->m_Data;
    // The sound is registered before its reader runs, since the callback receives the Sound
    // pointer. It is asked for at most 16384 bytes at a time: 40000 bytes arrive as 16384, 16384
    // and 7232.
    if ((mode & OPENUSER) && sd.pcmRead != nullptr && !sd.userStream)
    {
        const size_t total = sd.samples.size();
        size_t done = 0;
        while (done < total)
        {
            const unsigned chunk = unsigned(std::min<size_t>(total - done, 16384));
            sd.pcmRead(created, sd.samples.data() + done, chunk);
            done += chunk;
        }
    }
    return OK;
}

// Turns a handle into its voice, or null when the voice has ended. The generation check is what
// keeps an old handle from controlling a new sound that now uses the same slot. The result is
// valid only while the lock is held, as the mixer may free the voice after that.
Voice* System::Data::Find(uint32_t handle)
{
    const uint32_t index = HandleIndex(handle);
    if (!initialized || index >= voices.size())
        return nullptr;
    Voice& voice = voices[index];
    if (!voice.used || voice.generation != HandleGeneration(handle))
        return nullptr;
    return &voice;
}

// Releases the voice's hold on its sound or effect unit, then resets the slot. The order matters,
// because the reset clears those pointers.
void System::Data::FreeVoice(Voice& voice)
{
    if (voice.sound != nullptr)
        voice.sound->m_Data->playCount--;
    if (voice.dsp != nullptr)
        voice.dsp->m_Data->playing = false;
    // The next generation makes outstanding handles stale. It stays within 20 bits and skips zero,
    // so 0xFFFFF is followed by 1.
    const uint32_t generation = voice.generation + 1;
    voice = Voice();
    voice.generation = generation & 0xFFFFFu;
    if (voice.generation == 0)
        voice.generation = 1;
}

namespace
{
// Takes the first free slot and attaches it to the master group. The caller must hold the lock and
// fill in the source before letting go, or the mixer would see a used voice with nothing to play.
// With no free slot the call fails; no playing voice is stolen.
Result AllocateVoice(System* system, Channel* channel, Voice** out)
{
    System::Data& d = *system->m_Data;
    for (size_t i = 0; i < d.voices.size(); ++i)
    {
        if (d.voices[i].used)
            continue;
        Voice& voice = d.voices[i];
        voice.used = true;
        voice.group = d.master;
        *out = &voice;
        *channel = Channel(system, (voice.generation << 12) | uint32_t(i));
        return OK;
    }
    return ERR_CHANNEL_ALLOC;
}
}

// Copies frequency and mode from the sound, so later changes to this voice leave the sound as it
// was. An unpaused voice is heard from the next block on.
Result System::playSound(int, Sound* sound, bool paused, Channel* channel)
{
    if (sound == nullptr || channel == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    Voice* voice = nullptr;
    Result result = AllocateVoice(this, channel, &voice);
    if (result != OK)
        return result;
    Sound::Data& sd = *sound->m_Data;
    voice->sound = sound;
    voice->paused = paused;
    voice->frequency = sd.frequency;
    voice->mode = sd.mode & (LOOP_OFF | LOOP_NORMAL | MODE_2D | MODE_3D | CUSTOMROLLOFF_3D);
    // A sound that names neither loop mode plays once.
    if ((voice->mode & (LOOP_OFF | LOOP_NORMAL)) == 0)
        voice->mode |= LOOP_OFF;
    sd.playCount++;
    // The pull buffer belongs to the sound and not to the voice, so samples left from an earlier
    // play must be dropped before a new one.
    if (sd.userStream)
    {
        sd.pullBuffer.clear();
        sd.pullStart = 0;
    }
    return OK;
}

// Plays an effect unit as a source. It runs at the output rate, in 2D and without looping, and
// having no end of its own it plays until its end clock or until it is freed.
Result System::playDSP(int, DSP* dsp, bool paused, Channel* channel)
{
    if (dsp == nullptr || channel == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    Voice* voice = nullptr;
    Result result = AllocateVoice(this, channel, &voice);
    if (result != OK)
        return result;
    voice->dsp = dsp;
    voice->paused = paused;
    voice->frequency = float(m_Data->rate);
    voice->mode = LOOP_OFF | MODE_2D;
    dsp->m_Data->playing = true;
    return OK;
}

// The description is copied, so the caller's struct need not outlive the call. The unit is not
// heard until it is added to a group or played.
Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    DSP* created = new DSP;
    created->m_System = this;
    created->m_Data = new DSP::Data;
    created->m_Data->description = *description;
    created->m_Data->userData = description->userdata;
    created->m_Data->state.instance = created;
    m_Data->dsps.push_back(created);
    *dsp = created;
    return OK;
}

// The type is checked before anything is allocated, so an unsupported one leaves nothing to undo.
// The defaults are set before the unit is listed.
Result System::createDSPByType(DSPType type, DSP** dsp)
{
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    switch (type)
    {
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS:
    case DSP_TYPE_ECHO:
    case DSP_TYPE_DISTORTION:
    case DSP_TYPE_CHORUS:
    case DSP_TYPE_SFXREVERB:
        break;
    default:
        return ERR_UNSUPPORTED;
    }
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    DSP* created = new DSP;
    created->m_System = this;
    created->m_Data = new DSP::Data;
    created->m_Data->type = type;
    created->m_Data->state.instance = created;
    SetBuiltinDefaults(*created->m_Data);
    m_Data->dsps.push_back(created);
    *dsp = created;
    return OK;
}

Result System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    Reverb* created = new Reverb;
    created->m_System = this;
    created->m_Data = new Reverb::Data;
    m_Data->reverbs.push_back(created);
    *reverb = created;
    return OK;
}

// Needs no lock: the 64-bit clock is loaded once, so both halves belong to the same moment. The
// clock counts output frames and moves one whole block at a time.
Result System::getDSPClock(uint32_t* high, uint32_t* low)
{
    const uint64_t clock = m_Data->clock.load();
    if (high != nullptr)
        *high = uint32_t(clock >> 32);
    if (low != nullptr)
        *low = uint32_t(clock);
    return OK;
}

// Adds frames to the request and blocks until the mixer has produced them all or is stopping. On
// return the frames are in the sink and the clock has advanced, so a test can check them at once.
// It must not be called from a mixer callback, which would wait for its own thread.
Result System::stepOutput(uint32_t frames)
{
    Data& d = *m_Data;
    if (!d.initialized || d.settings.kind != OutputKind::SteppedSink)
        return ERR_UNSUPPORTED;
    std::unique_lock<std::mutex> hold(d.wakeLock);
    d.stepRequest += frames;
    d.wake.notify_all();
    // The wait gives up wakeLock while it sleeps, which the mixer needs to take the request and to
    // report it done.
    d.done.wait(hold, [&] { return d.stepRequest == 0 || d.stopMixer; });
    return OK;
}

// Copies the interleaved samples gathered since init or the last clearSinkFrames. Only the stepped
// output fills this buffer, and it grows until it is cleared.
Result System::getSinkFrames(std::vector<float>* frames, int* channels)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (frames != nullptr)
        *frames = m_Data->sink;
    if (channels != nullptr)
        *channels = m_Data->outputChannels;
    return OK;
}

// Gives the time spent mixing each recent block, without the time spent queueing or writing it.
// Once the list has wrapped, the entries are no longer in time order.
Result System::getBlockTimes(std::vector<double>* seconds)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (seconds != nullptr)
        *seconds = m_Data->blockTimes;
    return OK;
}

Result System::clearSinkFrames()
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    m_Data->sink.clear();
    return OK;
}

// ---------------------------------------------------------------- mixer thread

void System::Data::StartMixer()
{
    stopMixer = false;
    stepRequest = 0;
    mixer = std::thread([this] {
        std::vector<float> block;
        // A block of 1024 frames at 48000 Hz lasts about 21.3 ms.
        const auto period = std::chrono::duration<double>(double(bufferLength) / double(rate));
        auto next = std::chrono::steady_clock::now();
        for (;;)
        {
            unsigned frames = bufferLength;
            {
                std::unique_lock<std::mutex> hold(wakeLock);
                if (settings.kind == OutputKind::SteppedSink)
                {
                    wake.wait(hold, [&] { return stopMixer || stepRequest > 0; });
                    if (stopMixer)
                        break;
                    // A large request is served in blocks: with a block length of 512, a step of
                    // 1000 mixes 512 frames and then 488.
                    frames = unsigned(std::min<uint64_t>(stepRequest, bufferLength));
                }
                else
                {
                    // The wait returns true only when the thread is to stop; running into the
                    // deadline is the normal way on.
                    if (wake.wait_until(hold, next, [&] { return stopMixer; }))
                        break;
                    // The deadline moves by a fixed period and is not taken from the present time,
                    // so small delays do not add up. A thread less than a second late finds its
                    // next deadlines already past and catches up without waiting.
                    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                    // A late wake (a stall, a debugger) does not make up the blocks it missed.
                    if (next < std::chrono::steady_clock::now() - std::chrono::seconds(1))
                        next = std::chrono::steady_clock::now();
                }
            }
            block.assign(size_t(frames) * size_t(outputChannels), 0.0f);
            {
                // wakeLock has been let go by now, so the thread does not hold both locks at once.
                // Keep it so: a wait on one while holding the other could block API callers.
                std::lock_guard<std::recursive_mutex> hold(lock);
                const auto started = std::chrono::steady_clock::now();
                MixBlock(block.data(), frames);
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                // Fills up to 4096 entries and then overwrites the oldest. The next index has
                // wrapped to 0 exactly when the list becomes full.
                if (blockTimes.size() < 4096)
                    blockTimes.push_back(took);
                else
                    blockTimes[blockTimesNext] = took;
                blockTimesNext = (blockTimesNext + 1) % 4096;
                if (settings.kind == OutputKind::SteppedSink)
                    sink.insert(sink.end(), block.begin(), block.end());
            }
            // Queueing and file writing happen outside the system lock, so slow output does not
            // hold up API calls.
            if (sdlDevice != 0)
                QueueSDLOutput(*this, block.data(), frames);
            if (settings.kind == OutputKind::SteppedSink)
            {
                WriteSinkFile(*this, block.data(), frames);
                std::lock_guard<std::mutex> hold(wakeLock);
                // Lowered only after the sink and file have their samples, because reaching zero
                // is what lets stepOutput return.
                stepRequest -= frames;
                if (stepRequest == 0)
                    done.notify_all();
            }
        }
        // Runs on the mixer thread itself, after its last block and before the join in StopMixer
        // returns.
        if (void (*hook)() = g_ThreadExitHook.load())
            hook();
    });
}

// Does nothing if no thread runs. Both conditions are signalled, one for a mixer waiting for work
// and one for a stepOutput call waiting for frames. The flag is set under wakeLock so that it
// cannot slip in between a waiter's check and its sleep.
void System::Data::StopMixer()
{
    if (!mixer.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        stopMixer = true;
        wake.notify_all();
        done.notify_all();
    }
    mixer.join();
}

// ---------------------------------------------------------------- mixing

void System::Data::MixBlock(float* out, unsigned frames)
{
    const size_t samples = size_t(frames) * size_t(outputChannels);
    // Recording comes first and uses the clock at the start of the block, so a reader in this
    // block can already hear the frames just recorded.
    RecordBlock(frames);
    // The 3D reverbs: the strongest reverb around the listener takes the send bus.
    const Reverb* strongest = nullptr;
    float strongestWeight = 0.0f;
    for (const Reverb* reverb : reverbs)
    {
        const Reverb::Data& r = *reverb->m_Data;
        if (!r.active)
            continue;
        const float distance = Length(Sub(listenerPosition, r.position));
        // Full weight inside the minimum distance, falling in a straight line to zero at the
        // maximum. With limits 10 and 30, a listener 15 away gets 1 - 5 / 20 = 0.75.
        float weight = 0.0f;
        if (distance <= r.minDistance)
            weight = 1.0f;
        else if (distance < r.maxDistance && r.maxDistance > r.minDistance)
            weight = 1.0f - (distance - r.minDistance) / (r.maxDistance - r.minDistance);
        // Only a larger weight replaces the choice, so of two equal reverbs the first created
        // wins, and a weight of zero selects none.
        if (weight > strongestWeight)
        {
            strongest = reverb;
            strongestWeight = weight;
        }
    }
    // A room level at the floor is silence, so the bus is skipped. The next strongest reverb does
    // not take its place.
    if (strongest != nullptr && strongest->m_Data->properties.Room <= -10000)
        strongest = nullptr;
    blockReverb = strongest;
    blockReverbWeight = strongestWeight;
    // The send buffer is cleared only when a reverb is active. MixVoice must therefore test
    // blockReverb before writing to it.
    if (strongest != nullptr)
        scratchSend.assign(samples, 0.0f);
    if (master != nullptr)
        MixGroup(master, out, frames, 0);
    if (strongest != nullptr)
    {
        scratchReverb.assign(samples, 0.0f);
        ProcessReverbBus(reverbBus, strongest->m_Data->properties, scratchSend.data(), scratchReverb.data(), frames,
                         outputChannels, rate);
        for (size_t i = 0; i < samples; ++i)
            out[i] += strongestWeight * scratchReverb[i];
    }
    // Moves after all voices are mixed, because MixVoice compares start and end clocks with the
    // clock at the block's beginning.
    clock += frames;
}

// Mixes a group's own voices and its children into one buffer, runs the effects over it, applies
// the volume and adds the result to the parent's buffer. Child volume is therefore applied before
// the parent's effects. Each depth has its own buffer, which siblings reuse in turn as each is
// finished before the next starts.
void System::Data::MixGroup(ChannelGroup* group, float* out, unsigned frames, int depth)
{
    ChannelGroup::Data& g = *group->m_Data;
    const size_t samples = size_t(frames) * size_t(outputChannels);
    // A child's call may grow the list of buffers: each use indexes it afresh
    // (a moved vector keeps its storage, so data pointers stay good).
    if (groupBuffers.size() <= size_t(depth))
        groupBuffers.resize(size_t(depth) + 1);
    groupBuffers[size_t(depth)].assign(samples, 0.0f);
    for (size_t i = 0; i < voices.size(); ++i)
    {
        Voice& voice = voices[i];
        if (voice.used && voice.group == group)
            MixVoice(voice, uint32_t(i), groupBuffers[size_t(depth)].data(), scratchSend.data(), frames);
    }
    for (ChannelGroup* child : g.children)
        MixGroup(child, groupBuffers[size_t(depth)].data(), frames, depth + 1);
    // The reference is taken only now, as the recursion above may resize the outer list and leave
    // an earlier reference dangling.
    std::vector<float>& mixed = groupBuffers[size_t(depth)];
    for (DSP* dsp : g.dsps)
    {
        DSP::Data& unit = *dsp->m_Data;
        if (unit.bypass || !unit.active)
            continue;
        // Each unit reads a copy and writes back into the mix, so units run in list order, each
        // hearing the one before. Bypassed and inactive units are skipped without breaking the
        // chain.
        scratchGroup.assign(mixed.begin(), mixed.end());
        // The caller's callback runs on the mixer thread with the system lock held. It may call
        // back into the system, as the lock is recursive, but waiting for another thread that
        // needs the lock would deadlock.
        if (unit.description.read != nullptr)
            unit.description.read(&unit.state, scratchGroup.data(), mixed.data(), frames, outputChannels, outputChannels);
        else
            ProcessBuiltinDSP(unit, scratchGroup.data(), mixed.data(), frames, outputChannels, rate);
    }
    // A muted group is still mixed in full, so its voices and effects keep their place in time.
    const float gain = g.mute ? 0.0f : g.volume;
    ScaleSamples(mixed.data(), samples, gain);
    g.history.Write(mixed.data(), frames, outputChannels);
    AddSamples(out, mixed.data(), samples);
}

// Renders one voice into scratchVoice, then adds that to the group and, if a reverb is active, to
// the send bus. The steps are: find the frames to play, work out gain, pan and pitch, fetch the
// samples, clear the rest. The voice may be freed at the end, so nothing may use it after the last
// line.
void System::Data::MixVoice(Voice& voice, uint32_t index, float* out, float* send, unsigned frames)
{
    const int outCh = outputChannels;
    // Only the frames the voice does not write are cleared (below).
    scratchVoice.resize(size_t(frames) * size_t(outCh));
    // A paused voice keeps its position and is not freed, even past its end clock. A watched
    // history still receives silence, so its meter falls.
    if (voice.paused)
    {
        std::fill(scratchVoice.begin(), scratchVoice.end(), 0.0f);
        if (voice.historyWatched)
            voice.history.Write(scratchVoice.data(), frames, outCh);
        return;
    }
    const uint64_t blockStart = clock;
    // Frames of this block the voice plays: after its start clock, before its end clock.
    unsigned first = 0;
    unsigned last = frames;
    // With a block start of 1000, 512 frames, a start clock of 1100 and an end clock of 1300,
    // frames 100 to 299 are played. A start beyond the block gives first = 512, so the voice waits
    // in silence.
    if (voice.startClock > blockStart)
        first = unsigned(std::min<uint64_t>(voice.startClock - blockStart, frames));
    if (voice.endClock != 0 && voice.endClock < blockStart + frames)
        last = voice.endClock > blockStart ? unsigned(voice.endClock - blockStart) : 0;
    // An end before the start gives an empty range instead of a negative one.
    if (last < first)
        last = first;

    // Gains: 2D pan, then the 3D distance, pan and doppler.
    float gain = voice.mute ? 0.0f : voice.volume;
    float pan = voice.pan;
    float pitch = 1.0f;
    if ((voice.mode & MODE_3D) && voice.dsp == nullptr)
    {
        const Vector toSource = Sub(voice.position3D, listenerPosition);
        const float distance = Length(toSource) / (distanceFactor > 0.0f ? distanceFactor : 1.0f);
        float attenuation;
        if ((voice.mode & CUSTOMROLLOFF_3D) && rolloff != nullptr)
            attenuation = rolloff(Channel(owner, (voice.generation << 12) | index), distance);
        else
        {
            // Inverse distance beyond the minimum, which stops growing quieter at the maximum.
            // With a minimum of 1, distance 5 and scale 1 the gain is 1 / 5 = 0.2; scale 0.5 gives
            // 1 / 3.
            const float d = std::clamp(distance, voice.minDistance, voice.maxDistance);
            const float scaled = voice.minDistance + (d - voice.minDistance) * rolloffScale;
            attenuation = scaled > 0.0f ? voice.minDistance / scaled : 1.0f;
        }
        attenuation = std::clamp(attenuation, 0.0f, 1.0f);
        // The pan level blends between 2D and 3D: at 0 distance has no effect, at 1 it has all of
        // it. At 0.5 an attenuation of 0.2 becomes 1 + 0.5 * (0.2 - 1) = 0.6.
        gain *= 1.0f + voice.panLevel * (attenuation - 1.0f);
        float pan3D = 0.0f;
        const float length = Length(toSource);
        // A source at the listener's own position has no direction, so it stays centred and
        // undoppled, and the division by zero is avoided.
        if (length > 1e-6f)
        {
            Vector right = Cross(listenerUp, listenerForward);
            const float rightLength = Length(right);
            // The sine of the angle off the listener's forward line, in effect. A source at
            // (3,0,4) with right along x gives 3 / 5 = 0.6. Parallel up and forward vectors yield
            // no right and leave the pan at 0.
            if (rightLength > 1e-6f)
                pan3D = Dot(toSource, right) / (length * rightLength);
        }
        pan = voice.panLevel * pan3D + (1.0f - voice.panLevel) * voice.pan;
        if (length > 1e-6f && dopplerScale > 0.0f && voice.dopplerLevel > 0.0f)
        {
            const Vector direction{toSource.x / length, toSource.y / length, toSource.z / length};
            const float scale = dopplerScale * voice.dopplerLevel;
            // Both speeds are positive when the two approach each other. A source closing at 34
            // towards a still listener gives 340 / (340 - 34), a pitch of about 1.11.
            const float listenerToward = Dot(listenerVelocity, direction) * scale;
            const float sourceToward = -Dot(voice.velocity3D, direction) * scale;
            const float denominator = kSpeedOfSound - sourceToward;
            // A source near or above the speed of sound would make the ratio explode or turn
            // negative, so the pitch then stays at 1.
            if (denominator > 1.0f)
                pitch = std::clamp((kSpeedOfSound + listenerToward) / denominator, 0.0f, 4.0f);
        }
    }
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Equal-power gains for mono: their squares add up to 1, so loudness holds as a sound moves.
    // The centre gives 0.707 on each side, and a pan of 0.6 gives about 0.447 and 0.894.
    const float left = std::sqrt(0.5f * (1.0f - pan));
    const float right = std::sqrt(0.5f * (1.0f + pan));

    bool ended = false;
    unsigned written = first; // frames [first, written) hold the voice's output
    if (voice.dsp != nullptr)
    {
        written = last;
        // An effect unit played as the voice's sound: it writes into silence.
        DSP::Data& unit = *voice.dsp->m_Data;
        // The unit is run for the full block and only the frames in the voice's range are copied,
        // so the unit's own state advances by whole blocks. A bypassed unit gives silence.
        std::vector<float> input(size_t(frames) * size_t(outCh), 0.0f);
        std::vector<float> generated(size_t(frames) * size_t(outCh), 0.0f);
        if (!unit.bypass && unit.description.read != nullptr)
            unit.description.read(&unit.state, input.data(), generated.data(), frames, outCh, outCh);
        for (unsigned i = first; i < last; ++i)
            for (int c = 0; c < outCh; ++c)
                scratchVoice[size_t(i) * size_t(outCh) + size_t(c)] = generated[size_t(i) * size_t(outCh) + size_t(c)] * gain;
    }
    else if (voice.sound != nullptr)
    {
        Sound::Data& sd = *voice.sound->m_Data;
        // Source frames per output frame: a 22050 Hz sound at a 44100 Hz output moves by 0.5, and
        // the pitch multiplies that.
        const double step = double(voice.frequency) * double(pitch) / double(rate);
        const int channels = sd.channels;
        float frame[kMaxInputChannels];
        float nextFrame[kMaxInputChannels];
        const bool loop = (voice.mode & LOOP_NORMAL) != 0;
        unsigned begin = first;
        // Whole frames at the output rate: runs up to the sound's end are
        // converted and panned a block at a time.
        if (!sd.userStream && step == 1.0 && (channels == 1 || channels == 2) && outCh == 2)
        {
            // Stereo uses balance and not equal power: the side away from the pan is lowered and
            // the other kept at 1. A pan of 0.25 gives 0.75 left and 1 right.
            const float balanceLeft = pan > 0.0f ? 1.0f - pan : 1.0f;
            const float balanceRight = pan < 0.0f ? 1.0f + pan : 1.0f;
            while (begin < last && !ended && sd.frames != 0)
            {
                const uint32_t at = uint32_t(voice.position);
                if (double(at) != voice.position)
                    break; // between two frames: the frame-by-frame loop interpolates
                // A run ends at the block's range or at the sound's end. A looping sound of 1000
                // frames at position 900, with 512 to fill, takes 100 frames, wraps to 0 and then
                // takes 412.
                const unsigned run = unsigned(std::min<uint64_t>(last - begin, uint64_t(sd.frames) - at));
                const float* source;
                // Float samples are used where they lie, while other formats are first converted
                // into a scratch buffer.
                if (sd.format == SOUND_FORMAT_PCMFLOAT)
                    source = reinterpret_cast<const float*>(sd.samples.data()) + size_t(at) * size_t(channels);
                else
                {
                    scratchConvert.resize(size_t(run) * size_t(channels));
                    ConvertSoundFrames(sd, at, run, scratchConvert.data());
                    source = scratchConvert.data();
                }
                float* dest = &scratchVoice[size_t(begin) * 2];
                if (channels == 1)
                    PanMonoFrames(source, run, gain, left, right, dest);
                else
                    PanStereoFrames(source, run, gain, balanceLeft, balanceRight, dest);
                begin += run;
                voice.position += double(run);
                if (voice.position >= double(sd.frames))
                {
                    if (loop)
                        voice.position = std::fmod(voice.position, double(sd.frames));
                    else
                        ended = true;
                }
            }
        }
        // The slower loop goes on from where the runs stopped. It does nothing if they filled the
        // range or the sound ended.
        written = begin;
        for (unsigned i = begin; i < last && !ended; ++i)
        {
            if (sd.userStream)
            {
                // Pull from the reader as the voice needs frames.
                const size_t need = size_t(channels) * 2;
                if (sd.pullBuffer.size() - sd.pullStart < need)
                {
                    sd.pullBuffer.erase(sd.pullBuffer.begin(), sd.pullBuffer.begin() + long(sd.pullStart));
                    sd.pullStart = 0;
                    const size_t old = sd.pullBuffer.size();
                    const unsigned chunkFrames = bufferLength;
                    sd.pullBuffer.resize(old + size_t(chunkFrames) * size_t(channels), 0.0f);
                    if (voice.pcmPositionPending && sd.pcmSetPos != nullptr)
                        sd.pcmSetPos(voice.sound, 0, uint32_t(voice.position), TIMEUNIT_PCM);
                    voice.pcmPositionPending = false;
                    sd.pcmRead(voice.sound, sd.pullBuffer.data() + old, chunkFrames * unsigned(channels) * 4u);
                }
                const size_t base = sd.pullStart;
                std::memcpy(frame, &sd.pullBuffer[base], sizeof(float) * size_t(channels));
                voice.position += step;
                while (voice.position >= 1.0)
                {
                    voice.position -= 1.0;
                    sd.pullStart += size_t(channels);
                }
            }
            else
            {
                // An empty sound ends at once, and this must be tested before any frame is read or
                // taken modulo the length.
                if (sd.frames == 0)
                {
                    ended = true;
                    break;
                }
                const uint32_t at = uint32_t(voice.position);
                const float fraction = float(voice.position - double(at));
                ReadSoundFrame(sd, at, frame);
                // Linear interpolation: at position 10.25, with frames 10 and 11 holding 0.2 and
                // 0.6, the result is 0.2 + 0.4 * 0.25 = 0.3.
                if (fraction != 0.0f)
                {
                    // After the last frame a loop blends into the first, so the seam does not
                    // click, while a single play holds the last frame.
                    uint32_t following = at + 1;
                    if (following >= sd.frames)
                        following = loop ? 0 : at;
                    ReadSoundFrame(sd, following, nextFrame);
                    for (int c = 0; c < channels; ++c)
                        frame[c] += (nextFrame[c] - frame[c]) * fraction;
                }
                voice.position += step;
                if (voice.position >= double(sd.frames))
                {
                    // The remainder keeps the fraction, so the loop stays in time, and it also
                    // covers a step longer than the sound: position 349.5 in 100 frames becomes
                    // 49.5.
                    if (loop)
                        voice.position = std::fmod(voice.position, double(sd.frames));
                    else
                        ended = true;
                }
            }
            float* dest = &scratchVoice[size_t(i) * size_t(outCh)];
            // A mono frame is spread by the equal-power gains; otherwise the first two channels go
            // to left and right, and further ones are not mixed.
            if (channels == 1)
            {
                dest[0] = frame[0] * gain * left;
                dest[1] = frame[0] * gain * right;
            }
            else
            {
                const float balanceLeft = pan > 0.0f ? 1.0f - pan : 1.0f;
                const float balanceRight = pan < 0.0f ? 1.0f + pan : 1.0f;
                dest[0] = frame[0] * gain * balanceLeft;
                dest[1] = frame[1] * gain * balanceRight;
            }
            written = i + 1;
        }
    }
    // scratchVoice still holds the previous voice's samples, so what this voice did not write must
    // be cleared. If it wrote frames 100 to 299 of 512, then 0 to 99 and 300 to 511 are zeroed.
    std::fill(scratchVoice.begin(), scratchVoice.begin() + long(first) * outCh, 0.0f);
    std::fill(scratchVoice.begin() + long(std::max(written, first)) * outCh, scratchVoice.end(), 0.0f);
    const size_t samples = size_t(frames) * size_t(outCh);
    AddSamples(out, scratchVoice.data(), samples);
    // The send bus is heard only through a 3D reverb.
    if (blockReverb != nullptr && voice.reverbRoom > -10000)
        AddScaledSamples(send, scratchVoice.data(), samples, std::pow(10.0f, float(voice.reverbRoom) / 2000.0f));
    if (voice.historyWatched)
        voice.history.Write(scratchVoice.data(), frames, outCh);
    // Freed in the block where the sound or the end clock runs out, after its last frames have
    // been added. The slot can be reused as soon as the lock is released.
    if (ended || (voice.endClock != 0 && voice.endClock <= blockStart + frames))
        FreeVoice(voice);
}

// Writes as many frames into each recording sound as the clock calls for, taken from the
// microphone file or the captured samples. Missing input becomes silence, so the recording stays
// in step with the output even when the device is late.
void System::Data::RecordBlock(unsigned frames)
{
    for (auto& holder : recordDrivers)
    {
        RecordDriver& driver = *holder;
        if (!driver.recording || driver.sound == nullptr)
            continue;
        Sound::Data& sd = *driver.sound->m_Data;
        if (sd.frames == 0)
            continue;
        // The recording clock follows the output clock at the sound's rate.
        const uint64_t elapsed = clock + frames - driver.startClock;
        // Computed from the total since the start, so rounding does not build up. For 44100 Hz
        // recorded against a 48000 Hz output, blocks of 512 give targets of 470 and then 940
        // frames.
        const uint64_t target = elapsed * uint64_t(sd.frequency) / uint64_t(rate);
        std::vector<float> captured;
        if (!driver.fromFile)
        {
            // The swap keeps captureLock only for a moment, so SDL's thread is not held up by the
            // conversion below.
            std::lock_guard<std::mutex> hold(driver.captureLock);
            captured.swap(driver.captured);
        }
        size_t capturedAt = 0;
        const int bytes = BytesPerSample(sd.format);
        while (driver.framesWritten < target)
        {
            int32_t sample = 0;
            if (driver.fromFile)
            {
                // Picks the file frame at the same moment in time, without interpolation: with a
                // 48000 Hz file and a 16000 Hz sound, frame 100 takes file frame 300. Past the
                // file's end the recording is silent.
                const uint64_t source =
                    driver.fileRate > 0 ? driver.framesWritten * uint64_t(driver.fileRate) / uint64_t(sd.frequency) : 0;
                if (source < driver.fileSamples.size())
                    sample = driver.fileSamples[size_t(source)];
            }
            else if (capturedAt < captured.size())
                sample = int32_t(std::clamp(captured[capturedAt++], -1.0f, 1.0f) * 32767.0f);
            uint8_t* dest = sd.samples.data() + size_t(driver.position) * size_t(bytes) * size_t(sd.channels);
            switch (sd.format)
            {
            case SOUND_FORMAT_PCM8:
                // Keeps the upper eight bits: a sample of 16383 becomes 63. As with the other
                // formats, only the first channel of the frame is written.
                dest[0] = uint8_t(int8_t(sample >> 8));
                break;
            case SOUND_FORMAT_PCM16:
            {
                const int16_t value = int16_t(sample);
                std::memcpy(dest, &value, 2);
                break;
            }
            case SOUND_FORMAT_PCMFLOAT:
            {
                const float value = float(sample) / 32768.0f;
                std::memcpy(dest, &value, 4);
                break;
            }
            default:
                break;
            }
            // framesWritten counts up without wrapping, for comparison with the clock, while
            // position wraps within the sound's buffer.
            driver.framesWritten++;
            driver.position++;
            if (driver.position >= sd.frames)
            {
                driver.position = 0;
                // Without looping the recording stops once the buffer is full, with the position
                // back at 0.
                if (!driver.loop)
                {
                    driver.recording = false;
                    break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- recording

void System::Data::BuildRecordDrivers()
{
    if (recordDriversBuilt)
        return;
    recordDriversBuilt = true;
    recordDrivers.clear();
    if (!settings.microphoneFile.empty())
    {
        auto driver = std::make_unique<RecordDriver>();
        driver->name = "File Microphone";
        driver->fromFile = true;
        recordDrivers.push_back(std::move(driver));
        return;
    }
    std::vector<std::string> names;
    ListSDLCaptureDevices(names);
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto driver = std::make_unique<RecordDriver>();
        driver->name = names[i];
        driver->sdlIndex = int(i);
        recordDrivers.push_back(std::move(driver));
    }
}

Result System::getRecordNumDrivers(int* count)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (count == nullptr)
        return ERR_INVALID_PARAM;
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    m_Data->BuildRecordDrivers();
    *count = int(m_Data->recordDrivers.size());
    return OK;
}

// The name is cut to fit the buffer. strncpy writes no terminator when the name is too long, so
// one is set at the end.
Result System::getRecordDriverInfo(int driver, char* name, int nameLength, void*)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    m_Data->BuildRecordDrivers();
    if (driver < 0 || size_t(driver) >= m_Data->recordDrivers.size() || name == nullptr || nameLength <= 0)
        return ERR_INVALID_PARAM;
    std::strncpy(name, m_Data->recordDrivers[size_t(driver)]->name.c_str(), size_t(nameLength) - 1);
    name[nameLength - 1] = '\0';
    return OK;
}

Result System::getRecordDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    m_Data->BuildRecordDrivers();
    if (driver < 0 || size_t(driver) >= m_Data->recordDrivers.size())
        return ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = CAPS_OUTPUT_FORMAT_PCM16;
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (maxFrequency != nullptr)
        *maxFrequency = 48000;
    return OK;
}

// Begins a recording into the sound's own sample buffer, which is why a pulled stream, having
// none, is refused. The sound must stay alive until the recording stops, as RecordBlock writes to
// it.
Result System::recordStart(int driver, Sound* sound, bool loop)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    m_Data->BuildRecordDrivers();
    if (driver < 0 || size_t(driver) >= m_Data->recordDrivers.size() || sound == nullptr || sound->m_Data->userStream)
        return ERR_INVALID_PARAM;
    RecordDriver& record = *m_Data->recordDrivers[size_t(driver)];
    // A restart stops the driver's running recording first. recordStop takes the lock again, which
    // works because it is recursive.
    if (record.recording)
        recordStop(driver);
    if (record.fromFile)
    {
        if (!LoadMicrophoneFile(m_Data->settings.microphoneFile, record.fileSamples, record.fileRate))
            return ERR_RECORD;
    }
    else if (!OpenSDLCapture(record, int(sound->m_Data->frequency)))
        return ERR_RECORD;
    record.sound = sound;
    record.loop = loop;
    record.recording = true;
    record.position = 0;
    record.framesWritten = 0;
    // RecordBlock measures elapsed time from here, so counters and clock must be reset together.
    record.startClock = m_Data->clock;
    return OK;
}

// Stopping an idle driver is harmless and returns OK. The samples recorded so far stay in the
// sound.
Result System::recordStop(int driver)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    if (driver < 0 || size_t(driver) >= m_Data->recordDrivers.size())
        return ERR_INVALID_PARAM;
    RecordDriver& record = *m_Data->recordDrivers[size_t(driver)];
    CloseSDLCapture(record);
    record.recording = false;
    record.sound = nullptr;
    return OK;
}

// Turns false by itself when a recording without looping fills its sound. The drivers are not
// listed here, so before the first listing every index is refused.
Result System::isRecording(int driver, bool* recording)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (recording == nullptr)
        return ERR_INVALID_PARAM;
    *recording = false;
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    if (driver < 0 || size_t(driver) >= m_Data->recordDrivers.size())
        return ERR_INVALID_PARAM;
    *recording = m_Data->recordDrivers[size_t(driver)]->recording;
    return OK;
}

// The next frame to be written in the sound, not the total recorded: it returns to 0 each time a
// looping recording wraps. It moves in steps of one mixed block.
Result System::getRecordPosition(int driver, uint32_t* position)
{
    std::lock_guard<std::recursive_mutex> hold(m_Data->lock);
    if (position == nullptr)
        return ERR_INVALID_PARAM;
    *position = 0;
    if (!m_Data->initialized)
        return ERR_UNINITIALIZED;
    if (driver < 0 || size_t(driver) >= m_Data->recordDrivers.size())
        return ERR_INVALID_PARAM;
    *position = m_Data->recordDrivers[size_t(driver)]->position;
    return OK;
}
}
