// The stream ring buffer between two threads against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const size_t kStreamBytes = size_t(64) << 20;
const uint32_t kRingSize = 1 << 20;

std::vector<uint8_t>& Source()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kStreamBytes);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
        return b;
    }();
    return bytes;
}

// The writer side as the engine has it: one long-lived thread that sleeps
// until it is handed the next stream to write (a thread started for each
// run would add its start-up, on a busy machine up to a time slice).
class WriterThread
{
public:
    WriterThread()
        : m_Thread([this] { Loop(); })
    {
    }
    ~WriterThread()
    {
        m_Quit = true;
        m_Start.Signal();
        m_Thread.join();
    }
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    // Starts work on the writer thread; returns at once.
    void Run(std::function<void()> work)
    {
        m_Work = std::move(work);
        m_Start.Signal();
    }
    // Waits for the work to end.
    void Wait() { m_Done.WaitForSignal(); }

private:
    void Loop()
    {
        for (;;)
        {
            m_Start.WaitForSignal();
            if (m_Quit)
                return;
            m_Work();
            m_Done.Signal();
        }
    }

    Semaphore m_Start;
    Semaphore m_Done;
    std::function<void()> m_Work;
    bool m_Quit = false;
    std::thread m_Thread;
};

// The whole source through the ring in chunks of `chunk` bytes, written on the
// writer thread.
void StreamThrough(WriterThread& writer, StreamRingBuffer& ring, const std::vector<uint8_t>& source,
                   std::vector<uint8_t>& destination, uint32_t chunk)
{
    writer.Run([&] { ring.WriteStreamingData(source.data(), static_cast<uint32_t>(source.size()), 4, chunk); });
    ring.ReadStreamingData(destination.data(), static_cast<uint32_t>(destination.size()), 4, chunk);
    writer.Wait();
    benchmark::DoNotOptimize(destination.data());
}

// The whole source through the ring as records of `recordSize` bytes, one
// submit and one release each.
void RecordsThrough(WriterThread& writer, StreamRingBuffer& ring, const std::vector<uint8_t>& source,
                    std::vector<uint8_t>& destination, uint32_t recordSize)
{
    const size_t records = source.size() / recordSize;
    writer.Run([&] {
        for (size_t i = 0; i < records; ++i)
        {
            std::memcpy(ring.GetWriteDataPointer(recordSize, 4), &source[i * recordSize], recordSize);
            ring.WriteSubmitData();
        }
    });
    for (size_t i = 0; i < records; ++i)
    {
        std::memcpy(&destination[i * recordSize], ring.GetReadDataPointer(recordSize, 4), recordSize);
        ring.ReadReleaseData();
    }
    writer.Wait();
    benchmark::DoNotOptimize(destination.data());
}

void BM_RingBufferStreaming(benchmark::State& state)
{
    const uint32_t chunk = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& source = Source();
    std::vector<uint8_t> destination(source.size());
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, kRingSize);
    WriterThread writer;
    for (auto _ : state)
        StreamThrough(writer, ring, source, destination, chunk);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_RingBufferRecords(benchmark::State& state)
{
    const uint32_t recordSize = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& source = Source();
    std::vector<uint8_t> destination(source.size());
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, kRingSize);
    WriterThread writer;
    for (auto _ : state)
        RecordsThrough(writer, ring, source, destination, recordSize);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size() / recordSize * recordSize));
}

// The ring and memcpy take turns on the same bytes within each iteration,
// so that both meet the same load from the rest of the machine (its speed
// drifts over seconds); the counters are the medians of each and their
// ratio. Positive arguments are streaming chunk sizes, negative ones
// record sizes.
void BM_RingBufferOverMemcpy(benchmark::State& state)
{
    const int64_t size = state.range(0);
    const std::vector<uint8_t>& source = Source();
    std::vector<uint8_t> destination(source.size());
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, kRingSize);
    WriterThread writer;
    std::vector<double> ringTimes;
    std::vector<double> memcpyTimes;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        if (size > 0)
            StreamThrough(writer, ring, source, destination, static_cast<uint32_t>(size));
        else
            RecordsThrough(writer, ring, source, destination, static_cast<uint32_t>(-size));
        ringTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
        memcpyTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    SetTurnCounters(state, "ring_ms", ringTimes, "memcpy_ms", memcpyTimes);
}

// Reference: the plainest hand-off, a ring with one published position
// per side that takes each record as soon as it is published (no wrap
// records, alignment, batching, waiting or sleeping). Its cost above
// memcpy is cache lines moving between the two cores at every record.
void BM_BareTwoCounterRing(benchmark::State& state)
{
    const size_t recordSize = static_cast<size_t>(state.range(0));
    if (kRingSize % recordSize != 0)
    {
        // Records are never split at the ring's end.
        state.SkipWithError("the record size must divide the ring size");
        return;
    }
    const std::vector<uint8_t>& source = Source();
    std::vector<uint8_t> destination(source.size());
    const size_t records = source.size() / recordSize;
    std::vector<uint8_t> ring(kRingSize);
    struct alignas(64) Position
    {
        std::atomic<uint64_t> value{0};
    };
    Position written;
    Position read;
    for (auto _ : state)
    {
        written.value.store(0);
        read.value.store(0);
        std::thread writer([&] {
            uint64_t position = 0;
            uint64_t limit = kRingSize;
            for (size_t i = 0; i < records; ++i)
            {
                while (position + recordSize > limit)
                    limit = read.value.load(std::memory_order_acquire) + kRingSize;
                std::memcpy(&ring[position % kRingSize], &source[i * recordSize], recordSize);
                position += recordSize;
                written.value.store(position, std::memory_order_release);
            }
        });
        uint64_t position = 0;
        uint64_t limit = 0;
        for (size_t i = 0; i < records; ++i)
        {
            while (position + recordSize > limit)
                limit = written.value.load(std::memory_order_acquire);
            std::memcpy(&destination[i * recordSize], &ring[position % kRingSize], recordSize);
            position += recordSize;
            read.value.store(position, std::memory_order_release);
        }
        writer.join();
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(records * recordSize));
}

// Latency: one four-byte request and one reply through two rings, the
// other side answering from its own thread. A waiting side must not hold
// out for more data when the other has stopped publishing.
void BM_RingBufferRoundTrip(benchmark::State& state)
{
    StreamRingBuffer requests;
    StreamRingBuffer replies;
    requests.Create(StreamRingBuffer::kModeThreaded, 64 * 1024);
    replies.Create(StreamRingBuffer::kModeThreaded, 64 * 1024);
    std::thread server([&] {
        for (;;)
        {
            const uint32_t request = requests.ReadValueType<uint32_t>();
            requests.ReadReleaseData();
            replies.WriteValueType<uint32_t>(request);
            replies.WriteSubmitData();
            if (request == 0)
                return;
        }
    });
    uint32_t request = 1;
    for (auto _ : state)
    {
        requests.WriteValueType<uint32_t>(request);
        requests.WriteSubmitData();
        benchmark::DoNotOptimize(replies.ReadValueType<uint32_t>());
        replies.ReadReleaseData();
        request = request % 1000000 + 1;
    }
    requests.WriteValueType<uint32_t>(0);
    requests.WriteSubmitData();
    server.join();
}

// Baseline: one memcpy of the same bytes.
void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& source = Source();
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RingBufferStreaming)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RingBufferRecords)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareTwoCounterRing)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RingBufferOverMemcpy)->Arg(65536)->Arg(-256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RingBufferRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
