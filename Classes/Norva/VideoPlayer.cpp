/*
 * Turns a movie file into a playback clock plus a texture for the frame due on it. loadVideo fills
 * the asset and marks the player ready; playToTexture then builds the reader and starts time
 * running, and curFrameTexture pulls decoded samples up to the current time. That time is not
 * counted frame by frame but derived from an anchor pair and the rate, which pause, resume and
 * seekTo move. unloadPlayer returns the playback state to its start and also runs before each
 * load.
 */
#include "Classes/Norva/VideoPlayer.h"

#include <cstdio>
#include "Platform/App/DisplayLink.h"
#include "Platform/CoreVideo/VideoBuffers.h"

namespace
{
void ReportError(const char* category, const std::string& text) { printf("[%s]Error: %s\n", category, text.c_str()); }
}

VideoPlayer::VideoPlayer(Clock clock)
    : m_Clock(clock ? clock : &DisplayLink::MonotonicSeconds)
{
}

// Anchor time plus the clock seconds passed since the anchor, times the rate. With an anchor of
// 2.0 taken at clock 10, a clock of 13 gives 5.0, or 4.0 if the movie lasts 4 seconds. A duration
// of 0 or less sets no upper limit.
double VideoPlayer::currentTime() const
{
    double time = m_AnchorTime + (m_Rate != 0.0 ? (m_Clock() - m_AnchorClock) * m_Rate : 0.0);
    const double duration = m_Asset.duration;
    return duration > 0.0 && time > duration ? duration : time;
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    unloadPlayer();
    std::string error;
    MovieAsset asset;
    if (!MovieAsset::Load(url, asset, error))
    {
        ReportError("prepareAsset", error);
        // rfind with position 0 can only match at the start, so this is a prefix test: a refused
        // protocol gives false, while other load errors give true and leave readyToPlay false.
        return error.rfind("protocol not allowed", 0) != 0;
    }
    if (!asset.playable)
    {
        ReportError("prepareAsset", "Item cannot be played");
        return true;
    }
    m_Asset = asset;
    m_VideoWidth = asset.width;
    m_VideoHeight = asset.height;
    m_PlayerReady = true;
    if (m_Delegate)
        m_Delegate->onPlayerReady();
    return true;
}

bool VideoPlayer::playToTexture()
{
    // The result of prepareReader is not used here: time runs even if no reader could be made, and
    // curFrameTexture then answers 0.
    if (!m_PlayerReady)
        return false;
    prepareReader();
    m_LastFrameTimestamp = m_CurFrameTimestamp = 0.0;
    m_HasFrame = false;
    m_AnchorClock = m_Clock();
    m_Rate = 1.0;
    return true;
}

bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    cleanupAssetReader();
    if (!IsFileMovieURL(m_Asset.url))
    {
        ReportError("prepareReader", "non-file url. no video to texture.");
        return false;
    }
    m_Reader = std::make_unique<MovieReader>(m_Asset);
    std::string error;
    if (m_Reader->StartReading(error))
    {
        cleanupCVTextureCache();
        InitVideoSampling(&m_Sampling);
        m_SamplingReady = true;
    }
    else
        ReportError("prepareReader", error);
    return false;
}

// The frame due at the player's time is the last one not later than it, so the
// reader is read one frame ahead and that frame waits until it is due.
uintptr_t VideoPlayer::curFrameTexture()
{
    if (!m_Reader)
        return 0;
    // Without a texture cache the sampling record keeps no texture to answer, so
    // the player keeps the last frame's own.
    uintptr_t texture = m_SamplingReady ? GetSampledTexture(&m_Sampling) : 0;
    if (texture == 0)
        texture = m_Texture;
    const double now = currentTime();
    // An unchanged time, as while paused, needs no new frame. m_CurTime starts at -1, so the first
    // call at time 0 still gets through.
    if (now == m_CurTime || (!m_Next && m_Reader->status() != MovieReader::kStatusReading))
        return texture;
    m_CurTime = now;
    for (;;)
    {
        if (!m_Next)
        {
            m_Next = m_Reader->CopyNextSampleBuffer();
            if (!m_Next)
                break;
            ++m_SamplesRead;
        }
        // The first sample is taken whatever its time, so there is something to show. With frames
        // at 0, 0.033 and 0.066 and a time of 0.05, the loop ends holding 0.033 as m_Sample and
        // 0.066 as m_Next.
        if (m_Sample && m_Next->presentationTime() > m_CurTime)
            break;
        if (m_Sample)
            m_Sample->Release();
        m_Sample = m_Next;
        m_Next = nullptr;
        m_CurFrameTimestamp = m_Sample->presentationTime();
    }
    if (m_Sample && (!m_HasFrame || m_LastFrameTimestamp < m_CurFrameTimestamp))
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        m_HasFrame = true;
        int width = 0, height = 0;
        texture = m_Texture = SampleVideoBuffer(&m_Sampling, m_Sample, &width, &height);
        m_VideoWidth = width;
        m_VideoHeight = height;
    }
    return texture;
}

void VideoPlayer::pause()
{
    if (!m_PlayerReady || m_Rate == 0.0)
        return;
    // The time reached must be stored while the rate is still 1; once the rate is 0, currentTime
    // answers the anchor alone.
    m_AnchorTime = currentTime();
    m_Rate = 0.0;
}

void VideoPlayer::resume()
{
    if (!m_PlayerReady || m_Rate != 0.0)
        return;
    m_AnchorClock = m_Clock();
    m_Rate = 1.0;
}

void VideoPlayer::seekTo(double seconds)
{
    m_AnchorTime = seconds;
    m_AnchorClock = m_Clock();
    m_LastFrameTimestamp = m_CurFrameTimestamp = seconds;
    m_FinishedTold = false;
}

void VideoPlayer::update()
{
    if (!m_PlayerReady || m_FinishedTold || m_Rate == 0.0 || m_Asset.duration <= 0.0 || currentTime() < m_Asset.duration)
        return;
    m_FinishedTold = true;
    if (m_Delegate)
        m_Delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::cleanupCVTextureCache()
{
    for (VideoSampleBuffer** sample : {&m_Sample, &m_Next})
    {
        if (*sample)
            (*sample)->Release();
        *sample = nullptr;
    }
    // Only a record that InitVideoSampling has set up is released.
    if (m_SamplingReady)
        ReleaseVideoSampling(&m_Sampling);
    m_Texture = 0;
    m_SamplingReady = false;
}

void VideoPlayer::cleanupAssetReader() { m_Reader.reset(); }

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    m_Asset = MovieAsset();
    m_VideoWidth = m_VideoHeight = 0;
    m_Rate = m_AnchorTime = m_AnchorClock = 0.0;
    m_CurTime = -1.0;
    m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_HasFrame = false;
    m_PlayerReady = false;
    m_FinishedTold = false;
}
