// Plays a movie file into a texture: the asset reader decodes the first video
// track beside playback, and each curFrameTexture answers the texture of the
// frame due at the player's time, made through the video-sampling record. The
// player's time runs on an injectable clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include "Classes/Norva/CMVideoSampling.h"
#include "Platform/AVFoundation/MovieAsset.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

class VideoPlayer
{
public:
    // Seconds on a monotonic clock.
    typedef double (*Clock)();

    explicit VideoPlayer(Clock clock = nullptr);
    ~VideoPlayer() { unloadPlayer(); }
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url) { return IsFileMovieURL(url); }

    // False when the URL is refused; a movie that does not open is reported and
    // leaves the player unready.
    bool loadVideo(const std::string& url);
    bool playToTexture();
    bool isPlaying() const { return m_PlayerReady && m_Rate != 0.0; }
    void pause();
    void resume();
    void rewind() { seekTo(0.0); }
    void seekTo(double seconds);
    // The texture of the frame due now (0 when none).
    uintptr_t curFrameTexture();
    void unloadPlayer();
    // Tells the delegate once when playback reached the end; called once a frame.
    void update();

    bool readyToPlay() const { return m_PlayerReady; }
    int videoWidth() const { return m_VideoWidth; }
    int videoHeight() const { return m_VideoHeight; }
    float durationSeconds() const { return m_Asset.duration > 0.0 ? float(m_Asset.duration) : 0.0f; }
    double currentTime() const;
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }
    // Samples taken from the reader so far.
    int samplesRead() const { return m_SamplesRead; }

private:
    bool prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();

    Clock m_Clock;
    VideoPlayerDelegate* m_Delegate = nullptr;
    MovieAsset m_Asset;
    std::unique_ptr<MovieReader> m_Reader;
    VideoSampleBuffer* m_Sample = nullptr;
    VideoSampleBuffer* m_Next = nullptr;
    CMVideoSampling m_Sampling = {};
    bool m_SamplingReady = false;
    uintptr_t m_Texture = 0;
    // Playback: the time at the last start, seek or pause, and the clock then.
    double m_Rate = 0.0;
    double m_AnchorTime = 0.0;
    double m_AnchorClock = 0.0;
    bool m_FinishedTold = false;
    double m_CurTime = -1.0;
    double m_CurFrameTimestamp = 0.0;
    double m_LastFrameTimestamp = 0.0;
    bool m_HasFrame = false;
    int m_VideoWidth = 0;
    int m_VideoHeight = 0;
    bool m_PlayerReady = false;
    int m_SamplesRead = 0;
};
