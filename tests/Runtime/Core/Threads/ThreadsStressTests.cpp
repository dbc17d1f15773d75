// Eight threads at once on the job scheduler and on stream ring buffers: every
// job runs exactly once, a group's results hold before the next stage reads
// them, and every record arrives exactly once and in order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Threads/StreamRingBuffer.h"

namespace
{
const int kStressThreads = 8;

// A job of a two-stage pipeline: stage 1 counts its runs and produces a
// value; stage 2 reads its neighbour's stage-1 value, so it depends on
// the whole first group having finished.
struct StageJob
{
    std::atomic<int> runs{0};
    int value = 0;
    const StageJob* previousStage = nullptr;
    int neighbour = 0;
};

int RunStageOne(void* data)
{
    StageJob* job = static_cast<StageJob*>(data);
    job->runs.fetch_add(1, std::memory_order_relaxed);
    job->value = job->neighbour * 3 + 1;
    return job->neighbour;
}

int RunStageTwo(void* data)
{
    StageJob* job = static_cast<StageJob*>(data);
    job->runs.fetch_add(1, std::memory_order_relaxed);
    job->value = job->previousStage[job->neighbour].value;
    return job->value + 1;
}

// One owner thread: many rounds of two dependent groups of varying size.
void RunOwner(JobScheduler& scheduler, int owner, int rounds, std::atomic<int>& failures)
{
    for (int round = 0; round < rounds; ++round)
    {
        const int count = 1 + (owner * 131 + round * 37) % 300;
        std::vector<StageJob> first(count);
        std::vector<StageJob> second(count);
        std::vector<int> results(count, -1);

        JobGroupID group = scheduler.BeginGroup(count);
        if (group < 0)
        {
            failures.fetch_add(1);
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            first[i].neighbour = i;
            scheduler.SubmitJob(group, RunStageOne, &first[i], nullptr);
        }
        scheduler.WaitForGroup(group);

        group = scheduler.BeginGroup(count);
        if (group < 0)
        {
            failures.fetch_add(1);
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            second[i].previousStage = first.data();
            second[i].neighbour = (i + 1) % count;
            scheduler.SubmitJob(group, RunStageTwo, &second[i], &results[i]);
        }
        scheduler.WaitForGroup(group);

        for (int i = 0; i < count; ++i)
        {
            const int expected = ((i + 1) % count) * 3 + 1;
            if (first[i].runs.load() != 1 || second[i].runs.load() != 1 || second[i].value != expected ||
                results[i] != expected + 1)
                failures.fetch_add(1);
        }
    }
}

// Record i holds its sequence number, its size and a byte pattern from both.
uint32_t RecordSize(uint32_t sequence) { return 8 + (sequence * 2654435761u >> 20) % 400; }

uint8_t PatternByte(uint32_t sequence, uint32_t offset) { return static_cast<uint8_t>(sequence * 31 + offset * 7); }

void WriteRecords(StreamRingBuffer& ring, uint32_t recordCount)
{
    std::vector<uint8_t> record;
    for (uint32_t sequence = 0; sequence < recordCount; ++sequence)
    {
        const uint32_t size = RecordSize(sequence);
        record.resize(size);
        std::memcpy(&record[0], &sequence, 4);
        std::memcpy(&record[4], &size, 4);
        for (uint32_t offset = 8; offset < size; ++offset)
            record[offset] = PatternByte(sequence, offset);
        void* destination = ring.GetWriteDataPointer(size, sequence % 3 == 0 ? 16 : 4);
        if (destination == nullptr)
            return;
        std::memcpy(destination, record.data(), size);
        // Submitting in bursts as well as one by one.
        if (sequence % 5 != 4)
            ring.WriteSubmitData();
    }
    ring.WriteSubmitData();
}

// The number of records that arrived intact and in order.
uint32_t ReadRecords(StreamRingBuffer& ring, uint32_t recordCount)
{
    for (uint32_t sequence = 0; sequence < recordCount; ++sequence)
    {
        const uint32_t size = RecordSize(sequence);
        const uint8_t* source = static_cast<const uint8_t*>(ring.GetReadDataPointer(size, sequence % 3 == 0 ? 16 : 4));
        if (source == nullptr)
            return sequence;
        uint32_t seenSequence = 0;
        uint32_t seenSize = 0;
        std::memcpy(&seenSequence, source, 4);
        std::memcpy(&seenSize, source + 4, 4);
        if (seenSequence != sequence || seenSize != size)
            return sequence;
        for (uint32_t offset = 8; offset < size; ++offset)
        {
            if (source[offset] != PatternByte(sequence, offset))
                return sequence;
        }
        if (sequence % 7 != 6)
            ring.ReadReleaseData();
    }
    ring.ReadReleaseData();
    return recordCount;
}
}

TEST(ThreadsStressTest, EightOwnersOnSevenWorkersRunEveryJobOnceInDependencyOrder)
{
    JobScheduler scheduler(kStressThreads - 1, 16, -1);
    std::atomic<int> failures{0};
    std::vector<std::thread> owners;
    for (int owner = 0; owner < kStressThreads; ++owner)
        owners.emplace_back([&, owner] { RunOwner(scheduler, owner, 150, failures); });
    for (std::thread& owner : owners)
        owner.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ThreadsStressTest, FourRingsWithEightThreadsDeliverEveryRecordOnceInOrder)
{
    const uint32_t kRecords = 200000;
    // Small rings so that both sides wrap, fill and wait often; each still
    // holds what the two sides may keep unpublished plus the next record.
    const uint32_t ringSizes[kStressThreads / 2] = {3000, 4096, 8000, 65536};
    StreamRingBuffer rings[kStressThreads / 2];
    uint32_t arrived[kStressThreads / 2] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kStressThreads / 2; ++i)
    {
        rings[i].Create(StreamRingBuffer::kModeThreaded, ringSizes[i]);
        threads.emplace_back([&, i] { WriteRecords(rings[i], kRecords); });
        threads.emplace_back([&, i] { arrived[i] = ReadRecords(rings[i], kRecords); });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kStressThreads / 2; ++i)
        EXPECT_EQ(arrived[i], kRecords) << "ring of " << ringSizes[i] << " bytes";
}
