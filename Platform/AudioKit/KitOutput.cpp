// The kit's ends: SDL2 audio output and capture, the stepped sink's WAV file,
// and the WAV file that stands in for a microphone.
#include <SDL.h>
#include <mutex>
#include <sndfile.h>
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/internal/KitInternal.h"

namespace AudioKit
{
namespace
{
// Moves samples between the mixer and the outside: SDL devices and WAV files. Output is pushed,
// with blocks queued on a device that has no callback, while capture arrives on SDL's own thread
// and waits in the driver's buffer under captureLock. An open device holds one count on SDL's
// audio subsystem and its close gives that count back, so the two must stay paired. A zero device
// id or null file means closed, and the close calls return early on it.
std::mutex g_SDLLock;
int g_SDLUsers = 0;

// The count rises only on success, so a caller that got false must not call ReleaseSDLAudio.
bool AcquireSDLAudio()
{
    std::lock_guard<std::mutex> hold(g_SDLLock);
    if (g_SDLUsers == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    ++g_SDLUsers;
    return true;
}

void ReleaseSDLAudio()
{
    std::lock_guard<std::mutex> hold(g_SDLLock);
    if (g_SDLUsers > 0 && --g_SDLUsers == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on SDL's audio thread and takes only captureLock, not the system's lock. The length is in
// bytes: 4096 bytes are 1024 mono floats. On overflow the oldest samples go first.
void CaptureCallback(void* user, Uint8* stream, int length)
{
    RecordDriver& driver = *static_cast<RecordDriver*>(user);
    const float* in = reinterpret_cast<const float*>(stream);
    std::lock_guard<std::mutex> hold(driver.captureLock);
    driver.captured.insert(driver.captured.end(), in, in + size_t(length) / sizeof(float));
    // A second of backlog at most.
    if (driver.captured.size() > 192000)
        driver.captured.erase(driver.captured.begin(), driver.captured.end() - 192000);
}
}

int CountSDLOutputDevices()
{
    if (!AcquireSDLAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    ReleaseSDLAudio();
    // The dummy driver lists none and still plays.
    return count < 0 ? 1 : count;
}

bool OpenSDLOutput(System::Data& d)
{
    if (!AcquireSDLAudio())
        return false;
    SDL_AudioSpec want = {};
    want.freq = d.rate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(d.outputChannels);
    want.samples = Uint16(d.bufferLength);
    SDL_AudioSpec have = {};
    // Allowing no changes makes SDL convert to the wanted format itself, so the values in have
    // need no check.
    d.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.sdlDevice == 0)
    {
        ReleaseSDLAudio();
        return false;
    }
    SDL_PauseAudioDevice(d.sdlDevice, 0);
    return true;
}

// A block that finds eight or more already queued is dropped, which bounds the delay. With 1024
// stereo frames per block the limit is 8 * 1024 * 4 * 2 = 65536 bytes.
void QueueSDLOutput(System::Data& d, const float* frames, unsigned count)
{
    // The device keeps a few blocks queued; the mixer runs at the output rate.
    if (SDL_GetQueuedAudioSize(d.sdlDevice) < 8u * d.bufferLength * sizeof(float) * unsigned(d.outputChannels))
        SDL_QueueAudio(d.sdlDevice, frames, Uint32(count * sizeof(float) * unsigned(d.outputChannels)));
}

void CloseSDLOutput(System::Data& d)
{
    if (d.sdlDevice == 0)
        return;
    SDL_CloseAudioDevice(d.sdlDevice);
    d.sdlDevice = 0;
    ReleaseSDLAudio();
}

void OpenSinkFile(System::Data& d)
{
    if (d.settings.sinkPath.empty())
        return;
    SF_INFO info = {};
    info.samplerate = d.rate;
    info.channels = d.outputChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    d.sinkFile = sf_open(d.settings.sinkPath.c_str(), SFM_WRITE, &info);
}

void WriteSinkFile(System::Data& d, const float* frames, unsigned count)
{
    if (d.sinkFile != nullptr)
        sf_writef_float(static_cast<SNDFILE*>(d.sinkFile), frames, sf_count_t(count));
}

void CloseSinkFile(System::Data& d)
{
    if (d.sinkFile == nullptr)
        return;
    sf_close(static_cast<SNDFILE*>(d.sinkFile));
    d.sinkFile = nullptr;
}

// On failure samples and rate keep their old values. The frame limit bounds the buffer's size
// before it is allocated, and a short read shortens the result. For a stereo file the loop takes
// items 0, 2, 4 and so on.
bool LoadMicrophoneFile(const std::string& path, std::vector<int16_t>& samples, int& rate)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    if (info.channels < 1 || info.samplerate <= 0 || info.frames < 0 || info.frames > (sf_count_t(1) << 28))
    {
        sf_close(file);
        return false;
    }
    std::vector<int16_t> interleaved(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_short(file, interleaved.data(), info.frames);
    sf_close(file);
    // The first channel is the microphone's.
    samples.resize(size_t(std::max<sf_count_t>(got, 0)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = interleaved[i * size_t(info.channels)];
    rate = info.samplerate;
    return true;
}

void ListSDLCaptureDevices(std::vector<std::string>& names)
{
    if (!AcquireSDLAudio())
        return;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1))
            names.push_back(name);
    ReleaseSDLAudio();
}

bool OpenSDLCapture(RecordDriver& driver, int rate)
{
    if (!AcquireSDLAudio())
        return false;
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &CaptureCallback;
    // SDL keeps this address until the device closes, so the driver must not move or be destroyed
    // while it is open.
    want.userdata = &driver;
    SDL_AudioSpec have = {};
    driver.sdlDevice = SDL_OpenAudioDevice(driver.name.c_str(), 1, &want, &have, 0);
    if (driver.sdlDevice == 0)
    {
        ReleaseSDLAudio();
        return false;
    }
    SDL_PauseAudioDevice(driver.sdlDevice, 0);
    return true;
}

void CloseSDLCapture(RecordDriver& driver)
{
    if (driver.sdlDevice == 0)
        return;
    // The close waits for a running callback to finish. Taking captureLock before it could
    // deadlock, as the callback needs that lock.
    SDL_CloseAudioDevice(driver.sdlDevice);
    driver.sdlDevice = 0;
    ReleaseSDLAudio();
    std::lock_guard<std::mutex> hold(driver.captureLock);
    driver.captured.clear();
}
}
