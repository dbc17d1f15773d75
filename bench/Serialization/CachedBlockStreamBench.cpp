// Block-stream reads and writes against memcpy over the same 1 MiB buffer:
// 4-byte values one at a time (the transfer functions' pattern) and one bulk copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>
#include "Runtime/Serialization/BlockMemoryCacheWriter.h"
#include "Runtime/Serialization/CachedBlockReader.h"
#include "Runtime/Serialization/CachedBlockWriter.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/MemoryCacherReadBlocks.h"

namespace
{
// A multiple of 4, so the 262,144 four-byte values cover the buffer exactly and no value loop has
// a tail to handle.
const size_t kBytes = 1 << 20;
const size_t kValues = kBytes / 4;

std::vector<uint8_t>& Source()
{
    // The lambda runs on the first call only. Later calls return the same vector, and since
    // nothing here resizes it, pointers into it stay valid across benchmarks.
    static std::vector<uint8_t> s_Source = [] {
        std::vector<uint8_t> bytes(kBytes);
        // The cast keeps the low 8 bits: index 9 gives 279, stored as 23.
        for (size_t i = 0; i < kBytes; ++i)
            bytes[i] = static_cast<uint8_t>(i * 31);
        return bytes;
    }();
    return s_Source;
}

void BM_MemcpyReadValues(benchmark::State& state)
{
    const uint8_t* data = Source().data();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (size_t i = 0; i < kValues; ++i)
        {
            uint32_t value;
            std::memcpy(&value, data + i * 4, 4);
            sum += value;
            // A compiler barrier after each value, so the loop cannot be merged into wide vector
            // loads and stays comparable with the block reader's one-value calls.
            benchmark::DoNotOptimize(data);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_MemcpyReadValues);

// Every 4-byte value of the buffer through a block reader over source.
template<class Source>
void ReadValuesThroughBlocks(benchmark::State& state, Source& source)
{
    for (auto _ : state)
    {
        // A fresh reader each iteration restarts at offset 0. Attach and Detach are therefore
        // timed too, spread over all the values.
        CachedBlockReader reader;
        reader.Attach(&source, 0, kBytes);
        uint32_t sum = 0;
        for (size_t i = 0; i < kValues; ++i)
        {
            uint32_t value;
            reader.ReadValue(value);
            sum += value;
            // The counterpart of the barrier in the memcpy loop, so both sides carry one per
            // value.
            benchmark::DoNotOptimize(source);
        }
        reader.Detach();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_BlockReaderReadValues(benchmark::State& state)
{
    MemoryCacheReader source(Source());
    ReadValuesThroughBlocks(state, source);
}
BENCHMARK(BM_BlockReaderReadValues);

// The in-memory serialized-file source with its 102,400-byte blocks.
void BM_BlockArrayReaderReadValues(benchmark::State& state)
{
    const size_t blockSize = 102400;
    std::vector<uint8_t*> blocks;
    // The blocks are pointers into the one source buffer, not copies. 1,048,576 bytes at 102,400
    // each make 11 blocks; the last starts at 1,024,000 and has only 24,576 bytes behind it, so
    // the total size passed below has to mark the end.
    for (size_t start = 0; start < kBytes; start += blockSize)
        blocks.push_back(Source().data() + start);
    MemoryCacherReadBlocks source(blocks.data(), kBytes, blockSize);
    ReadValuesThroughBlocks(state, source);
}
BENCHMARK(BM_BlockArrayReaderReadValues);

// The bulk baseline, for reads and writes alike.
void MemcpyBulk(benchmark::State& state)
{
    std::vector<uint8_t> destination(kBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), Source().data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
// The same function is registered again among the write benchmarks, so each bulk group has its own
// baseline, measured next to it.
BENCHMARK(MemcpyBulk)->Name("BM_MemcpyReadBulk");

void BM_BlockReaderReadBulk(benchmark::State& state)
{
    MemoryCacheReader source(Source());
    std::vector<uint8_t> destination(kBytes);
    for (auto _ : state)
    {
        CachedBlockReader reader;
        reader.Attach(&source, 0, kBytes);
        reader.Read(destination.data(), kBytes);
        reader.Detach();
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_BlockReaderReadBulk);

void BM_MemcpyWriteValues(benchmark::State& state)
{
    std::vector<uint8_t> destination(kBytes);
    for (auto _ : state)
    {
        uint8_t* out = destination.data();
        for (uint32_t i = 0; i < kValues; ++i)
        {
            // The value written is the loop counter itself, so no source buffer is read and only
            // the store side is measured.
            std::memcpy(out + i * 4, &i, 4);
            benchmark::DoNotOptimize(out);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_MemcpyWriteValues);

// Into a byte array that keeps its capacity between rounds, as a reused buffer would.
void BM_BlockWriterWriteValues(benchmark::State& state)
{
    std::vector<uint8_t> destination;
    destination.reserve(kBytes + 256);
    for (auto _ : state)
    {
        // Clearing drops the size but keeps the capacity, so a round does not begin with an empty
        // allocation.
        destination.clear();
        MemoryCacheWriter sink(destination);
        CachedBlockWriter writer;
        writer.Attach(&sink);
        for (uint32_t i = 0; i < kValues; ++i)
        {
            writer.WriteValue(i);
            benchmark::DoNotOptimize(destination);
        }
        writer.Finish();
        // Does nothing while the capacity is still this large; otherwise it grows the array again
        // before the next round, and that cost is timed.
        destination.reserve(kBytes + 256);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_BlockWriterWriteValues);

// The clone path: owned 256-byte blocks, allocated as the writer goes.
void BM_BlockListWriterWriteValues(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Built and destroyed inside the loop, so allocating and releasing the blocks is part of
        // the result. Declared before the writer, it also outlives it.
        BlockMemoryCacheWriter sink(kMemTempAlloc);
        CachedBlockWriter writer;
        writer.Attach(&sink);
        for (uint32_t i = 0; i < kValues; ++i)
        {
            writer.WriteValue(i);
            benchmark::DoNotOptimize(sink);
        }
        writer.Finish();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_BlockListWriterWriteValues);

BENCHMARK(MemcpyBulk)->Name("BM_MemcpyWriteBulk");

void BM_BlockWriterWriteBulk(benchmark::State& state)
{
    std::vector<uint8_t> destination;
    destination.reserve(kBytes + 256);
    for (auto _ : state)
    {
        destination.clear();
        MemoryCacheWriter sink(destination);
        CachedBlockWriter writer;
        writer.Attach(&sink);
        // The whole buffer goes in with a single call, so the per-call cost that dominates the
        // value loops is paid once per iteration.
        writer.Write(Source().data(), kBytes);
        writer.Finish();
        destination.reserve(kBytes + 256);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_BlockWriterWriteBulk);
}

BENCHMARK_MAIN();
