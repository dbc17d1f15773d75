// AudioManager: the kit system's start-up and shut-down, the group tree, the
// updates, the listener pause and its clock, sound creation for clips, and the
// microphone.
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioScriptThreads.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptBufferManager.h"
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Owns the kit system and everything that hangs on it: start-up, the channel-group tree, per-frame
// updates, pause bookkeeping, sound creation and recording. AwakeFromLoad starts the system
// through InitKit; settings that need a restart go through CloseKit and ReloadKitSystem, which
// take the kit objects away from clips, sources, listeners, filters and zones and then rebuild
// them. Sources move between the playing, paused and scheduled lists, and Update walks those lists
// before it lets the kit advance. Sounds that are still downloading are read through file
// callbacks which receive the download itself as the file name.
const char kInitPrefix[] = "Audio kit failed to initialize ... ";
const char kGroupsPrefix[] = "Audio kit failed to setup channel groups ... ";

// The download file callbacks: the kit's handle is the download, its user data a cursor.
struct DownloadReadCursor
{
    // Next byte to hand out; reads advance it and seeks replace it.
    uint64_t position = 0;
    AudioDownload* download = nullptr;
    // Total size told to the kit at open time. It is not revised as the download grows, and it
    // also limits seeks.
    uint64_t estimatedSize = 0;
};

// The name is not text but the AudioDownload pointer that CreateKitSound passed to createSound.
// Opening fails with ERR_NOTREADY until at least one byte has arrived, and no cursor is allocated
// in that case.
AudioKit::Result DownloadFileOpen(const char* name, int, unsigned* fileSize, void** handle, void** userData)
{
    AudioDownload* download = reinterpret_cast<AudioDownload*>(const_cast<char*>(name));
    if (download == nullptr)
        return AudioKit::ERR_INVALID_PARAM;
    // Size and progress are read under one lock so that they describe the same moment of the
    // download.
    download->LockPartialData();
    const size_t received = download->GetPartialSize();
    const float progress = download->GetProgress();
    download->UnlockPartialData();
    if (received == 0)
        return AudioKit::ERR_NOTREADY;
    DownloadReadCursor* cursor = new DownloadReadCursor;
    cursor->download = download;
    // A progress of 0 (an unknown total) counts as what has come so far.
    const double estimate = progress > 0.0f ? double(received) / double(progress) : double(received);
    // With 1000 bytes received at a progress of 0.25 the estimate is 4000. The kit takes the size
    // as 32 bits, so larger estimates are capped.
    cursor->estimatedSize = estimate >= 4294967295.0 ? 0xFFFFFFFFu : uint64_t(estimate);
    if (fileSize != nullptr)
        *fileSize = uint32_t(cursor->estimatedSize);
    *handle = download;
    *userData = cursor;
    return AudioKit::OK;
}

AudioKit::Result DownloadFileClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return AudioKit::ERR_INVALID_PARAM;
    // Only the cursor was allocated by the open callback; the download belongs to others and stays
    // alive.
    delete static_cast<DownloadReadCursor*>(userData);
    return AudioKit::OK;
}

// Copies what is available from the cursor's position on, holding the lock during the copy so that
// the buffer cannot change underneath it.
AudioKit::Result DownloadFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData)
{
    if (handle == nullptr || userData == nullptr)
        return AudioKit::ERR_INVALID_PARAM;
    DownloadReadCursor& cursor = *static_cast<DownloadReadCursor*>(userData);
    cursor.download->LockPartialData();
    const size_t received = cursor.download->GetPartialSize();
    // A position equal to the received size passes this test and ends as a read of zero bytes. The
    // test also keeps the subtraction below from wrapping around.
    if (cursor.position > received)
    {
        cursor.download->UnlockPartialData();
        return AudioKit::ERR_NOTREADY;
    }
    const size_t count = std::min<size_t>(received - size_t(cursor.position), size);
    std::memcpy(buffer, cursor.download->GetPartialData() + cursor.position, count);
    cursor.download->UnlockPartialData();
    cursor.position += count;
    if (bytesRead != nullptr)
        *bytesRead = unsigned(count);
    // A short read is reported as end of file. With 5000 bytes received, position 4096 and a
    // request of 2048, 904 bytes are copied and ERR_FILE_EOF is returned.
    return count < size ? AudioKit::ERR_FILE_EOF : AudioKit::OK;
}

AudioKit::Result DownloadFileSeek(void* handle, unsigned position, void* userData)
{
    if (handle == nullptr || userData == nullptr)
        return AudioKit::ERR_INVALID_PARAM;
    DownloadReadCursor& cursor = *static_cast<DownloadReadCursor*>(userData);
    cursor.download->LockPartialData();
    const size_t received = cursor.download->GetPartialSize();
    cursor.download->UnlockPartialData();
    // The target must lie within both the received bytes and the size told at open. A refused seek
    // leaves the cursor where it was.
    if (position > received || position > cursor.estimatedSize)
        return AudioKit::ERR_FILE_COULDNOTSEEK;
    cursor.position = position;
    return AudioKit::OK;
}

// Moves output to driver 0 when the device list changes. Other callback types are ignored, and
// with no driver left the current state is kept.
AudioKit::Result SystemCallback(AudioKit::System* system, AudioKit::SystemCallbackType type, void*, void*)
{
    if (type != AudioKit::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return AudioKit::OK;
    int drivers = 0;
    AudioKit::Result result = system->getNumDrivers(&drivers);
    if (result != AudioKit::OK || drivers == 0)
        return result;
    result = system->setDriver(0);
    if (result != AudioKit::OK)
        ErrorString(
            FormatString("Default audio device was changed, but the audio system failed to initialize it (%s). This "
                         "may be because the audio device that Norva was started on and the device switched to have "
                         "different sampling rates or speaker configurations. To get sound back you can either adjust "
                         "the sampling rate on the new device, switch back to the old device or restart Norva.",
                         AudioKit::ResultText(result)));
    return result;
}

AudioKit::Vector ToKit(const Vector3f& v) { return {v.x, v.y, v.z}; }

template<class T>
std::vector<T*> AllObjects()
{
    // The objects are collected into a separate vector first, so callers can run methods on them
    // without walking the engine's own registry. The cast holds because the search is limited to
    // classes derived from T.
    std::vector<Object*> objects;
    FindAllDerivedObjects(T::GetClassIDStatic(), &objects, false);
    std::vector<T*> result;
    result.reserve(objects.size());
    for (Object* object : objects)
        result.push_back(static_cast<T*>(object));
    return result;
}
}

void LogKitError(const char* message, AudioKit::Result result)
{
    ErrorString(FormatString("%s. result=%d (%s)", message, int(result), AudioKit::ResultText(result)));
}

// Joins the two halves of the kit's clock: high 1 and low 5 give 4294967301. Without a system the
// result is 0.
uint64_t GetKitDSPClock(AudioKit::System* system)
{
    uint32_t high = 0, low = 0;
    if (system != nullptr)
        system->getDSPClock(&high, &low);
    return (uint64_t(high) << 32) | uint64_t(low);
}

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Volume(1.0f)
    , m_ActiveVolume(1.0f)
    , m_RolloffScale(1.0f)
    , m_IsPaused(false)
    , m_SpeedOfSound(347.0f)
    , m_DopplerFactor(1.0f)
    , m_KitSystem(nullptr)
    , m_Running(false)
    , m_ChannelGroupMaster(nullptr)
    , m_ChannelGroupFXIgnoreVolume(nullptr)
    , m_ChannelGroupFXUseVolume(nullptr)
    , m_ChannelGroupNoFXIgnoreVolume(nullptr)
    , m_ChannelGroupNoFXUseVolume(nullptr)
    , m_DefaultSpeakerMode(2)
    , m_ActiveSpeakerMode(2)
    , m_DriverCaps(0)
    , m_DriverSpeakerMode(2)
    , m_DSPBufferSize(0)
    , m_LastKitErrorResult(0)
    , m_AccPausedTicks(0)
    , m_PauseStartTicks(0)
    , m_DisableAudio(false)
{
}

AudioManager::~AudioManager()
{
    // CloseKit stops the system and detaches its users, but keeps the system object; that is
    // released only here.
    CloseKit();
    if (m_KitSystem != nullptr)
        m_KitSystem->release();
    m_KitSystem = nullptr;
    m_PlayingSources.clear();
    m_PausedSources.clear();
    m_ScheduledSources.clear();
    m_Listeners.clear();
    m_ReverbZones.clear();
    m_MicrophoneDevices.clear();
}

// Turns a kit result into a bool for chained start-up steps. A failure is logged with the prefix
// and kept as the last error, while success leaves an older error in place.
bool AudioManager::CheckKitResult(AudioKit::Result result, const char* prefix)
{
    if (result == AudioKit::OK)
        return true;
    m_LastErrorString = AudioKit::ResultText(result);
    m_LastKitErrorResult = result;
    ErrorString(std::string(prefix) + m_LastErrorString);
    return false;
}

// Brings the kit up in a fixed order: system object, driver and init, callbacks, then groups. The
// first failing step ends it with false.
bool AudioManager::InitKit()
{
    if (HasARGV("audiodebuglevel"))
        AudioKit::Debug_SetLevel(unsigned(std::atoi(GetFirstValueForARGV("audiodebuglevel").c_str())));
    AudioKit::SetThreadExitHook(&DetachKitThreadFromScripts);
    // The system object survives CloseKit, so a restart reuses it, and memory is initialized only
    // when a new one is created.
    if (m_KitSystem == nullptr)
    {
        AudioKit::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0xFFFFFFFFu);
        if (!CheckKitResult(AudioKit::System_Create(&m_KitSystem), kInitPrefix))
            return false;
    }
    if (!InitDriverAndSystem())
        return false;
    // Set as soon as the system is initialized, so that CloseKit tears it down even if a later
    // step here fails.
    m_Running = true;
    if (!CheckKitResult(m_KitSystem->setStreamBufferSize(64000, AudioKit::TIMEUNIT_RAWBYTES), kInitPrefix))
        return false;
    if (!CheckKitResult(m_KitSystem->setCallback(&SystemCallback), "Audio kit failed to setup system callbacks ... "))
        return false;
    if (!CheckKitResult(m_KitSystem->set3DRolloffCallback(&AudioSource::RolloffCallback),
                        "Audio kit failed to setup channel callbacks ... "))
        return false;
    // Builds two branches under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. Listener filters sit on FX_IgnoreVol and so also reach its child, while
    // the listener volume is set only on the two UseVol groups.
    if (!CheckKitResult(m_KitSystem->getMasterChannelGroup(&m_ChannelGroupMaster), kGroupsPrefix) ||
        !CheckKitResult(m_KitSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroupFXIgnoreVolume), kGroupsPrefix) ||
        !CheckKitResult(m_KitSystem->createChannelGroup("FX_UseVol", &m_ChannelGroupFXUseVolume), kGroupsPrefix) ||
        !CheckKitResult(m_KitSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroupNoFXIgnoreVolume), kGroupsPrefix) ||
        !CheckKitResult(m_KitSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroupNoFXUseVolume), kGroupsPrefix) ||
        !CheckKitResult(m_ChannelGroupMaster->addGroup(m_ChannelGroupFXIgnoreVolume), kGroupsPrefix) ||
        !CheckKitResult(m_ChannelGroupFXIgnoreVolume->addGroup(m_ChannelGroupFXUseVolume), kGroupsPrefix) ||
        !CheckKitResult(m_ChannelGroupMaster->addGroup(m_ChannelGroupNoFXIgnoreVolume), kGroupsPrefix) ||
        !CheckKitResult(m_ChannelGroupNoFXIgnoreVolume->addGroup(m_ChannelGroupNoFXUseVolume), kGroupsPrefix))
        return false;
    // Records the requested mode, not the one the driver settled for. AwakeFromLoad and
    // SetSpeakerMode compare against it, so a driver with fewer speakers does not cause a reload
    // on each call.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    return true;
}

// Chooses output, speaker mode and buffer size before calling init. CloseKit has to run before
// this is repeated on a running system.
bool AudioManager::InitDriverAndSystem()
{
    int drivers = 0;
    if (!CheckKitResult(m_KitSystem->getNumDrivers(&drivers), "Audio kit failed to get number of drivers ... "))
        return false;
    // A machine without audio devices still gets a running system, only with silent output.
    if (drivers == 0 && !CheckKitResult(m_KitSystem->setOutput(AudioKit::OUTPUTTYPE_NOSOUND),
                                        "Audio kit failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    m_KitSystem->getDriver(&driver);
    if (!CheckKitResult(m_KitSystem->getDriverCaps(0, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                        "Audio kit failed to get driver capabilities ... "))
        return false;
    // The requested mode unless the driver has fewer speakers (matrix mode 7 is always kept).
    m_ActiveSpeakerMode =
        (m_DriverSpeakerMode >= m_DefaultSpeakerMode || m_DefaultSpeakerMode == 7) ? m_DefaultSpeakerMode : m_DriverSpeakerMode;
    // With mode 5 requested and a driver at 2, mode 2 is tried; a request of 7 goes through
    // unchanged. If the kit refuses the choice, stereo is the last attempt.
    if (m_KitSystem->setSpeakerMode(m_ActiveSpeakerMode) != AudioKit::OK)
    {
        ErrorString("Audio kit could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!CheckKitResult(m_KitSystem->setSpeakerMode(2), "Audio kit failed to set speaker mode ... "))
            return false;
    }
    const unsigned flags = HasARGV("audioprofiler") ? 0x20u : 0u;
    AudioKit::DriverData driverData;
    // A stored size of 0 leaves the kit's own buffer setting alone.
    if (m_DSPBufferSize != 0 && !CheckKitResult(m_KitSystem->setDSPBufferSize(unsigned(m_DSPBufferSize), 4),
                                                "Audio kit failed to set DSP Buffer size ... "))
        return false;
    return CheckKitResult(m_KitSystem->init(100, flags, &driverData), kInitPrefix);
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Covers the first load and also a retry after an earlier start that failed.
    if (!HasRunningSystem())
    {
        InitKit();
        m_IsPaused = false;
        if (!HasRunningSystem())
            return;
    }
    // InitKit leaves both modes equal, so this applies when loaded settings ask for another mode
    // than the running system was started for.
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadKitSystem();
        if (!HasRunningSystem())
            return;
    }
    // Loading brings back the serialized volume, replacing a value set at run time through
    // SetVolume.
    m_ActiveVolume = m_Volume;
    if (m_ChannelGroupFXUseVolume != nullptr)
        m_ChannelGroupFXUseVolume->setVolume(m_ActiveVolume);
    if (m_ChannelGroupNoFXUseVolume != nullptr)
        m_ChannelGroupNoFXUseVolume->setVolume(m_ActiveVolume);
    m_KitSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Everything that holds kit objects lets go of them before the system is closed: first sources,
// listeners, zones and filters, then groups, then the clips' sounds. A second call in a row skips
// this part, because m_Running is already false.
void AudioManager::CloseKit()
{
    if (m_KitSystem != nullptr && m_Running)
    {
        for (AudioSource* source : AllObjects<AudioSource>())
            source->Cleanup();
        for (AudioListener* listener : AllObjects<AudioListener>())
            listener->Cleanup();
        for (AudioReverbZone* zone : AllObjects<AudioReverbZone>())
            zone->ReleaseReverb();
        // Listener cleanup covers filters on listener objects only; this pass reaches all the
        // others too, so a filter may be visited twice.
        for (AudioFilter* filter : AllObjects<AudioFilter>())
            filter->ReleaseDSP();
        AudioKit::ChannelGroup** groups[] = {&m_ChannelGroupFXIgnoreVolume, &m_ChannelGroupNoFXIgnoreVolume,
                                             &m_ChannelGroupFXUseVolume, &m_ChannelGroupNoFXUseVolume};
        for (AudioKit::ChannelGroup** group : groups)
        {
            if (*group != nullptr)
                (*group)->release();
            *group = nullptr;
        }
        // The master group was obtained from the system, not created here, so the pointer is
        // dropped without a release.
        m_ChannelGroupMaster = nullptr;
        for (AudioClip* clip : AllObjects<AudioClip>())
        {
            // Must come before the sounds are released. ReloadKitSystem later asks each clip to
            // reload itself.
            clip->PreserveSamplesForRestart();
            clip->ReleaseSoundInstances();
        }
        m_KitSystem->close();
        m_Running = false;
    }
    // The buffers are sized from the kit's settings, so they are dropped and
    // GetScriptBufferManager sizes new ones on its next call.
    m_ScriptBuffers.reset();
}

// Restarts the kit and rebuilds its users. Clips come first, since sources need their sounds
// again; listener filters and reverb zones follow.
void AudioManager::ReloadKitSystem()
{
    CloseKit();
    InitKit();
    for (AudioClip* clip : AllObjects<AudioClip>())
        clip->ReloadAfterAudioRestart();
    for (AudioSource* source : AllObjects<AudioSource>())
        source->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (AudioListener* listener : m_Listeners)
        listener->ApplyFilters();
    for (AudioReverbZone* zone : m_ReverbZones)
        zone->Init();
}

void AudioManager::SetSpeakerMode(int mode)
{
    // The request is stored first because InitDriverAndSystem reads it during the reload.
    m_DefaultSpeakerMode = mode;
    if (mode != m_ActiveSpeakerMode)
        ReloadKitSystem();
}

// Gives the clock in seconds with paused spans taken out. At 48000 Hz, a pause from tick 48000 to
// 96000 holds the time at 1 second; at tick 144000 it reads (144000 - 48000) / 48000 = 2 seconds.
double AudioManager::GetDSPTime() const
{
    if (!HasRunningSystem())
        return 0.0;
    // While paused the clock is frozen at the pause start, because the current span joins
    // m_AccPausedTicks only on resume.
    const uint64_t clock = m_IsPaused ? m_PauseStartTicks : GetKitDSPClock(m_KitSystem);
    return double(clock - m_AccPausedTicks) / double(GetOutputSampleRate());
}

int AudioManager::GetOutputSampleRate() const
{
    // Reported when no system exists, so GetDSPTime and the scheduling code have a usable divisor.
    int rate = 44100;
    if (m_KitSystem != nullptr)
        m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

void AudioManager::SetOutputSampleRate(int rate)
{
    // The format is set on a closed system. The CloseKit inside ReloadKitSystem then has little
    // left to do, and the reload runs also after a refused rate, so that sound comes back.
    CloseKit();
    if (m_KitSystem == nullptr || m_KitSystem->setSoftwareFormat(rate, AudioKit::SOUND_FORMAT_PCM16, 0, 8, 1) != AudioKit::OK)
        ErrorString(FormatString("%dHz is an invalid output samplerate for this platform", rate));
    ReloadKitSystem();
}

void AudioManager::SetDSPBufferSize(int length, int count)
{
    // A length of 10 becomes 64 and one of 8192 becomes 4096.
    length = std::clamp(length, 64, 4096);
    CloseKit();
    if (m_KitSystem == nullptr || m_KitSystem->setDSPBufferSize(unsigned(length), count) != AudioKit::OK)
        ErrorString(FormatString("DSP ringbuffer of %d samples (x %d) is invalid for this platform", length, count));
    else
        m_DSPBufferSize = length;
    ReloadKitSystem();
}

// On failure the error is logged and both outputs are 0.
void AudioManager::GetDSPBufferSize(int& length, int& count)
{
    unsigned kitLength = 0;
    int kitCount = 0;
    AudioKit::Result result =
        m_KitSystem != nullptr ? m_KitSystem->getDSPBufferSize(&kitLength, &kitCount) : AudioKit::ERR_UNINITIALIZED;
    if (result != AudioKit::OK)
        ErrorString(AudioKit::ResultText(result));
    length = int(kitLength);
    count = kitCount;
}

// Changes the two UseVol groups only, so sounds in the IgnoreVol groups keep their level. The
// serialized m_Volume is not altered, and without a running system the value is not remembered.
void AudioManager::SetVolume(float volume)
{
    if (!HasRunningSystem())
        return;
    m_ChannelGroupFXUseVolume->setVolume(volume);
    m_ChannelGroupNoFXUseVolume->setVolume(volume);
    m_ActiveVolume = volume;
}

// Pausing moves the affected sources to the paused list and notes the clock; resuming plays them
// again and adds the elapsed ticks to m_AccPausedTicks. A repeated call with the same state
// returns early, which protects the pause start from being overwritten.
void AudioManager::SetPause(bool pause)
{
    if (pause == m_IsPaused)
        return;
    // Set before the sources are touched, because PlayKitSound reads it: a channel started while
    // it is true comes up paused.
    m_IsPaused = pause;
    const uint64_t clock = GetKitDSPClock(HasRunningSystem() ? m_KitSystem : nullptr);
    if (pause)
    {
        m_PauseStartTicks = clock;
        // Walks a copy, since Unlink changes the list inside the loop.
        for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        {
            if (source->IsPlaying() && !source->GetIgnoreListenerPause())
            {
                source->Pause();
                Unlink(m_PlayingSources, source);
                m_PausedSources.push_back(source);
            }
        }
        // Sources left in this list may still have one-shots sounding. These stop too unless the
        // source ignores the listener pause.
        for (AudioSource* source : m_PlayingSources)
            for (AudioSourceOneShot* oneShot : source->GetOneShots())
                oneShot->channel.setPaused(!source->GetIgnoreListenerPause());
        for (AudioSource* source : m_PausedSources)
            for (AudioSourceOneShot* oneShot : source->GetOneShots())
                oneShot->channel.setPaused(true);
        return;
    }
    // Scheduled times count in kit ticks, which went on during the pause. They are shifted by the
    // same amount that is added to the paused total.
    const uint64_t paused = clock - m_PauseStartTicks;
    m_AccPausedTicks += paused;
    // A copy again, so that a source may change lists while it starts to play.
    for (AudioSource* source : std::vector<AudioSource*>(m_PausedSources))
    {
        source->Play();
        if (source->HasScheduledStartOrEnd())
            source->ShiftScheduledTimes(paused);
    }
    // The flag is already false here, so this unpauses the one-shots.
    for (AudioSource* source : m_PlayingSources)
        for (AudioSourceOneShot* oneShot : source->GetOneShots())
            oneShot->channel.setPaused(m_IsPaused && !source->GetIgnoreListenerPause());
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    // The list holds each listener once; AddToManager can therefore run again without doubling the
    // updates.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void AudioManager::RemoveAudioListener(AudioListener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    if (std::find(m_ReverbZones.begin(), m_ReverbZones.end(), zone) == m_ReverbZones.end())
        m_ReverbZones.push_back(zone);
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.erase(std::remove(m_ReverbZones.begin(), m_ReverbZones.end(), zone), m_ReverbZones.end());
}

void AudioManager::Unlink(std::vector<AudioSource*>& list, AudioSource* source)
{
    list.erase(std::remove(list.begin(), list.end(), source), list.end());
}

void AudioManager::ScheduleSource(AudioSource* source, double startValue)
{
    (void)startValue; // kept on the source, read when the queue is processed
    // A source waits in the queue at most once; scheduling it again moves it to the end.
    Unlink(m_ScheduledSources, source);
    m_ScheduledSources.push_back(source);
}

void AudioManager::AddAudioSource(AudioSource* source, bool paused)
{
    // Leaving both lists first keeps a source in one of them only, with no duplicates. The
    // scheduled queue is not touched here.
    Unlink(m_PlayingSources, source);
    Unlink(m_PausedSources, source);
    (paused ? m_PausedSources : m_PlayingSources).push_back(source);
}

// Clears the source from the scheduled queue as well, so none of the three lists keeps a pointer
// to it.
void AudioManager::RemoveAudioSource(AudioSource* source)
{
    Unlink(m_ScheduledSources, source);
    Unlink(m_PlayingSources, source);
    Unlink(m_PausedSources, source);
}

// Returns 1 for updates in the fixed step and 2 for updates per frame. A Rigidbody on the object
// or on one of its ancestors selects 1, so a camera parented to a physics body is sampled in the
// fixed step.
int AudioManager::GetAutomaticUpdateMode(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return 2;
    Transform* transform = static_cast<Transform*>(gameObject->QueryTransform());
    for (Transform* at = transform; at != nullptr; at = at->GetParent())
    {
        GameObject* owner = at->GetGameObjectPtr();
        if (owner != nullptr && owner->QueryComponentImplementation(kClassRigidbody) != nullptr)
            return 1;
    }
    // Without a transform the loop above never ran, so only the object itself is checked.
    if (transform == nullptr && gameObject->QueryComponentImplementation(kClassRigidbody) != nullptr)
        return 1;
    return 2;
}

void AudioManager::UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                            const Vector3f& forward)
{
    if (!HasRunningSystem())
        return;
    const AudioKit::Vector p = ToKit(position), v = ToKit(velocity), f = ToKit(forward), u = ToKit(up);
    m_KitSystem->set3DListenerAttributes(0, &p, &v, &f, &u);
}

// Scheduled starts go first, so a source that joins the playing list there is still updated in
// this frame. The kit's own update comes last and sees the new listener and source state.
void AudioManager::Update()
{
    if (!HasRunningSystem())
        return;
    ProcessScheduledSources();
    // The copy lets a listener register or leave during its update. The qualified call skips
    // virtual dispatch, so an override in a derived class would not run.
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
        listener->AudioListener::Update();
    for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        source->AudioSource::Update();
    // This loop walks the live list, so a zone must not add or remove zones from its update.
    for (AudioReverbZone* zone : m_ReverbZones)
        zone->AudioReverbZone::Update();
    m_KitSystem->update();
}

void AudioManager::FixedUpdate()
{
    if (!HasRunningSystem())
        return;
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
        listener->AudioListener::FixedUpdate();
    for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        source->AudioSource::FixedUpdate();
}

void AudioManager::ProcessScheduledSources()
{
    const uint64_t clock = GetKitDSPClock(m_KitSystem);
    const double rate = double(GetOutputSampleRate());
    std::vector<AudioSource*> queue;
    // Swapping empties the member queue before any source runs. A source that schedules itself
    // again lands in the new queue and waits for the next update.
    queue.swap(m_ScheduledSources);
    for (AudioSource* source : queue)
        source->ProcessScheduledStart(clock, rate, m_AccPausedTicks, m_IsPaused);
}

// Creates a sound that the kit reads from a download through the file callbacks above. A failure
// is stored as the last error without being logged, and null is returned.
AudioKit::Sound* AudioManager::CreateKitSound(AudioDownload* download, bool is3D, int soundType, int format, int frequency,
                                              int channels, bool stream, bool compressed)
{
    if (!HasRunningSystem())
        return nullptr;
    AudioKit::CreateSoundExInfo info;
    info.decodebuffersize = 16384;
    info.suggestedsoundtype = AudioKit::SoundType(soundType);
    info.format = AudioKit::SoundFormat(format);
    info.defaultfrequency = frequency;
    info.numchannels = channels;
    info.userdata = download;
    info.useropen = &DownloadFileOpen;
    info.userclose = &DownloadFileClose;
    info.userread = &DownloadFileRead;
    info.userseek = &DownloadFileSeek;
    uint32_t mode = AudioKit::LOOP_NORMAL | AudioKit::CUSTOMROLLOFF_3D | AudioKit::SOFTWARE;
    mode |= is3D ? AudioKit::MODE_3D : AudioKit::MODE_2D;
    // MPEG data gets MPEGSEARCH and other types IGNORETAGS; raw data also needs OPENRAW, since it
    // has no header to describe its format.
    mode |= soundType == AudioKit::SOUND_TYPE_MPEG ? AudioKit::MPEGSEARCH : AudioKit::IGNORETAGS;
    if (soundType == AudioKit::SOUND_TYPE_RAW)
        mode |= AudioKit::OPENRAW;
    // Streaming wins over compressed, so compressed matters only for sounds loaded whole.
    mode |= stream ? AudioKit::CREATESTREAM : compressed ? AudioKit::CREATECOMPRESSEDSAMPLE : AudioKit::CREATESAMPLE;
    if (soundType == AudioKit::SOUND_TYPE_MPEG && !stream)
        mode |= AudioKit::ACCURATETIME;
    AudioKit::Sound* sound = nullptr;
    // The pointer stands in for a file name and must never be read as text. The cursor keeps it
    // too, so the download has to outlive the kit's use of the sound.
    AudioKit::Result result = m_KitSystem->createSound(reinterpret_cast<const char*>(download), mode, &info, &sound);
    if (result != AudioKit::OK)
    {
        m_LastErrorString = AudioKit::ResultText(result);
        m_LastKitErrorResult = result;
        return nullptr;
    }
    // The sound is created with a loop mode but handed out with looping off.
    sound->setMode(AudioKit::LOOP_OFF);
    return sound;
}

AudioKit::Sound* AudioManager::CreateKitSoundWithInfo(const char* nameOrData, AudioKit::CreateSoundExInfo& info, uint32_t mode,
                                                      bool hardwareDecoding)
{
    // Null is returned without touching the last error when no system runs.
    if (!HasRunningSystem())
        return nullptr;
    // The policy is written only for streams; other sounds keep the caller's value.
    if (mode & AudioKit::CREATESTREAM)
        info.audioqueuepolicy = hardwareDecoding ? 0 : 1;
    AudioKit::Sound* sound = nullptr;
    AudioKit::Result result = m_KitSystem->createSound(nameOrData, mode, &info, &sound);
    // A format error is tried once more as MPEG. The caller's info is changed by this, so it shows
    // the type that was finally used.
    if (result == AudioKit::ERR_FORMAT && info.suggestedsoundtype != AudioKit::SOUND_TYPE_MPEG)
    {
        info.suggestedsoundtype = AudioKit::SOUND_TYPE_MPEG;
        result = m_KitSystem->createSound(nameOrData, mode, &info, &sound);
    }
    if (result != AudioKit::OK)
    {
        m_LastErrorString = AudioKit::ResultText(result);
        m_LastKitErrorResult = result;
        return nullptr;
    }
    sound->setMode(AudioKit::LOOP_OFF);
    return sound;
}

// Starts the sound paused if the caller asks for it or the listener is paused. A default channel
// is returned when there is no system or sound, or when the kit refuses.
AudioKit::Channel AudioManager::PlayKitSound(AudioKit::Sound* sound, bool paused)
{
    AudioKit::Channel channel;
    if (!HasRunningSystem() || sound == nullptr)
        return channel;
    AudioKit::Result result = m_KitSystem->playSound(-1, sound, paused || m_IsPaused, &channel);
    if (result != AudioKit::OK)
    {
        m_LastErrorString = AudioKit::ResultText(result);
        m_LastKitErrorResult = result;
        return AudioKit::Channel();
    }
    return channel;
}

// Lists the devices and rebuilds the map from name to index that GetMicrophoneDeviceIDFromName
// uses. Without authorization or a system both end up empty.
std::vector<std::string> AudioManager::GetRecordDevices()
{
    std::vector<std::string> names;
    m_MicrophoneDevices.clear();
    if (!HasRunningSystem() || !HasUserAuthorization(kUserAuthorizationMicrophone))
        return names;
    int drivers = 0;
    if (m_KitSystem->getRecordNumDrivers(&drivers) != AudioKit::OK)
        return names;
    for (int i = 0; i < drivers; ++i)
    {
        char buffer[255] = {};
        m_KitSystem->getRecordDriverInfo(i, buffer, int(sizeof(buffer)), nullptr);
        std::string name = buffer;
        // The map needs unique names: three devices called Mic become Mic, Mic 1 and Mic 2. The
        // loop builds each try from the original name, so suffixes do not pile up.
        for (int suffix = 1; m_MicrophoneDevices.count(name) != 0; ++suffix)
            name = std::string(buffer) + FormatString(" %i", suffix);
        names.push_back(name);
        m_MicrophoneDevices[name] = i;
    }
    return names;
}

int AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    // The list is fetched only while the map is empty. A device connected later is found after
    // GetRecordDevices has run again.
    if (m_MicrophoneDevices.empty())
        GetRecordDevices();
    auto found = m_MicrophoneDevices.find(name);
    // An unknown name gives 0, the same value as the first device.
    return found != m_MicrophoneDevices.end() ? found->second : 0;
}

AudioKit::Sound* AudioManager::CreateSoundForRecording(int device, int lengthSeconds, int frequency)
{
    // Stays 0 if the query fails, which selects none of the formats below and leaves 16-bit PCM.
    uint32_t caps = 0;
    AudioKit::Result result = m_KitSystem->getRecordDriverCaps(device, &caps, nullptr, nullptr);
    if (result != AudioKit::OK)
        LogKitError("Failed to get record driver caps", result);
    AudioKit::SoundFormat format = AudioKit::SOUND_FORMAT_PCM16;
    int bytes = 2;
    // Tested in order of preference, so a device offering both 16-bit and float records in 16-bit.
    // The byte count must match the format because the length is worked out from it.
    if (caps & AudioKit::CAPS_OUTPUT_FORMAT_PCM16)
        format = AudioKit::SOUND_FORMAT_PCM16, bytes = 2;
    else if (caps & AudioKit::CAPS_OUTPUT_FORMAT_PCM8)
        format = AudioKit::SOUND_FORMAT_PCM8, bytes = 1;
    else if (caps & AudioKit::CAPS_OUTPUT_FORMAT_PCM24)
        format = AudioKit::SOUND_FORMAT_PCM24, bytes = 3;
    else if (caps & AudioKit::CAPS_OUTPUT_FORMAT_PCM32)
        format = AudioKit::SOUND_FORMAT_PCM32, bytes = 4;
    else if (caps & AudioKit::CAPS_OUTPUT_FORMAT_PCMFLOAT)
        format = AudioKit::SOUND_FORMAT_PCMFLOAT, bytes = 4;
    // Counted in 64 bits: a length the kit cannot address is refused.
    const uint64_t length = uint64_t(lengthSeconds) * uint64_t(frequency) * uint64_t(bytes);
    // At 44100 Hz and 2 bytes a sample, 24347 seconds give 2147405400 bytes and pass, while 24348
    // seconds exceed the limit.
    if (length > 0x7FFFFFFFu)
    {
        ErrorString(FormatString("A recording of %d seconds at %d Hz is too long", lengthSeconds, frequency));
        return nullptr;
    }
    AudioKit::CreateSoundExInfo info;
    info.numchannels = 1;
    info.format = format;
    info.defaultfrequency = frequency;
    info.length = unsigned(length);
    AudioKit::Sound* sound = nullptr;
    result = m_KitSystem->createSound(nullptr, AudioKit::OPENUSER | AudioKit::SOFTWARE | AudioKit::MODE_2D, &info, &sound);
    if (result != AudioKit::OK)
    {
        LogKitError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return sound;
}

// Checks the arguments, then builds clip and sound and starts recording into the sound. On failure
// what was created so far is destroyed and null is returned.
AudioClip* AudioManager::StartRecord(int device, bool loop, int lengthSeconds, int frequency)
{
    if (!HasRunningSystem() || !HasUserAuthorization(kUserAuthorizationMicrophone))
        return nullptr;
    // Values below 1 are refused here, before CreateSoundForRecording converts them to unsigned.
    if (lengthSeconds < 1)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return nullptr;
    }
    if (frequency < 1)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return nullptr;
    }
    AudioClip* clip = static_cast<AudioClip*>(ProduceObject(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    AudioKit::Sound* sound = CreateSoundForRecording(device, lengthSeconds, frequency);
    if (sound == nullptr)
    {
        DestroyObject(clip);
        return nullptr;
    }
    AudioKit::Result result = m_KitSystem->recordStart(device, sound, loop);
    if (result != AudioKit::OK)
    {
        // The clip does not hold the sound yet, so both have to be disposed of separately.
        sound->release();
        DestroyObject(clip);
        LogKitError("Starting Microphone failed", result);
        return nullptr;
    }
    // Reset comes before the sound is attached, so that it works on a clip still without one.
    clip->Reset();
    clip->AttachRecordingSound(sound);
    clip->SetName("Microphone");
    return clip;
}

void AudioManager::EndRecord(int device)
{
    if (HasRunningSystem())
        m_KitSystem->recordStop(device);
}

bool AudioManager::IsRecording(int device)
{
    // The default answer when no system is running.
    bool recording = false;
    if (HasRunningSystem())
        m_KitSystem->isRecording(device, &recording);
    return recording;
}

uint32_t AudioManager::GetRecordPosition(int device)
{
    uint32_t position = 0;
    if (HasRunningSystem())
        m_KitSystem->getRecordPosition(device, &position);
    return position;
}

void AudioManager::GetDeviceCaps(int device, int& minFrequency, int& maxFrequency)
{
    // Cleared first, so a caller reads 0 for both limits if the kit is absent or writes nothing.
    minFrequency = 0;
    maxFrequency = 0;
    AudioKit::Result result = m_KitSystem != nullptr
                                  ? m_KitSystem->getRecordDriverCaps(device, nullptr, &minFrequency, &maxFrequency)
                                  : AudioKit::ERR_UNINITIALIZED;
    if (result != AudioKit::OK)
        LogKitError("Failed to get record driver caps", result);
}

// Creates the buffers on first use after a start or a CloseKit, sized for the larger of input and
// output channels. With the defaults of 1024 samples and 8 inputs that is 8192 samples.
ScriptBufferManager& AudioManager::GetScriptBufferManager()
{
    if (m_ScriptBuffers == nullptr)
    {
        unsigned length = 1024;
        int count = 4;
        int outputs = 2, inputs = 8;
        if (m_KitSystem != nullptr)
        {
            m_KitSystem->getDSPBufferSize(&length, &count);
            m_KitSystem->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
        }
        m_ScriptBuffers = std::make_unique<ScriptBufferManager>(4096, int(length) * std::max(outputs, inputs));
    }
    return *m_ScriptBuffers;
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    // The names are the keys in stored data, some with spaces, so changing one loses the value
    // saved under it. Active volume and speaker mode are not stored; they are derived after
    // loading.
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", TransferMetaFlags(0x800));
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
IMPLEMENT_ENGINE_CLASS(AudioManager)

AudioManager* GetAudioManagerPtr() { return static_cast<AudioManager*>(GetManagerFromContext(kAudioManager)); }

// Returns the manager, producing one if none is registered; use GetAudioManagerPtr where creation
// is unwanted.
AudioManager& GetAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr)
        return *manager;
    manager = static_cast<AudioManager*>(ProduceObject(kClassAudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Registered before Reset and AwakeFromLoad, so a nested call during start-up finds this
    // manager and does not produce a second one.
    SetManagerInContext(kAudioManager, manager);
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *manager;
}
