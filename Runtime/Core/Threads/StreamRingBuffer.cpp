// Ring positions, the wrap and the sleep/wake handshake between the writer and
// the reader; the growable and read-only forms share the same record protocol.
#include "Runtime/Core/Threads/StreamRingBuffer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__)
#include <cpuid.h>
#include <immintrin.h>
#endif
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
const uint32_t kDefaultGrowStep = 8192;
const uint32_t kStreamingChunkMarker = 1234;
const MemLabelId kStreamRingBufferLabel = kMemUtility;

// Published fields: a release store pairs with an acquire load, so the
// records behind a published position are visible with it.
uint32_t LoadShared(const uint32_t& field) { return std::atomic_ref<const uint32_t>(field).load(std::memory_order_acquire); }

// The order is a template argument: a compiler may treat an order known
// only at run time as sequentially consistent (a locked exchange).
template<std::memory_order Order = std::memory_order_release>
void StoreShared(uint32_t& field, uint32_t value)
{
    std::atomic_ref<uint32_t>(field).store(value, Order);
}

// How long a side polls the other's published state before it announces a
// wait and sleeps: about one large chunk of the other side's work.
const std::chrono::microseconds kPollBeforeSleep(50);
// A side that shares its processor with the other gives it up this many
// times in a row without the other side publishing before it sleeps.
const int kIdleYields = 4;
// A yield that found nothing new after this long gave the processor to a
// third thread for a slice; the side then sleeps at this many waits
// without yielding first.
const std::chrono::microseconds kLostSliceYield(500);
const uint32_t kWaitsWithoutYield = 64;
// Submits (releases) between two notes of the side's processor.
const uint32_t kProcessorNoteInterval = 15;

// A side that has to wait first asks for this much more than it needs (at
// most a quarter of the ring), while the other side keeps publishing, for
// at most kBatchWait. Taking each record as soon as it is published makes
// the two sides pull the published state's line and the record's lines
// between their cores at every record; a batch lets the other side run
// ahead on lines of its own.
const size_t kWaitBatch = 16384;
const std::chrono::microseconds kBatchWait(10);

// Each look at the other side's published state takes its line from that
// side, and its next publication pays to take it back. While holding out,
// looks that find progress come twice as far apart each time, up to this
// many pauses (about two microseconds), so a batch costs the publishing
// side a few such transfers instead of one a record.
const int kMaxPollPauses = 64;
// Holding out ends once the other side has published nothing for the last
// look's spacing and this many pauses more (a quarter of a microsecond
// while looks are close): it may be done for now.
const int kQuietPauses = 8;

// The spin policy of a side that came up short: how it looks at the other
// side's published state before it gives up and sleeps. After a first look
// it holds out for a batch (see kWaitBatch), spacing its looks out while
// the other side keeps publishing, then takes what is there; without a
// batch to hold out for it looks until kPollBeforeSleep has passed.
class RoomPoll
{
public:
    // end: what the side needs; batchEnd: the end of the batch it would rather have.
    RoomPoll(size_t end, size_t batchEnd, bool batching)
        : m_End(end)
        , m_BatchEnd(batchEnd)
        , m_WantEnd(end)
        , m_Batching(batching)
    {
    }

    // The end the next look must find published.
    size_t WantedEnd() const { return m_WantEnd; }

    // After look number round found only limit: false once the side should
    // stop looking; otherwise it pauses for a moment and looks again.
    bool KeepLooking(int round, uint32_t limit)
    {
        if (round == 0)
        {
            const auto now = std::chrono::steady_clock::now();
            m_BatchUntil = now + kBatchWait;
            m_PollEnd = now + kPollBeforeSleep;
            m_LastLimit = limit;
            if (m_Batching)
                m_WantEnd = m_BatchEnd;
        }
        else if (m_Batching)
        {
            bool stop = false;
            if (limit != m_LastLimit)
            {
                m_LastLimit = limit;
                m_QuietPauses = 0;
                m_Pauses = std::min(2 * m_Pauses, kMaxPollPauses);
            }
            else
            {
                m_QuietPauses += m_Pauses;
                stop = m_QuietPauses >= m_Pauses + kQuietPauses;
            }
            // Spaced-out looks read the clock every time, close ones every eighth.
            if (!stop && (m_Pauses >= 16 || (round & 7) == 7))
                stop = std::chrono::steady_clock::now() >= m_BatchUntil;
            if (stop)
            {
                // Take what is there.
                m_Batching = false;
                m_WantEnd = m_End;
                m_Pauses = 1;
            }
        }
        else if ((round & 63) == 7 && std::chrono::steady_clock::now() >= m_PollEnd)
        {
            return false;
        }
        for (int i = 0; i < m_Pauses; ++i)
            CpuRelax();
        return true;
    }

private:
    const size_t m_End;
    const size_t m_BatchEnd;
    size_t m_WantEnd;
    bool m_Batching;
    uint32_t m_LastLimit = 0;
    int m_Pauses = 1;
    int m_QuietPauses = 0;
    std::chrono::steady_clock::time_point m_BatchUntil{};
    std::chrono::steady_clock::time_point m_PollEnd{};
};

// A streamed block at least this large is written into a threaded ring
// past the writer's caches, and read out of it into the destination past
// the reader's. The reader then takes the ring's lines from memory: taking
// them modified out of another core's cache costs more on machines whose
// cores sit on several dies. A destination this large would only push out
// what the reader still needs, and plain stores into it read every line
// before writing it (as a large memcpy does not).
const uint32_t kStreamingStoreBytes = 4u << 20;

// Copies with stores that bypass the caches, then orders them before any
// later store (the chunk's marker and its publication): streamed stores are
// weakly ordered even against a release store.
void CopyPastCaches(uint8_t* destination, const uint8_t* source, size_t size)
{
#if defined(__SSE2__)
    const size_t head = std::min(size, static_cast<size_t>(-reinterpret_cast<uintptr_t>(destination) & 15));
    std::memcpy(destination, source, head);
    size_t offset = head;
    for (; offset + 64 <= size; offset += 64)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + offset));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + offset + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + offset + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + offset + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + offset), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + offset + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + offset + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + offset + 48), d);
    }
    std::memcpy(destination + offset, source + offset, size - offset);
    _mm_sfence();
#else
    std::memcpy(destination, source, size);
#endif
}

// At each submit of small records, a threaded ring's writer asks for the
// released lines up to this far ahead of it. Each one sits in the
// reader's cache, where the reader left it a lap ago; taking it for
// writing only when a store reaches it stalls the writer for a transfer
// between the two cores at every line, which costs most when they sit on
// different dies.
const uint32_t kWarmAheadBytes = 4096;

void PrefetchForWriting(uint8_t* begin, uint8_t* end)
{
    for (uint8_t* line = begin; line < end; line += 64)
    {
#if defined(__x86_64__) || defined(__i386__)
        // Processors without the instruction run it as a no-op.
        asm volatile("prefetchw %0" : : "m"(*line));
#else
        __builtin_prefetch(line, 1, 3);
#endif
    }
}

// Once the reader has taken a line, it drops it from every cache (its own
// and the writer's). The writer's next lap then fetches the line from
// memory, which the processor streams ahead for, instead of taking it from
// the reader's cache one line at a time; the reader's lines meanwhile come
// from wherever the writer left them. On machines whose cores sit on several
// dies, a ring moving small records between cores otherwise runs several
// times slower than memory for long stretches.
#if defined(__SSE2__)
bool HasOptimisedLineFlush()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_CLFLUSHOPT) != 0;
}

__attribute__((target("clflushopt"))) void FlushLinesOptimised(const uint8_t* begin, const uint8_t* end)
{
    for (const uint8_t* line = begin; line < end; line += 64)
        _mm_clflushopt(const_cast<uint8_t*>(line));
}

void FlushLinesOrdered(const uint8_t* begin, const uint8_t* end)
{
    for (const uint8_t* line = begin; line < end; line += 64)
        _mm_clflush(line);
}
#endif

// The lines that [begin, end) touches.
void EvictLines(const uint8_t* begin, const uint8_t* end)
{
    begin = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(begin) & ~uintptr_t(63));
#if defined(__SSE2__)
    static const bool optimised = HasOptimisedLineFlush();
    if (optimised)
        FlushLinesOptimised(begin, end);
    else
        FlushLinesOrdered(begin, end);
#else
    (void)begin;
    (void)end;
#endif
}

// The reader drops the lines it has read once this many bytes have gathered
// (at most an eighth of the ring).
const uint32_t kEvictBatchBytes = 16384;

// Within a streamed block the side that moves it wakes a sleeping other
// side once per this fraction of the ring (and before it waits itself, and
// at the block's end), not at every chunk, while the other side was last
// seen on its processor: there each wake hands the processor over, and half
// the ring per hand-over instead of a chunk makes far fewer switches.
const uint32_t kStreamWakeDivisor = 2;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}

StreamRingBuffer::StreamRingBuffer()
    : m_Mode(kModeReadOnly)
    , m_Buffer(nullptr)
    , m_Size(0)
    , m_GrowStep(kDefaultGrowStep)
    , m_Reader(&m_States[0].state)
    , m_Writer(&m_States[1].state)
    , m_OwnsBuffer(false)
    , m_FencedPublish(false)
    , m_States{}
    , m_ReadCursor{}
    , m_WriteCursor{}
    , m_WriterWaiting(0)
    , m_ReaderWaiting(0)
    , m_ReaderWaitTime(0.0)
    , m_WriterWaitTime(0.0)
{
}

StreamRingBuffer::~StreamRingBuffer() { Destroy(); }

void StreamRingBuffer::CreateSynchronisation()
{
    m_FencedPublish = !HasProcessWideMemoryBarrier();
    m_Mutex.emplace();
    m_WriterSemaphore.emplace();
    m_ReaderSemaphore.emplace();
}

void StreamRingBuffer::DestroySynchronisation()
{
    m_FencedPublish = false;
    m_Mutex.reset();
    m_WriterSemaphore.reset();
    m_ReaderSemaphore.reset();
}

void StreamRingBuffer::Create(int mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    m_Reader = &m_States[0].state;
    m_Writer = &m_States[1].state;
    if (size != 0)
    {
        // Threaded: records at line-aligned positions share no line with the
        // next one, which the writer may be filling while the reader reads.
        m_Buffer = static_cast<uint8_t*>(mode == kModeThreaded ? NORVA_MALLOC_ALIGNED(kStreamRingBufferLabel, size, kCacheLine)
                                                               : NORVA_MALLOC(kStreamRingBufferLabel, size));
        m_OwnsBuffer = true;
    }
    m_Size = size;
    Reset();
    if (mode == kModeThreaded)
        CreateSynchronisation();
}

void StreamRingBuffer::CreateFromMemory(int mode, void* block, uint32_t blockSize)
{
    Destroy();
    const uint32_t statesSize = 2 * sizeof(PositionState);
    if (block == nullptr || blockSize < statesSize)
    {
        ErrorString(FormatString("StreamRingBuffer: a memory block of %u bytes cannot hold the stream", blockSize));
        return;
    }
    m_Mode = mode;
    m_Reader = static_cast<PositionState*>(block);
    m_Writer = m_Reader + 1;
    m_Buffer = static_cast<uint8_t*>(block) + statesSize;
    m_Size = blockSize - statesSize;
    m_OwnsBuffer = false;
    // The writer may fill the ring, not the whole block: the states take its head.
    Reset();
    if (mode == kModeThreaded)
        CreateSynchronisation();
}

void StreamRingBuffer::CreateReadOnly(const void* buffer, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    m_Reader = &m_States[0].state;
    m_Writer = &m_States[1].state;
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(buffer));
    m_Size = size;
    m_OwnsBuffer = false;
    *m_Reader = PositionState{};
    *m_Writer = PositionState{};
    m_Reader->limit = size;
    // Everything in the buffer counts as written, so an overflow check agrees with the limit.
    m_Writer->position = size;
    m_Writer->publishedPosition = size;
    LoadCursors();
}

void StreamRingBuffer::Destroy()
{
    if (m_Buffer == nullptr && !m_Mutex)
        return;
    if (m_OwnsBuffer)
        NORVA_FREE(kStreamRingBufferLabel, m_Buffer);
    *m_Reader = PositionState{};
    *m_Writer = PositionState{};
    DestroySynchronisation();

    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_Size = 0;
    m_GrowStep = kDefaultGrowStep;
    m_Reader = &m_States[0].state;
    m_Writer = &m_States[1].state;
    m_ReadCursor = Cursor{};
    m_WriteCursor = Cursor{};
    m_OwnsBuffer = false;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderProcessor.store(-1);
    m_WriterProcessor.store(-1);
    m_ReaderWaitTime = 0.0;
    m_WriterWaitTime = 0.0;
}

void StreamRingBuffer::Reset()
{
    *m_Reader = PositionState{};
    *m_Writer = PositionState{};
    m_Writer->limit = m_Size;
    LoadCursors();
    m_WriteCursor.warmedUpTo = 0;
    m_ReadCursor.evictedUpTo = 0;
}

void StreamRingBuffer::StoreCursor(const Cursor& cursor, PositionState& state)
{
    state.position = cursor.position;
    state.limit = cursor.limit;
}

void StreamRingBuffer::LoadCursor(const PositionState& state, Cursor& cursor)
{
    cursor.position = state.position;
    cursor.limit = state.limit;
}

void StreamRingBuffer::LoadCursors()
{
    LoadCursor(*m_Reader, m_ReadCursor);
    LoadCursor(*m_Writer, m_WriteCursor);
}

uint32_t StreamRingBuffer::GetCurrentSize() const { return m_Mode == kModeGrowable ? m_WriteCursor.position : m_Size; }

uint32_t StreamRingBuffer::StreamWakeStep() const { return std::max<uint32_t>(m_Size / kStreamWakeDivisor, 1); }

// A side announcing its wait must either see the new position or be seen by
// the read of its waiting flag that follows. Where the system has a
// process-wide barrier, the side going to sleep issues it after announcing,
// so a submit is one release store; otherwise the store is sequentially
// consistent (the one full barrier of a submit).
void StreamRingBuffer::Publish(PositionState& state, const Cursor& cursor)
{
    state.position = cursor.position;
    if (state.publishedLap == state.lap)
    {
        if (m_FencedPublish)
            StoreShared<std::memory_order_seq_cst>(state.publishedPosition, state.position);
        else
            StoreShared(state.publishedPosition, state.position);
        // The flag is read after this store in program order.
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    else
    {
        // The other side must never pair a position of one lap with the number
        // of another: the lap is stored last, and read first.
        if (m_Mutex)
            m_Mutex->Lock();
        StoreShared(state.publishedPosition, state.position);
        StoreShared<std::memory_order_seq_cst>(state.publishedLap, state.lap);
        if (m_Mutex)
            m_Mutex->Unlock();
    }
}

// A compare-and-swap only when a wait was announced.
void StreamRingBuffer::SignalReader()
{
    int expected = 1;
    if (m_ReaderWaiting.load(std::memory_order_seq_cst) == 1 && m_ReaderWaiting.compare_exchange_strong(expected, 0) &&
        m_ReaderSemaphore)
        m_ReaderSemaphore->Signal();
}

void StreamRingBuffer::SignalWriter()
{
    int expected = 1;
    if (m_WriterWaiting.load(std::memory_order_seq_cst) == 1 && m_WriterWaiting.compare_exchange_strong(expected, 0) &&
        m_WriterSemaphore)
        m_WriterSemaphore->Signal();
}

uint32_t StreamRingBuffer::LimitFor(const PositionState& own, const PositionState& other, bool isWriter, uint32_t* seenLap,
                                    uint32_t* seenPosition) const
{
    // Lap first: a position published with a newer lap is visible with it. A
    // newer position read with an older lap only ever gives a smaller limit.
    const uint32_t otherLap = LoadShared(other.publishedLap);
    const uint32_t otherPosition = LoadShared(other.publishedPosition);
    if (seenLap != nullptr)
    {
        *seenLap = otherLap;
        *seenPosition = otherPosition;
    }
    // The other side of a stream in shared memory may be another process that
    // publishes anything: no limit ever lies past the ring.
    uint32_t position = otherPosition;
    if (position > m_Size)
    {
        position = m_Size;
        if (!m_ReportedPositionPastRing.exchange(true, std::memory_order_relaxed))
            ErrorString(FormatString("StreamRingBuffer: the other side's position %u lies past the ring of %u bytes",
                                     otherPosition, m_Size));
    }
    if (isWriter)
        return otherLap == own.lap ? m_Size : (own.lap == otherLap + 1 ? position : 0);
    return otherLap == own.lap ? position : (otherLap == own.lap + 1 ? m_Size : 0);
}

// Only up to the limit: the lines past it may still hold records the reader
// has not taken.
void StreamRingBuffer::WarmLinesAhead()
{
    Cursor& cursor = m_WriteCursor;
    // What was written since the last submit (or wait): large records are
    // stored in long runs the processor fetches ahead for by itself, and
    // asking as well only slows the writer down.
    if (cursor.position - m_Writer->position >= kWarmAheadBytes / 4)
        return;
    // Behind the writer, or left from before a wrap.
    if (cursor.warmedUpTo < cursor.position || cursor.warmedUpTo - cursor.position > kWarmAheadBytes)
        cursor.warmedUpTo = cursor.position & ~static_cast<uint32_t>(kCacheLine - 1);
    const uint32_t target = cursor.position + std::min(kWarmAheadBytes, cursor.limit - cursor.position);
    if (target <= cursor.warmedUpTo)
        return;
    PrefetchForWriting(m_Buffer + cursor.warmedUpTo, m_Buffer + target);
    cursor.warmedUpTo = (target + kCacheLine - 1) & ~static_cast<uint32_t>(kCacheLine - 1);
}

void StreamRingBuffer::WriteSubmitData() { SubmitData(true); }

void StreamRingBuffer::SubmitData(bool wakeReader)
{
    if (m_Mode == kModeThreaded)
    {
        WarmLinesAhead();
        NoteProcessorNowAndThen(true, m_WriteCursor);
    }
    Publish(*m_Writer, m_WriteCursor);
    if (wakeReader)
        SignalReader();
}

// Whole lines before the position only: the one it lies in may still hold
// records the reader has not taken. Lines are dropped in batches, and not
// while the writer was last seen on the reader's processor: then both sides
// share its caches, and the writer's next lap finds the lines there.
void StreamRingBuffer::EvictReadLines(bool flush)
{
    Cursor& cursor = m_ReadCursor;
    const uint32_t batch = std::min(kEvictBatchBytes, m_Size / 8);
    if (cursor.position >= cursor.evictedUpTo && cursor.position - cursor.evictedUpTo < batch)
        return;
    if (flush)
    {
        const int processor = GetCurrentProcessorNumber();
        flush = processor < 0 || processor != m_WriterProcessor.load(std::memory_order_relaxed);
    }
    const uint8_t* const end =
        reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(m_Buffer + cursor.position) & ~uintptr_t(kCacheLine - 1));
    if (cursor.position < cursor.evictedUpTo)
    {
        // The reader wrapped: the end of the last lap first.
        if (flush)
            EvictLines(m_Buffer + cursor.evictedUpTo, m_Buffer + m_Size);
        cursor.evictedUpTo = 0;
    }
    const uint8_t* const begin = m_Buffer + cursor.evictedUpTo;
    if (end <= begin)
        return;
    if (flush)
        EvictLines(begin, end);
    cursor.evictedUpTo = static_cast<uint32_t>(end - m_Buffer);
}

void StreamRingBuffer::ReadReleaseData() { ReleaseReadData(true, true); }

void StreamRingBuffer::ReleaseReadData(bool evictLines, bool wakeWriter)
{
    if (m_Mode == kModeThreaded)
    {
        EvictReadLines(evictLines);
        NoteProcessorNowAndThen(false, m_ReadCursor);
    }
    Publish(*m_Reader, m_ReadCursor);
    if (wakeWriter)
        SignalWriter();
}

bool StreamRingBuffer::HandleWriteOverflow(size_t& start, size_t& end)
{
    StoreCursor(m_WriteCursor, *m_Writer);
    const bool fits = MakeWriteRoom(start, end);
    LoadCursor(*m_Writer, m_WriteCursor);
    return fits;
}

bool StreamRingBuffer::MakeWriteRoom(size_t& start, size_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        size_t newSize = m_Size + std::max<size_t>(m_GrowStep, end - start);
        // A large alignment can put start past the old end: the grow step alone may fall short.
        newSize = std::max(newSize, end);
        if (newSize > UINT32_MAX)
        {
            ErrorString(FormatString("StreamRingBuffer: cannot grow past %u bytes", m_Size));
            return false;
        }
        if (m_OwnsBuffer)
        {
            m_Buffer = static_cast<uint8_t*>(NORVA_REALLOC(kStreamRingBufferLabel, m_Buffer, newSize));
        }
        else
        {
            // Caller memory is never resized in place: move the contents into our own.
            uint8_t* grown = static_cast<uint8_t*>(NORVA_MALLOC(kStreamRingBufferLabel, newSize));
            if (m_Size != 0)
                std::memcpy(grown, m_Buffer, m_Size);
            m_Buffer = grown;
            m_OwnsBuffer = true;
        }
        m_Size = static_cast<uint32_t>(newSize);
        m_Writer->limit = m_Size;
        return true;
    }
    if (m_Mode == kModeReadOnly)
    {
        ErrorString("StreamRingBuffer: cannot write to a read-only stream");
        return false;
    }
    return WaitForRoom(*m_Writer, *m_Reader, true, start, end);
}

bool StreamRingBuffer::HandleReadOverflow(size_t& start, size_t& end)
{
    StoreCursor(m_ReadCursor, *m_Reader);
    const bool fits = WaitForRoom(*m_Reader, *m_Writer, false, start, end);
    LoadCursor(*m_Reader, m_ReadCursor);
    return fits;
}

// Both sides: wrap when the record runs past the end, then move the limit up
// to what the other side has published, looking for a while and then sleeping
// until that is enough.
bool StreamRingBuffer::WaitForRoom(PositionState& own, const PositionState& other, bool isWriter, size_t& start, size_t& end)
{
    if (end - start > m_Size)
    {
        // Waiting could never make room: no lap holds a record larger than the ring.
        ErrorString(FormatString("StreamRingBuffer: a record of %zu bytes does not fit a ring of %u bytes", end - start, m_Size));
        return false;
    }

    const PositionState saved = own;
    size_t newStart = start;
    size_t newEnd = end;

    // The side's own state is its thread's alone: wrapping needs no lock.
    if (newEnd > m_Size)
    {
        newEnd -= newStart;
        newStart = 0;
        own.position = 0;
        own.lap += 1;
    }

    uint32_t limit = 0;
    if (m_Mode == kModeThreaded)
    {
        // A streaming side may have published without waking the other one
        // (see kStreamWakeDivisor): it wakes it before it waits on it.
        if (isWriter)
            SignalReader();
        else
            SignalWriter();
    }
    if (m_Mode != kModeThreaded)
    {
        limit = LimitFor(own, other, isWriter);
        if (newEnd > limit)
        {
            // Nobody else will ever publish more: leave the side as it was.
            own = saved;
            if (isWriter)
                ErrorString(FormatString("StreamRingBuffer: no room for a record of %zu bytes", end - start));
            else
                ErrorString("StreamRingBuffer: read past the end of the data");
            return false;
        }
    }
    else if (!PollForRoom(own, other, isWriter, newStart, newEnd, limit))
    {
        limit = SleepForRoom(own, other, isWriter, newEnd);
    }
    own.limit = limit;
    start = newStart;
    end = newEnd;
    return true;
}

// Most of the time the other side has already published enough, or is about
// to: a side looks without the lock, as the spin policy says, before it sleeps.
bool StreamRingBuffer::PollForRoom(const PositionState& own, const PositionState& other, bool isWriter, size_t start, size_t end,
                                   uint32_t& limit)
{
    // The batch is a quarter of a small ring; a record of batch size or more is a batch already.
    const size_t batch = std::min<size_t>(kWaitBatch, m_Size / 4);
    RoomPoll poll(end, std::min<size_t>(end + batch, m_Size), end - start < batch);
    for (int round = 0;; ++round)
    {
        limit = LimitFor(own, other, isWriter);
        if (poll.WantedEnd() <= limit)
            return true;
        // The other side cannot publish while it waits for this one's
        // processor: take what there is, or hand the processor over.
        if ((round & 63) == 0 && SharesProcessorWithOther(isWriter))
            return end <= limit || YieldForRoom(own, other, isWriter, end, limit);
        if (!poll.KeepLooking(round, limit))
            return false;
    }
}

// Sleeping here would make the other side's next submit or release wake
// this one, which then takes the processor back from it at once: one
// record per turn. Yielding lets the other side run on until its time is
// up or it waits itself, with no wake-up to answer; this side then finds
// all of that published.
bool StreamRingBuffer::YieldForRoom(const PositionState& own, const PositionState& other, bool isWriter, size_t end,
                                    uint32_t& limit)
{
    const std::atomic<int>& otherWaiting = isWriter ? m_ReaderWaiting : m_WriterWaiting;
    uint32_t& backOff = (isWriter ? m_WriteCursor : m_ReadCursor).yieldBackOff;
    if (backOff != 0)
    {
        --backOff;
        return false;
    }
    auto giveUp = std::chrono::steady_clock::now() + kPollBeforeSleep;
    for (int idle = 0; idle < kIdleYields; ++idle)
    {
        // An other side that sleeps is not queued behind this one; one that
        // published nothing for a while is not coming soon (a yield that
        // handed the processor to a third thread for its whole slice ends
        // the wait too: sleeping then costs a wake-up, not another slice).
        if (otherWaiting.load(std::memory_order_relaxed) != 0 || std::chrono::steady_clock::now() >= giveUp)
            return false;
        const uint32_t before = limit;
        const auto yieldStart = std::chrono::steady_clock::now();
        std::this_thread::yield();
        limit = LimitFor(own, other, isWriter);
        if (end <= limit)
            return true;
        if (limit != before)
        {
            idle = -1;
            giveUp = std::chrono::steady_clock::now() + kPollBeforeSleep;
        }
        else if (std::chrono::steady_clock::now() - yieldStart >= kLostSliceYield)
        {
            // A third thread took the processor for its slice: while it
            // competes, a wake-up hands the processor over sooner than a yield.
            backOff = kWaitsWithoutYield;
            return false;
        }
        if (!SharesProcessorWithOther(isWriter))
            return false;
    }
    return false;
}

// A waiting side trusts the other's note only that far: a few records of
// small ones, while a submit or release costs a few nanoseconds less.
void StreamRingBuffer::NoteProcessorNowAndThen(bool isWriter, Cursor& cursor)
{
    if (cursor.untilProcessorNote-- != 0)
        return;
    cursor.untilProcessorNote = kProcessorNoteInterval;
    NoteProcessor(isWriter);
}

// Written only when it changes: the line stays shared between the two sides.
void StreamRingBuffer::NoteProcessor(bool isWriter)
{
    std::atomic<int>& ownProcessor = isWriter ? m_WriterProcessor : m_ReaderProcessor;
    const int processor = GetCurrentProcessorNumber();
    if (ownProcessor.load(std::memory_order_relaxed) != processor)
        ownProcessor.store(processor, std::memory_order_relaxed);
}

bool StreamRingBuffer::SharesProcessorWithOther(bool isWriter)
{
    NoteProcessor(isWriter);
    const std::atomic<int>& ownProcessor = isWriter ? m_WriterProcessor : m_ReaderProcessor;
    const std::atomic<int>& otherProcessor = isWriter ? m_ReaderProcessor : m_WriterProcessor;
    const int processor = ownProcessor.load(std::memory_order_relaxed);
    return processor >= 0 && otherProcessor.load(std::memory_order_relaxed) == processor;
}

// The sleep protocol: under the lock, announce the wait, then sleep on the
// side's semaphore until the other side's next publication signals it. Returns
// the limit that lets the record end at end.
uint32_t StreamRingBuffer::SleepForRoom(const PositionState& own, const PositionState& other, bool isWriter, size_t end)
{
    // On a busy machine a woken side otherwise waits up to a whole time
    // slice of whatever holds its processor, while the other side, having
    // filled or drained the ring, waits for it in turn.
    PreferPromptWakeUps();
    m_Mutex->Lock();
    for (;;)
    {
        uint32_t otherLap = 0;
        uint32_t otherPosition = 0;
        const uint32_t limit = LimitFor(own, other, isWriter, &otherLap, &otherPosition);
        if (end <= limit)
        {
            m_Mutex->Unlock();
            return limit;
        }

        std::atomic<int>& waitingFlag = isWriter ? m_WriterWaiting : m_ReaderWaiting;
        waitingFlag.fetch_add(1, std::memory_order_seq_cst);
        m_Mutex->Unlock();
        // The other side's last publication, made without a fence, is visible
        // from here on, or its next read of the flag sees the announcement.
        if (!m_FencedPublish)
            ProcessWideMemoryBarrier();

        // The other side may have published between our look and the announcement;
        // then it saw no announcement to answer, so answer it ourselves.
        if (LoadShared(other.publishedLap) != otherLap || LoadShared(other.publishedPosition) != otherPosition)
        {
            if (isWriter)
                SignalWriter();
            else
                SignalReader();
        }
        // Let the other side see what this side has published before we sleep.
        if (isWriter)
            SignalReader();
        else
            SignalWriter();

        const auto waitStart = std::chrono::steady_clock::now();
        if (isWriter)
        {
            m_WriterSemaphore->WaitForSignal();
            m_WriterWaitTime += SecondsSince(waitStart);
            m_WriterProcessor.store(GetCurrentProcessorNumber(), std::memory_order_relaxed);
        }
        else
        {
            m_ReaderSemaphore->WaitForSignal();
            m_ReaderWaitTime += SecondsSince(waitStart);
            m_ReaderProcessor.store(GetCurrentProcessorNumber(), std::memory_order_relaxed);
        }
        m_Mutex->Lock();
    }
}

// A block that stops early may leave the other side asleep behind a
// publication it was not woken for.
bool StreamRingBuffer::FailStreaming(bool isWriter)
{
    if (isWriter)
        SignalReader();
    else
        SignalWriter();
    return false;
}

bool StreamRingBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0 && size != 0)
    {
        ErrorString("StreamRingBuffer: streaming data needs a chunk size above 0");
        return false;
    }
    void* sizeWord = GetWriteDataPointer(sizeof(uint32_t), 4);
    if (sizeWord == nullptr)
        return false;
    std::memcpy(sizeWord, &size, sizeof(uint32_t));

    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const bool largeBlock = m_Mode == kModeThreaded && size >= kStreamingStoreBytes;
    const uint32_t wakeStep = StreamWakeStep();
    uint32_t unwoken = 0;
    for (uint32_t offset = 0; offset < size; offset += std::min(chunkSize, size - offset))
    {
        const uint32_t n = std::min(size - offset, chunkSize);
        void* chunk = GetWriteDataPointer(n, alignment);
        if (chunk == nullptr)
            return FailStreaming(true);
        // A reader last seen on this processor reads the chunk out of this
        // processor's caches: then the chunk stays in them.
        if (largeBlock && !SharesProcessorWithOther(true))
            CopyPastCaches(static_cast<uint8_t*>(chunk), bytes + offset, n);
        else
            std::memcpy(chunk, bytes + offset, n);
        void* marker = GetWriteDataPointer(sizeof(uint32_t), 4);
        if (marker == nullptr)
            return FailStreaming(true);
        std::memcpy(marker, &kStreamingChunkMarker, sizeof(uint32_t));
        unwoken += n;
        // A reader on another processor is woken at once: it can run while this side writes on.
        const bool wake = unwoken >= wakeStep || !SharesProcessorWithOther(true);
        if (wake)
            unwoken = 0;
        SubmitData(wake);
    }
    WriteSubmitData();
    return true;
}

bool StreamRingBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0 && size != 0)
    {
        ErrorString("StreamRingBuffer: streaming data needs a chunk size above 0");
        return false;
    }
    // The size word and each chunk's marker are checked before the data is used: a reader
    // whose size, alignment or chunk size differ from the writer's would otherwise take
    // other records' bytes for the block's.
    const uint32_t written = ReadValueType<uint32_t>(4);
    if (written != size)
    {
        ErrorString(FormatString("StreamRingBuffer: streaming data of %u bytes read as %u bytes", written, size));
        return false;
    }

    uint8_t* bytes = static_cast<uint8_t*>(destination);
    const bool pastCaches = m_Mode == kModeThreaded && size >= kStreamingStoreBytes;
    const uint32_t wakeStep = StreamWakeStep();
    uint32_t unwoken = 0;
    for (uint32_t offset = 0; offset < size; offset += std::min(chunkSize, size - offset))
    {
        const uint32_t n = std::min(size - offset, chunkSize);
        const void* chunk = GetReadDataPointer(n, alignment);
        if (chunk == nullptr)
            return FailStreaming(false);
        // Copied while the chunk is where the reader found it; a missing marker then
        // says the copy is not the writer's chunk, and the read fails.
        if (bytes && pastCaches)
            CopyPastCaches(bytes + offset, static_cast<const uint8_t*>(chunk), n);
        else if (bytes)
            std::memcpy(bytes + offset, chunk, n);
        if (ReadValueType<uint32_t>(4) != kStreamingChunkMarker)
        {
            ErrorString(FormatString("StreamRingBuffer: streaming data chunk at %u has no end marker", offset));
            return FailStreaming(false);
        }
        unwoken += n;
        // The last chunk always wakes the writer: nothing after it is sure to.
        const bool wake = unwoken >= wakeStep || offset + n >= size || !SharesProcessorWithOther(false);
        if (wake)
            unwoken = 0;
        // A block the writer stored past its caches left no line in the writer's.
        ReleaseReadData(!pastCaches, wake);
    }
    return true;
}
