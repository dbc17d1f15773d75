// The platform's movie assets and asset reader, on libavformat and libavcodec:
// an asset describes a movie's first video track; a reader decodes that track
// into BGRA sample buffers on a worker thread, a few frames ahead of its reader.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class VideoSampleBuffer;

// Protocols a movie may be read through; "concat:", "pipe:" and the like are refused.
extern const char* const kMovieProtocolWhitelist;

// A local file: a plain path or a "file:" URL.
bool IsFileMovieURL(const std::string& url);
// The path of a file URL ("file:" and "file://" prefixes removed); the text itself otherwise.
std::string MovieURLPath(const std::string& url);

struct MovieAsset
{
    std::string url;
    bool playable = false;
    // Seconds; negative when the container does not say.
    double duration = -1.0;
    int width = 0;
    int height = 0;

    // False with the reason when the URL is refused or does not open as a movie with a video track.
    static bool Load(const std::string& url, MovieAsset& out, std::string& error);
};

// Frames decoded ahead of the reader.
enum
{
    kMovieReaderQueueFrames = 4
};

class MovieReader
{
public:
    enum Status
    {
        kStatusUnknown = 0,
        kStatusReading = 1,
        kStatusCompleted = 2,
        kStatusFailed = 3,
        kStatusCancelled = 4
    };

    explicit MovieReader(const MovieAsset& asset)
        : m_Asset(asset)
    {
    }
    ~MovieReader() { CancelReading(); }
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Only file URLs are read; false with the reason otherwise, or when decoding cannot start.
    bool StartReading(std::string& error);
    // The next frame (the caller owns one reference), or null once the track ended or reading stopped.
    VideoSampleBuffer* CopyNextSampleBuffer();
    void CancelReading();
    Status status() const;
    std::string error() const;

private:
    void Decode(struct AVFormatContext* format, struct AVCodecContext* codec, int stream);
    bool Push(VideoSampleBuffer* sample);

    MovieAsset m_Asset;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<VideoSampleBuffer*> m_Queue;
    bool m_Done = false;
    bool m_Cancel = false;
    Status m_Status = kStatusUnknown;
    std::string m_Error;
    std::thread m_Worker;
};
