/*
 * Opens movies through libavformat, either to fill a MovieAsset with the video track's size,
 * duration and decodability, or to decode that track for a MovieReader. StartReading opens the
 * container and decoder on the caller's thread, then hands both to a worker running Decode, which
 * converts frames to BGRA and passes them through Push into a bounded queue that
 * CopyNextSampleBuffer empties. Both sides share the queue, its flags and one condition variable
 * under m_Mutex. CancelReading, which the destructor also runs, wakes both sides, joins the worker
 * and releases the frames left over.
 */
#include "Platform/AVFoundation/MovieAsset.h"

#include "Platform/CoreVideo/VideoBuffers.h"
#include <cstdio>
#include <cctype>
#include <cstring>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

// libavformat also applies this list to the protocols that others run on, so tcp and tls must stay
// for http and https to open. SchemeAllowed repeats the same five names; change both together.
const char* const kMovieProtocolWhitelist = "file,http,https,tcp,tls";

namespace
{
// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The protocol before the first ':' (lower case) as libavformat reads it; "" for a
// path whose first ':' comes after a '/'.
std::string SchemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || url.find('/') < colon)
        return "";
    std::string scheme = url.substr(0, colon);
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char& c : scheme)
        c = char(tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool SchemeAllowed(const std::string& scheme)
{
    return scheme.empty() || scheme == "file" || scheme == "http" || scheme == "https" || scheme == "tcp" || scheme == "tls";
}

std::string AvError(int code)
{
    // av_strerror writes a generic message even for codes it does not know, so the text is usable
    // either way.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Opens the container through the whitelisted protocols only.
int OpenInput(const std::string& url, AVFormatContext** format)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kMovieProtocolWhitelist, 0);
    // File URLs are reduced to a bare path here, so Load and StartReading can pass the asset's URL
    // unchanged.
    const std::string location = IsFileMovieURL(url) ? MovieURLPath(url) : url;
    const int result = avformat_open_input(format, location.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not consume in the dictionary, which the
    // caller has to free on success and failure alike.
    av_dict_free(&options);
    return result;
}
}

bool IsFileMovieURL(const std::string& url)
{
    const std::string scheme = SchemeOf(url);
    return scheme.empty() || scheme == "file";
}

std::string MovieURLPath(const std::string& url)
{
    if (StartsWith(url, "file://"))
        return url.substr(7);
    if (StartsWith(url, "file:"))
        return url.substr(5);
    return url;
}

bool MovieAsset::Load(const std::string& url, MovieAsset& out, std::string& error)
{
    if (!SchemeAllowed(SchemeOf(url)))
    {
        error = "protocol not allowed: " + SchemeOf(url);
        return false;
    }
    AVFormatContext* format = nullptr;
    int result = OpenInput(url, &format);
    // A failed avformat_open_input has already freed the context, so nothing is left to close on
    // this path.
    if (result < 0)
    {
        error = AvError(result);
        return false;
    }
    result = avformat_find_stream_info(format, nullptr);
    // A failed stream probe skips the search and carries its code into stream, so one check below
    // covers both failures.
    const int stream = result < 0 ? result : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
    {
        error = result < 0 ? AvError(result) : "no video track";
        avformat_close_input(&format);
        return false;
    }
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    // Resetting out clears values from an earlier load, so duration stays -1 when the container
    // gives none. On failure out is left untouched.
    out = MovieAsset();
    out.url = url;
    out.playable = avcodec_find_decoder(parameters->codec_id) != nullptr;
    out.width = parameters->width;
    out.height = parameters->height;
    // The container's duration counts in units of AV_TIME_BASE (1000000 per second): 2500000
    // becomes 2.5 seconds.
    if (format->duration != AV_NOPTS_VALUE)
        out.duration = double(format->duration) / AV_TIME_BASE;
    // parameters points into format, so it must not be used after this call.
    avformat_close_input(&format);
    return true;
}

std::string MovieReader::error() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Error;
}

MovieReader::Status MovieReader::status() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Reading goes on until the last decoded frame was taken.
    return m_Status == kStatusCompleted && !m_Queue.empty() ? kStatusReading : m_Status;
}

bool MovieReader::StartReading(std::string& error)
{
    // A reader starts once: a failed, finished or cancelled run leaves a status other than
    // unknown. A refused URL, below, does not change the status.
    if (m_Worker.joinable() || m_Status != kStatusUnknown)
    {
        error = "reading already started";
        return false;
    }
    if (!IsFileMovieURL(m_Asset.url))
    {
        error = "not a file URL";
        return false;
    }
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;
    int result = OpenInput(m_Asset.url, &format);
    if (result >= 0)
        result = avformat_find_stream_info(format, nullptr);
    if (result >= 0)
        result = stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (result >= 0)
    {
        const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        // No decoder and a failed context allocation both leave codec null and are reported as
        // decoder not found.
        result = codec ? avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) : AVERROR_DECODER_NOT_FOUND;
        if (result >= 0)
            result = avcodec_open2(codec, decoder, nullptr);
    }
    if (result < 0)
    {
        error = AvError(result);
        // Both calls accept null pointers, so this cleanup serves a failure at any of the steps
        // above.
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status = kStatusFailed;
        m_Error = error;
        return false;
    }
    // Set before the thread exists; otherwise a very short movie could finish first and have its
    // final status overwritten. From here the worker owns format and codec.
    m_Status = kStatusReading;
    m_Worker = std::thread([this, format, codec, stream] { Decode(format, codec, stream); });
    return true;
}

// Takes over the caller's reference: the sample ends up in the queue or is released. Blocks while
// four frames are waiting, which keeps decoding from running far ahead; false tells Decode to
// stop.
bool MovieReader::Push(VideoSampleBuffer* sample)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Cancel || m_Queue.size() < kMovieReaderQueueFrames; });
    if (m_Cancel)
    {
        sample->Release();
        return false;
    }
    m_Queue.push_back(sample);
    m_Changed.notify_all();
    return true;
}

void MovieReader::Decode(AVFormatContext* format, AVCodecContext* codec, int stream)
{
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    const AVRational timeBase = format->streams[stream]->time_base;
    std::string failure;
    bool draining = false, running = true;
    while (running)
    {
        int result = avcodec_receive_frame(codec, frame);
        // EAGAIN means the decoder needs more input before it can give a frame, so one packet is
        // read and the loop asks again. One packet may yield no frame or several.
        if (result == AVERROR(EAGAIN) && !draining)
        {
            result = av_read_frame(format, packet);
            if (result < 0)
            {
                draining = true;
                // A null packet starts draining: frames the decoder still holds for reordering
                // come out before AVERROR_EOF ends the loop.
                avcodec_send_packet(codec, nullptr);
            }
            else
            {
                if (packet->stream_index == stream && (result = avcodec_send_packet(codec, packet)) < 0)
                    failure = AvError(result);
                av_packet_unref(packet);
                running = failure.empty();
            }
            continue;
        }
        if (result < 0)
        {
            if (result != AVERROR_EOF && result != AVERROR(EAGAIN))
                failure = AvError(result);
            break;
        }
        VideoPixelBufferAttributes attributes;
        attributes.width = frame->width;
        attributes.height = frame->height;
        VideoPixelBuffer* image = nullptr;
        // The cached context is reused until the frame size or format changes. Source and target
        // sizes are equal, so only the pixel format is converted.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                      frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (scaler == nullptr || VideoPixelBuffer::Create(attributes, &image) != kVideoReturnSuccess)
        {
            failure = "cannot convert frames of this size or format";
            break;
        }
        uint8_t* planes[1] = {image->Lock()};
        const int strides[1] = {image->bytesPerRow()};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        image->Unlock();
        // Timestamps count in the stream's time base: 45000 at 1/90000 is 0.5 seconds. A frame
        // without a timestamp gets 0.
        const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : 0;
        VideoSampleBuffer* sample = VideoSampleBuffer::Create(image, double(pts) * av_q2d(timeBase));
        image->Release();
        av_frame_unref(frame);
        running = Push(sample);
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Done = true;
    // After a cancel the status set by CancelReading stands. The notification below wakes a reader
    // waiting on an empty queue.
    if (!m_Cancel)
    {
        m_Status = failure.empty() ? kStatusCompleted : kStatusFailed;
        m_Error = failure;
    }
    m_Changed.notify_all();
}

VideoSampleBuffer* MovieReader::CopyNextSampleBuffer()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The joinable test makes a call before StartReading return null instead of waiting forever.
    // Frames still queued after decoding ends are handed out before null.
    m_Changed.wait(lock, [this] { return m_Cancel || m_Done || !m_Queue.empty() || !m_Worker.joinable(); });
    if (m_Queue.empty())
        return nullptr;
    VideoSampleBuffer* sample = m_Queue.front();
    m_Queue.pop_front();
    m_Changed.notify_all();
    return sample;
}

void MovieReader::CancelReading()
{
    {
        // This lock must be gone before the join: the worker needs the mutex in Push and at the
        // end of Decode, so holding it would deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Cancel = true;
        if (m_Status == kStatusReading)
            m_Status = kStatusCancelled;
        m_Changed.notify_all();
    }
    if (m_Worker.joinable())
        m_Worker.join();
    // With the worker joined nothing more can be queued, so the references released here are the
    // last ones the queue holds.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (VideoSampleBuffer* sample : m_Queue)
        sample->Release();
    m_Queue.clear();
}
