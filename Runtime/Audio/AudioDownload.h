// What an audio clip needs of a web download: its address, progress and the
// bytes received so far under the download's own lock. The web download object
// implements it; the clip holds one reference while it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class AudioClip;

class AudioDownload
{
public:
    virtual ~AudioDownload() {}
    virtual std::string GetUrl() const = 0;
    virtual bool IsDone() const = 0;
    // 0..1 of the expected size.
    virtual float GetProgress() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Under the lock: the bytes received so far.
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetPartialSize() const = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;
    // The clip made from the download, which the download forgets when it goes.
    virtual void SetAudioClip(AudioClip* clip) = 0;
};
