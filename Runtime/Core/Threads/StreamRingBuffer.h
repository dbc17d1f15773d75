// A stream of variable-sized records from one writer thread to one reader
// thread through a fixed ring; also a growable write buffer and a read-only view.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"

class StreamRingBuffer
{
public:
    enum Mode : int
    {
        kModeThreaded = 0, // one writer thread, one reader thread
        kModeReadOnly = 1, // reads a buffer owned by someone else
        kModeGrowable = 2, // one thread writes; the buffer grows instead of wrapping
    };

    // One per side. Position and limit belong to that side's thread; the
    // published pair is what the other side may see.
    struct PositionState
    {
        uint32_t position;
        uint32_t limit;
        uint32_t lap;
        uint32_t publishedPosition;
        uint32_t publishedLap;
    };

    StreamRingBuffer();
    ~StreamRingBuffer();
    StreamRingBuffer(const StreamRingBuffer&) = delete;
    StreamRingBuffer& operator=(const StreamRingBuffer&) = delete;

    void Create(int mode, uint32_t size);
    // The block holds the reader state, the writer state, then the ring. The block is never freed here.
    void CreateFromMemory(int mode, void* block, uint32_t blockSize);
    void CreateReadOnly(const void* buffer, uint32_t size);
    void Destroy();
    void Reset();

    // Mode 2: bytes written; otherwise the ring size.
    uint32_t GetCurrentSize() const;
    uint8_t* GetBuffer() const { return m_Buffer; }
    int GetMode() const { return m_Mode; }
    void SetGrowStep(uint32_t step) { m_GrowStep = step; }

    // Writer side: room for size bytes at an alignment-aligned position; null
    // (reported) only when the record can never fit.
    void* GetWriteDataPointer(size_t size, size_t alignment)
    {
        size_t start = Align(m_WriteCursor.position, alignment);
        size_t end = start + Align(size, alignment);
        if (end > m_WriteCursor.limit && !HandleWriteOverflow(start, end))
            return nullptr;
        m_WriteCursor.position = static_cast<uint32_t>(end);
        return m_Buffer + start;
    }

    template<typename T>
    void WriteValueType(const T& value, size_t alignment = alignof(T))
    {
        if (void* p = GetWriteDataPointer(sizeof(T), alignment))
            std::memcpy(p, &value, sizeof(T));
    }

    // Makes everything written so far visible to the reader.
    void WriteSubmitData();

    // Reader side: the next size bytes at an alignment-aligned position; null
    // (reported) only when the data can never arrive.
    const void* GetReadDataPointer(size_t size, size_t alignment)
    {
        size_t start = Align(m_ReadCursor.position, alignment);
        size_t end = start + Align(size, alignment);
        if (end > m_ReadCursor.limit && !HandleReadOverflow(start, end))
            return nullptr;
        m_ReadCursor.position = static_cast<uint32_t>(end);
        return m_Buffer + start;
    }

    template<typename T>
    T ReadValueType(size_t alignment = alignof(T))
    {
        T value{};
        if (const void* p = GetReadDataPointer(sizeof(T), alignment))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }

    // Hands everything read so far back to the writer.
    void ReadReleaseData();

    // Called at a side's limit; they may move start and end (wrap) and wait
    // for the other side. False when the record cannot ever fit.
    bool HandleWriteOverflow(size_t& start, size_t& end);
    bool HandleReadOverflow(size_t& start, size_t& end);

    // Moves a block larger than the ring through it in chunks; both sides pass
    // the same size, alignment and chunk size. A null destination discards.
    bool WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    bool ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    double GetReaderWaitTime() const { return m_ReaderWaitTime; }
    double GetWriterWaitTime() const { return m_WriterWaitTime; }

private:
    static size_t Align(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    void CreateSynchronisation();
    bool MakeWriteRoom(size_t& start, size_t& end);
    void DestroySynchronisation();
    struct Cursor;
    void Publish(PositionState& state, const Cursor& cursor);
    // The side's state takes the cursor before the class works on it, and gives it back after.
    static void StoreCursor(const Cursor& cursor, PositionState& state);
    static void LoadCursor(const PositionState& state, Cursor& cursor);
    void LoadCursors();
    void WarmLinesAhead();
    void SignalReader();
    void SignalWriter();
    bool WaitForRoom(PositionState& own, const PositionState& other, bool isWriter, size_t& start, size_t& end);
    // Threaded mode. The spin policy: looks without the lock; true with the
    // limit once the other side allows the record [start, end).
    bool PollForRoom(const PositionState& own, const PositionState& other, bool isWriter, size_t start, size_t end,
                     uint32_t& limit);
    // Records the processor the side runs on; true when the other side was
    // last seen on the same one (then it cannot run while this side spins).
    bool SharesProcessorWithOther(bool isWriter);
    // Threaded mode, the other side last seen on this side's processor and
    // not asleep: gives the processor up while the other side makes
    // progress; true with the limit once the record [.., end) is allowed.
    bool YieldForRoom(const PositionState& own, const PositionState& other, bool isWriter, size_t end, uint32_t& limit);
    // Records the processor the side runs on (when it changed).
    void NoteProcessor(bool isWriter);
    // The same at every so many submits (releases).
    void NoteProcessorNowAndThen(bool isWriter, Cursor& cursor);
    // Reader, threaded mode: drops the lines it has read from every cache
    // (or, without flush, only moves past them).
    void EvictReadLines(bool flush);
    void ReleaseReadData(bool evictLines, bool wakeWriter);
    // Publishes what was written; wakes a waiting reader when asked to.
    void SubmitData(bool wakeReader);
    // Bytes a streamed block moves between wakes of the other side.
    uint32_t StreamWakeStep() const;
    // Wakes the other side and returns false.
    bool FailStreaming(bool isWriter);
    // The sleep protocol: announces the wait and sleeps until the other side
    // allows a record ending at end; returns the limit then.
    uint32_t SleepForRoom(const PositionState& own, const PositionState& other, bool isWriter, size_t end);
    // How far a side may advance, from the other side's published state (which
    // is passed back when asked for).
    uint32_t LimitFor(const PositionState& own, const PositionState& other, bool isWriter, uint32_t* seenLap = nullptr,
                      uint32_t* seenPosition = nullptr) const;

    // The other side polls a state's published fields: each side's state
    // lives on a cache line of its own. The position and limit a side moves
    // at every record are kept in its cursor, on yet another line, and copied
    // into its state whenever the class is entered (submit, release,
    // overflow), so the polled line changes once per submit, not per record.
    static constexpr size_t kCacheLine = 64;
    struct alignas(kCacheLine) OwnState
    {
        PositionState state;
    };
    struct alignas(kCacheLine) Cursor
    {
        uint32_t position;
        uint32_t limit;
        // Writer: the lines before this position have been asked for ahead of it.
        uint32_t warmedUpTo;
        // Reader: the lines before this position have been dropped from the caches.
        uint32_t evictedUpTo;
        // Submits or releases left before the side notes its processor again.
        uint32_t untilProcessorNote;
        // Waits left at which the side sleeps without yielding first.
        uint32_t yieldBackOff;
    };

    int m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_Size;
    uint32_t m_GrowStep;
    PositionState* m_Reader;
    PositionState* m_Writer;
    bool m_OwnsBuffer;
    // Threaded mode without a process-wide barrier: every submit and release fences.
    bool m_FencedPublish;
    OwnState m_States[2];
    Cursor m_ReadCursor;
    Cursor m_WriteCursor;
    std::optional<Mutex> m_Mutex;
    std::optional<Semaphore> m_WriterSemaphore; // signalled when space is released
    std::optional<Semaphore> m_ReaderSemaphore; // signalled when data is submitted
    alignas(kCacheLine) std::atomic<int> m_WriterWaiting;
    alignas(kCacheLine) std::atomic<int> m_ReaderWaiting;
    // The processor each side last ran on when it had to wait (-1: unknown);
    // written by that side when it waits, read by the other when it waits
    // and by the reader when it drops lines.
    alignas(kCacheLine) std::atomic<int> m_ReaderProcessor{-1};
    std::atomic<int> m_WriterProcessor{-1};
    double m_ReaderWaitTime;
    double m_WriterWaitTime;
    mutable std::atomic<bool> m_ReportedPositionPastRing{false};
};
