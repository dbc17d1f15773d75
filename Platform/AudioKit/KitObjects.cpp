// The kit's voices (channels), sounds, channel groups, effect units and 3D
// reverbs: each call locks the system and answers for a handle that may have
// gone away in the meantime.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/internal/KitInternal.h"

namespace AudioKit
{
namespace
{
// Applies client calls to voices, sounds, effect units, channel groups and 3D reverbs. A Channel
// is only a handle looked up anew in each call, while the other classes are objects that delete
// themselves in release, after which their pointers are dead. Hold takes the system's one mutex
// for the length of a call, and Sound::lock keeps it beyond the call. The mutex is recursive, so a
// thread that already owns it can call in again. Releasing an object first unhooks it from the
// voices, groups and lists that point to it.
typedef std::lock_guard<std::recursive_mutex> Hold;

// Clears both sides of the link, the group's list and the unit's back pointer, which must always
// agree. A unit without a group is left as it is. The caller holds the system lock.
void DetachFromGroup(DSP* dsp)
{
    ChannelGroup* group = dsp->m_Data->group;
    if (group == nullptr)
        return;
    std::vector<DSP*>& list = group->m_Data->dsps;
    list.erase(std::remove(list.begin(), list.end(), dsp), list.end());
    dsp->m_Data->group = nullptr;
}

// The same for a group and its parent. Afterwards the group belongs to no parent until the caller
// gives it a new one.
void Unparent(ChannelGroup* group)
{
    ChannelGroup* parent = group->m_Data->parent;
    if (parent == nullptr)
        return;
    std::vector<ChannelGroup*>& list = parent->m_Data->children;
    list.erase(std::remove(list.begin(), list.end(), group), list.end());
    group->m_Data->parent = nullptr;
}
}

// ---------------------------------------------------------------- channel

#define VOICE_OR_FAIL()                              \
    if (m_System == nullptr)                         \
        return ERR_INVALID_HANDLE;                   \
    Hold hold(m_System->m_Data->lock);               \
    Voice* voice = m_System->m_Data->Find(m_Handle); \
    if (voice == nullptr)                            \
        return ERR_INVALID_HANDLE;

Result Channel::stop()
{
    // The macro leaves hold and voice in scope, so the lock lasts to the end of the method and the
    // voice cannot be freed from another thread meanwhile. It returns early, so whatever must
    // happen for a dead handle has to come before it.
    VOICE_OR_FAIL();
    m_System->m_Data->FreeVoice(*voice);
    return OK;
}

Result Channel::setPaused(bool paused)
{
    VOICE_OR_FAIL();
    voice->paused = paused;
    return OK;
}

Result Channel::getPaused(bool* paused)
{
    VOICE_OR_FAIL();
    if (paused != nullptr)
        *paused = voice->paused;
    return OK;
}

// A voice that still exists counts as playing, even while paused.
Result Channel::isPlaying(bool* playing)
{
    // Set before the lookup, because a dead handle returns from inside the macro and the caller
    // should still read false.
    if (playing != nullptr)
        *playing = false;
    VOICE_OR_FAIL();
    if (playing != nullptr)
        *playing = true;
    return OK;
}

Result Channel::setVolume(float volume)
{
    VOICE_OR_FAIL();
    voice->volume = volume;
    return OK;
}

Result Channel::getVolume(float* volume)
{
    VOICE_OR_FAIL();
    if (volume != nullptr)
        *volume = voice->volume;
    return OK;
}

Result Channel::setFrequency(float frequency)
{
    VOICE_OR_FAIL();
    voice->frequency = frequency;
    return OK;
}

Result Channel::getFrequency(float* frequency)
{
    VOICE_OR_FAIL();
    if (frequency != nullptr)
        *frequency = voice->frequency;
    return OK;
}

Result Channel::setPan(float pan)
{
    VOICE_OR_FAIL();
    voice->pan = std::clamp(pan, -1.0f, 1.0f);
    return OK;
}

Result Channel::setMute(bool mute)
{
    VOICE_OR_FAIL();
    voice->mute = mute;
    return OK;
}

// Both ends of the range, 0 and 256, are accepted.
Result Channel::setPriority(int priority)
{
    VOICE_OR_FAIL();
    if (priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    voice->priority = priority;
    return OK;
}

// Loop and dimension bits are two separate choices. LOOP_NORMAL alone replaces the loop setting
// and leaves 2D or 3D as it was; other bits in mode are ignored.
Result Channel::setMode(uint32_t mode)
{
    VOICE_OR_FAIL();
    if (mode & (LOOP_OFF | LOOP_NORMAL))
        voice->mode = (voice->mode & ~uint32_t(LOOP_OFF | LOOP_NORMAL)) | (mode & (LOOP_OFF | LOOP_NORMAL));
    if (mode & (MODE_2D | MODE_3D))
        voice->mode = (voice->mode & ~uint32_t(MODE_2D | MODE_3D)) | (mode & (MODE_2D | MODE_3D));
    return OK;
}

Result Channel::getMode(uint32_t* mode)
{
    VOICE_OR_FAIL();
    if (mode != nullptr)
        *mode = voice->mode;
    return OK;
}

// Turns the position into frames, whatever its unit. At 44100 Hz, 500 ms become 22050 frames; in
// 16-bit stereo, 1000 bytes become 250. The result may have a fraction. A voice without a sound
// accepts the call and does nothing.
Result Channel::setPosition(uint32_t position, TimeUnit unit)
{
    VOICE_OR_FAIL();
    if (voice->sound == nullptr)
        return OK;
    const Sound::Data& sd = *voice->sound->m_Data;
    double frames = 0.0;
    switch (unit)
    {
    case TIMEUNIT_MS:
        frames = double(position) * double(sd.frequency) / 1000.0;
        break;
    case TIMEUNIT_PCM:
        frames = double(position);
        break;
    case TIMEUNIT_PCMBYTES:
        frames = double(position) / double(BytesPerSample(sd.format) * sd.channels);
        break;
    default:
        return ERR_INVALID_PARAM;
    }
    // The position must lie before the end, and on refusal the voice stays where it was. User
    // streams are exempt, as are sounds with no frames.
    if (!sd.userStream && sd.frames != 0 && frames >= double(sd.frames))
        return ERR_INVALID_PARAM;
    voice->position = frames;
    // A user stream also gets a flag, since storing the number alone does not move the source of
    // its data.
    if (sd.userStream)
        voice->pcmPositionPending = true;
    return OK;
}

// The reverse of setPosition, with fractions cut off. Bytes are counted from whole frames, so
// frame 250.7 in 16-bit stereo reads as 1000. A voice without a sound reports 0.
Result Channel::getPosition(uint32_t* position, TimeUnit unit)
{
    VOICE_OR_FAIL();
    if (position == nullptr)
        return ERR_INVALID_PARAM;
    *position = 0;
    if (voice->sound == nullptr)
        return OK;
    const Sound::Data& sd = *voice->sound->m_Data;
    switch (unit)
    {
    case TIMEUNIT_MS:
        *position = uint32_t(voice->position * 1000.0 / double(sd.frequency));
        break;
    case TIMEUNIT_PCM:
        *position = uint32_t(voice->position);
        break;
    case TIMEUNIT_PCMBYTES:
        *position = uint32_t(voice->position) * uint32_t(BytesPerSample(sd.format) * sd.channels);
        break;
    default:
        return ERR_INVALID_PARAM;
    }
    return OK;
}

// Sets the 64-bit clock value at which the voice starts or ends, handed over in two halves: high 1
// and low 0 mean 4294967296.
Result Channel::setDelay(DelayType type, uint32_t high, uint32_t low)
{
    VOICE_OR_FAIL();
    const uint64_t clock = (uint64_t(high) << 32) | uint64_t(low);
    if (type == DELAYTYPE_DSPCLOCK_START)
        voice->startClock = clock;
    else if (type == DELAYTYPE_DSPCLOCK_END)
        voice->endClock = clock;
    else
        return ERR_INVALID_PARAM;
    return OK;
}

// Splits the clock the way setDelay joins it. Either half may be skipped by passing null.
Result Channel::getDelay(DelayType type, uint32_t* high, uint32_t* low)
{
    VOICE_OR_FAIL();
    uint64_t clock = 0;
    if (type == DELAYTYPE_DSPCLOCK_START)
        clock = voice->startClock;
    else if (type == DELAYTYPE_DSPCLOCK_END)
        clock = voice->endClock;
    else
        return ERR_INVALID_PARAM;
    if (high != nullptr)
        *high = uint32_t(clock >> 32);
    if (low != nullptr)
        *low = uint32_t(clock);
    return OK;
}

// Null returns the voice to the master group, so a voice is not left without one. The voice keeps
// a bare pointer, which ChannelGroup::release resets when the group goes.
Result Channel::setChannelGroup(ChannelGroup* group)
{
    VOICE_OR_FAIL();
    voice->group = group != nullptr ? group : m_System->m_Data->master;
    return OK;
}

Result Channel::setUserData(void* data)
{
    VOICE_OR_FAIL();
    voice->userData = data;
    return OK;
}

Result Channel::getUserData(void** data)
{
    VOICE_OR_FAIL();
    if (data != nullptr)
        *data = voice->userData;
    return OK;
}

// A live voice may have no sound, for example when it plays an effect unit. The caller then gets a
// null pointer together with ERR_INVALID_HANDLE.
Result Channel::getCurrentSound(Sound** sound)
{
    VOICE_OR_FAIL();
    if (sound != nullptr)
        *sound = voice->sound;
    return voice->sound != nullptr ? OK : ERR_INVALID_HANDLE;
}

// Only a voice in 3D mode takes these. Either pointer may be null to keep the value already set.
Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    VOICE_OR_FAIL();
    if (!(voice->mode & MODE_3D))
        return ERR_NEEDS3D;
    if (position != nullptr)
        voice->position3D = *position;
    if (velocity != nullptr)
        voice->velocity3D = *velocity;
    return OK;
}

// Equal distances are accepted; a negative minimum or a maximum below the minimum is not, and then
// both old values stay.
Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    VOICE_OR_FAIL();
    if (minDistance < 0.0f || maxDistance < minDistance)
        return ERR_INVALID_PARAM;
    voice->minDistance = minDistance;
    voice->maxDistance = maxDistance;
    return OK;
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    VOICE_OR_FAIL();
    if (orientation != nullptr)
        voice->coneOrientation = *orientation;
    return OK;
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    VOICE_OR_FAIL();
    voice->coneInside = insideAngle;
    voice->coneOutside = outsideAngle;
    voice->coneOutsideVolume = outsideVolume;
    return OK;
}

Result Channel::set3DPanLevel(float level)
{
    VOICE_OR_FAIL();
    voice->panLevel = std::clamp(level, 0.0f, 1.0f);
    return OK;
}

Result Channel::set3DSpread(float degrees)
{
    VOICE_OR_FAIL();
    voice->spread = degrees;
    return OK;
}

Result Channel::set3DDopplerLevel(float level)
{
    VOICE_OR_FAIL();
    voice->dopplerLevel = level;
    return OK;
}

// Room is the only field taken over from the properties.
Result Channel::setReverbProperties(const ChannelReverbProperties* properties)
{
    VOICE_OR_FAIL();
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    voice->reverbRoom = properties->Room;
    return OK;
}

Result Channel::getWaveData(float* data, int count, int channel)
{
    VOICE_OR_FAIL();
    // A voice is asked to watch its history before it is read; a channel group's history is read
    // directly.
    voice->WatchHistory(m_System->m_Data->outputChannels);
    return voice->history.Read(data, count, channel) ? OK : ERR_INVALID_PARAM;
}

Result Channel::getSpectrum(float* data, int count, int channel, int window)
{
    VOICE_OR_FAIL();
    voice->WatchHistory(m_System->m_Data->outputChannels);
    std::vector<float> samples(size_t(count) * 2);
    // Twice count samples are fetched because ComputeSpectrum transforms count * 2 of them into
    // count bins.
    if (!voice->history.Read(samples.data(), count * 2, channel))
        return ERR_INVALID_PARAM;
    return ComputeSpectrum(samples.data(), count, window, data) ? OK : ERR_INVALID_PARAM;
}

// ---------------------------------------------------------------- sound

Result Sound::release()
{
    // The system is copied to a local because this is deleted below, while hold still has to
    // unlock the system's mutex on the way out.
    System* system = m_System;
    Hold hold(system->m_Data->lock);
    System::Data& d = *system->m_Data;
    // Voices go first, so that none is left pointing at the samples deleted below.
    for (Voice& voice : d.voices)
        if (voice.used && voice.sound == this)
            d.FreeVoice(voice);
    for (auto& driver : d.recordDrivers)
        if (driver->sound == this)
        {
            // The capture is closed before the sound goes, since a running recording would keep
            // writing into its samples.
            CloseSDLCapture(*driver);
            driver->recording = false;
            driver->sound = nullptr;
        }
    d.sounds.erase(std::remove(d.sounds.begin(), d.sounds.end(), this), d.sounds.end());
    // m_Data is reached through this, so it has to be deleted first.
    delete m_Data;
    delete this;
    return OK;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    Hold hold(m_System->m_Data->lock);
    if (type != nullptr)
        *type = m_Data->type;
    if (format != nullptr)
        *format = m_Data->format;
    if (channels != nullptr)
        *channels = m_Data->channels;
    if (bits != nullptr)
        *bits = m_Data->bits;
    return OK;
}

// Only the frequency comes from the sound; volume, pan and priority are the same for every sound.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    Hold hold(m_System->m_Data->lock);
    if (frequency != nullptr)
        *frequency = m_Data->frequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return OK;
}

Result Sound::getMode(uint32_t* mode)
{
    Hold hold(m_System->m_Data->lock);
    if (mode != nullptr)
        *mode = m_Data->mode;
    return OK;
}

// Changes the sound alone. Voices carry a mode of their own, which this call does not touch.
Result Sound::setMode(uint32_t mode)
{
    Hold hold(m_System->m_Data->lock);
    if (mode & (LOOP_OFF | LOOP_NORMAL))
        m_Data->mode = (m_Data->mode & ~uint32_t(LOOP_OFF | LOOP_NORMAL)) | (mode & (LOOP_OFF | LOOP_NORMAL));
    if (mode & (MODE_2D | MODE_3D))
        m_Data->mode = (m_Data->mode & ~uint32_t(MODE_2D | MODE_3D)) | (mode & (MODE_2D | MODE_3D));
    return OK;
}

// Milliseconds are rounded down: 22051 frames at 44100 Hz read as 500. An unknown unit leaves
// length unwritten.
Result Sound::getLength(uint32_t* length, TimeUnit unit)
{
    Hold hold(m_System->m_Data->lock);
    if (length == nullptr)
        return ERR_INVALID_PARAM;
    const Sound::Data& sd = *m_Data;
    switch (unit)
    {
    case TIMEUNIT_PCM:
        *length = sd.frames;
        break;
    case TIMEUNIT_MS:
        *length = uint32_t(double(sd.frames) * 1000.0 / double(sd.frequency));
        break;
    case TIMEUNIT_PCMBYTES:
        *length = uint32_t(uint64_t(sd.frames) * uint64_t(BytesPerSample(sd.format) * sd.channels));
        break;
    default:
        return ERR_INVALID_PARAM;
    }
    return OK;
}

// Gives direct access to the sample bytes, treating them as a ring. In a buffer of 1000 bytes,
// offset 800 and length 500 give 200 bytes at 800 and 300 from the start. The mutex stays locked
// after success, so the same thread must call unlock once for it and should do so soon, as other
// calls into the system wait.
Result Sound::lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2)
{
    // Held until unlock: nothing mixes or records into the bytes meanwhile.
    m_System->m_Data->lock.lock();
    Sound::Data& sd = *m_Data;
    const uint64_t size = sd.samples.size();
    // On refusal the mutex is given back at once, so a failed lock must not be followed by unlock.
    // User streams are refused, as is an offset at or past the end.
    if (ptr1 == nullptr || len1 == nullptr || sd.userStream || size == 0 || offset >= size || length == 0)
    {
        m_System->m_Data->lock.unlock();
        return ERR_INVALID_PARAM;
    }
    const uint64_t first = std::min<uint64_t>(length, size - offset);
    *ptr1 = sd.samples.data() + offset;
    *len1 = uint32_t(first);
    // What did not fit before the end wraps to the start, at most one whole buffer of it.
    const uint64_t second = std::min<uint64_t>(uint64_t(length) - first, size);
    if (ptr2 != nullptr)
        *ptr2 = second != 0 ? sd.samples.data() : nullptr;
    if (len2 != nullptr)
        *len2 = uint32_t(second);
    return OK;
}

// Ends the hold taken by a successful lock and must run on the same thread. The arguments are not
// used, because writes went straight into the sample memory.
Result Sound::unlock(void*, void*, uint32_t, uint32_t)
{
    m_System->m_Data->lock.unlock();
    return OK;
}

Result Sound::setUserData(void* data)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->userData = data;
    return OK;
}

Result Sound::getUserData(void** data)
{
    Hold hold(m_System->m_Data->lock);
    if (data != nullptr)
        *data = m_Data->userData;
    return OK;
}

// ---------------------------------------------------------------- effect units

Result DSP::release()
{
    // Kept in a local for the same reason as in Sound::release: the mutex must outlast this
    // object.
    System* system = m_System;
    Hold hold(system->m_Data->lock);
    System::Data& d = *system->m_Data;
    // A voice can play a unit directly; it is freed before the unit disappears.
    for (Voice& voice : d.voices)
        if (voice.used && voice.dsp == this)
            d.FreeVoice(voice);
    DetachFromGroup(this);
    d.dsps.erase(std::remove(d.dsps.begin(), d.dsps.end(), this), d.dsps.end());
    delete m_Data;
    delete this;
    return OK;
}

// Takes the unit out of its group but keeps it alive and known to the system, so
// ChannelGroup::addDSP can attach it again. Voices that play it directly go on.
Result DSP::remove()
{
    Hold hold(m_System->m_Data->lock);
    DetachFromGroup(this);
    return OK;
}

Result DSP::setBypass(bool bypass)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->bypass = bypass;
    return OK;
}

Result DSP::getBypass(bool* bypass)
{
    Hold hold(m_System->m_Data->lock);
    if (bypass != nullptr)
        *bypass = m_Data->bypass;
    return OK;
}

Result DSP::setActive(bool active)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->active = active;
    return OK;
}

Result DSP::getActive(bool* active)
{
    Hold hold(m_System->m_Data->lock);
    if (active != nullptr)
        *active = m_Data->active;
    return OK;
}

// The value is stored as given; limits such as the cutoff range are applied when the effect runs.
// A unit of type DSP_TYPE_UNKNOWN has no built-in parameters and is refused.
Result DSP::setParameter(int index, float value)
{
    Hold hold(m_System->m_Data->lock);
    if (index < 0 || index >= 16 || m_Data->type == DSP_TYPE_UNKNOWN)
        return ERR_INVALID_PARAM;
    m_Data->parameters[index] = value;
    return OK;
}

Result DSP::getParameter(int index, float* value)
{
    Hold hold(m_System->m_Data->lock);
    if (index < 0 || index >= 16 || value == nullptr)
        return ERR_INVALID_PARAM;
    *value = m_Data->parameters[index];
    return OK;
}

Result DSP::getUserData(void** data)
{
    // Read by effect callbacks on the mixer thread while it holds the lock.
    Hold hold(m_System->m_Data->lock);
    if (data != nullptr)
        *data = m_Data->userData;
    return OK;
}

Result DSP::setUserData(void* data)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->userData = data;
    return OK;
}

// ---------------------------------------------------------------- channel groups

Result ChannelGroup::release()
{
    System* system = m_System;
    Hold hold(system->m_Data->lock);
    System::Data& d = *system->m_Data;
    // The master has to survive, because voices and subgroups of other groups fall back to it.
    if (m_Data->master)
        return ERR_INVALID_PARAM;
    // Voices and subgroups fall back to the master.
    for (Voice& voice : d.voices)
        if (voice.used && voice.group == this)
            voice.group = d.master;
    // Loops over a copy, since Unparent removes entries from the very list being walked. The
    // children go to the master, not to this group's parent.
    for (ChannelGroup* child : std::vector<ChannelGroup*>(m_Data->children))
    {
        Unparent(child);
        child->m_Data->parent = d.master;
        d.master->m_Data->children.push_back(child);
    }
    // Again a copy, as DetachFromGroup shortens the list. The units themselves live on without a
    // group.
    for (DSP* dsp : std::vector<DSP*>(m_Data->dsps))
        DetachFromGroup(dsp);
    Unparent(this);
    d.groups.erase(std::remove(d.groups.begin(), d.groups.end(), this), d.groups.end());
    delete m_Data;
    delete this;
    return OK;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this)
        return ERR_INVALID_PARAM;
    Hold hold(m_System->m_Data->lock);
    // Refuse a loop: this group may not sit below the one it takes.
    for (ChannelGroup* up = this; up != nullptr; up = up->m_Data->parent)
        if (up == group)
            return ERR_INVALID_PARAM;
    // Leaving the old parent first keeps each group in one list of children only.
    Unparent(group);
    group->m_Data->parent = this;
    m_Data->children.push_back(group);
    return OK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    Hold hold(m_System->m_Data->lock);
    if (group != nullptr)
        *group = m_Data->parent;
    return OK;
}

Result ChannelGroup::addDSP(DSP* dsp)
{
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    Hold hold(m_System->m_Data->lock);
    // A unit sits in one group at a time. Adding it again to the same group moves it to the end of
    // the list.
    DetachFromGroup(dsp);
    dsp->m_Data->group = this;
    m_Data->dsps.push_back(dsp);
    return OK;
}

// The head is the unit added last, or null when the group has none.
Result ChannelGroup::getDSPHead(DSP** dsp)
{
    Hold hold(m_System->m_Data->lock);
    if (dsp != nullptr)
        *dsp = m_Data->dsps.empty() ? nullptr : m_Data->dsps.back();
    return OK;
}

Result ChannelGroup::setVolume(float volume)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->volume = volume;
    return OK;
}

Result ChannelGroup::getVolume(float* volume)
{
    Hold hold(m_System->m_Data->lock);
    if (volume != nullptr)
        *volume = m_Data->volume;
    return OK;
}

// Sets the flag of this group only; the paused flags of its voices and subgroups keep their own
// values.
Result ChannelGroup::setPaused(bool paused)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->paused = paused;
    return OK;
}

Result ChannelGroup::setMute(bool mute)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->mute = mute;
    return OK;
}

Result ChannelGroup::getWaveData(float* data, int count, int channel)
{
    Hold hold(m_System->m_Data->lock);
    return m_Data->history.Read(data, count, channel) ? OK : ERR_INVALID_PARAM;
}

Result ChannelGroup::getSpectrum(float* data, int count, int channel, int window)
{
    Hold hold(m_System->m_Data->lock);
    // A negative count would turn into a huge size, so it is raised to 0 before the buffer is
    // made.
    std::vector<float> samples(size_t(std::max(count, 0)) * 2);
    if (!m_Data->history.Read(samples.data(), count * 2, channel))
        return ERR_INVALID_PARAM;
    return ComputeSpectrum(samples.data(), count, window, data) ? OK : ERR_INVALID_PARAM;
}

// ---------------------------------------------------------------- 3D reverbs

Result Reverb::release()
{
    // As in the other release methods, the mutex must be reachable after this is deleted.
    System* system = m_System;
    Hold hold(system->m_Data->lock);
    std::vector<Reverb*>& list = system->m_Data->reverbs;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    delete m_Data;
    delete this;
    return OK;
}

Result Reverb::setActive(bool active)
{
    Hold hold(m_System->m_Data->lock);
    m_Data->active = active;
    return OK;
}

Result Reverb::getActive(bool* active)
{
    Hold hold(m_System->m_Data->lock);
    if (active != nullptr)
        *active = m_Data->active;
    return OK;
}

// A null position keeps the old one, but both distances are written each time and are not checked.
Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    Hold hold(m_System->m_Data->lock);
    if (position != nullptr)
        m_Data->position = *position;
    m_Data->minDistance = minDistance;
    m_Data->maxDistance = maxDistance;
    return OK;
}

// The properties are copied, so the caller's structure may go away after the call.
Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    Hold hold(m_System->m_Data->lock);
    m_Data->properties = *properties;
    return OK;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    Hold hold(m_System->m_Data->lock);
    *properties = m_Data->properties;
    return OK;
}
}
