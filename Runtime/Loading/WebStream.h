// A web stream: receives an asset-bundle payload in 128 KiB blocks on the main thread,
// decodes it on a thread of its own into a payload receiver (memory or disk cache),
// and publishes once per frame which levels of the bundle are complete.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/WebStreamFile.h"
#include "Runtime/Loading/WebStreamHeader.h"

class WebStream
{
public:
    // A cache address (URL) makes the payload go to the disk cache; null or empty keeps
    // it in memory. The reference count starts at 0: the creator retains.
    WebStream(const char* cacheAddress, int cacheVersion, uint32_t expectedCRC);
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    void Retain();
    void Release();

    // Main thread: copies the bytes into blocks for the decoder; waits while the stream
    // holds its maximum of blocks. Returns isDone.
    bool FeedData(const uint8_t* bytes, size_t count, bool isDone);
    bool IsFinished() const;
    void UpdateProgress();
    // Waits for the decoder thread to end, then publishes.
    void WaitAndUpdateProgress();
    float GetProgressForLevel(int index);
    float GetProgress();

    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    std::string GetErrorMessage();
    bool IsDecodeComplete() const { return m_DecodeComplete.load(std::memory_order_acquire); }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    int GetLevelsAvailable() const { return m_LevelsAvailable; }
    // Valid once the decoder parsed it (IsHeaderParsed).
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    const WebStreamHeader& GetHeader() const { return m_Header; }
    // The receiver, null until the first block was decoded. Callers hold no lock: it is
    // only deleted with the stream.
    WebStreamFile* GetFileStream() const { return m_FileStream.load(std::memory_order_acquire); }
    const std::string& GetCacheAddress() const { return m_CacheAddress; }
    bool HasCacheAddress() const { return m_HasCacheAddress.load(std::memory_order_acquire); }
    int GetCacheVersion() const { return m_CacheVersion; }
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    void SetAssetBundleInstanceID(int id) { m_AssetBundleInstanceID = id; }
    void SetDecoderPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    int GetBlocksHeld() const { return m_BlocksHeld.load(); }

private:
    friend void StopAllWebStreams();
    ~WebStream();
    static int DecoderThread(void* userData);
    void DecodeLoop();
    bool ProcessBlock(const uint8_t* bytes, size_t count);
    void CreateFileStream();
    void Fail(const std::string& message);
    uint8_t* AcquireBlock();
    void ReleaseBlock(uint8_t* block);
    // Waits up to 50 ms for the other side to change something.
    uint64_t WakeGeneration();
    void WaitForWake(uint64_t seen);
    void Wake();

    struct BlockNode
    {
        size_t used;
        uint8_t* block;
    };

    std::atomic<int> m_BlocksHeld{0};
    std::string m_CacheAddress;
    std::atomic<bool> m_HasCacheAddress{false};
    int m_CacheVersion;
    int m_LevelsAvailable = 0;
    int m_RefCount = 0; // under the pending-list mutex
    std::atomic<uint64_t> m_PayloadProcessed{0};
    int m_AssetBundleInstanceID = 0;
    uint32_t m_ExpectedCRC;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_AllReceived{false};
    std::atomic<bool> m_DecodeComplete{false};
    std::atomic<bool> m_Error{false};
    bool m_OnPendingList = false; // under the pending-list mutex
    std::mutex m_ErrorMutex;
    std::string m_ErrorMessage;
    WebStreamHeader m_Header;
    Thread m_Thread;
    std::atomic<WebStreamFile*> m_FileStream{nullptr};
    Mutex m_BlockListMutex;
    std::list<BlockNode> m_Blocks;
    std::mutex m_WakeMutex;
    std::condition_variable m_WakeCondition;
    uint64_t m_WakeGeneration = 0;
};

// Once per frame: publishes the progress of every stream whose levels are not all available.
void UpdateAllWebStreams();
// Shut-down: aborts the pending streams' decoders and empties the list and the block pool.
void StopAllWebStreams();
