// Job groups with and without worker threads, the group limit and invalid group IDs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Threads/Thread.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Each job writes plain (non-atomic) memory: the waiter must see it all.
struct SquareJob
{
    int input;
    int output;
};

int Square(void* data)
{
    SquareJob* job = static_cast<SquareJob*>(data);
    job->output = job->input * job->input;
    return job->input + 1;
}

void RunGroup(JobScheduler& scheduler, int jobCount, int seed)
{
    std::vector<SquareJob> jobs(jobCount);
    std::vector<int> results(jobCount, -1);
    JobGroupID group = scheduler.BeginGroup(jobCount);
    ASSERT_GE(group, 0);
    for (int i = 0; i < jobCount; ++i)
    {
        jobs[i].input = i + seed;
        ASSERT_TRUE(scheduler.SubmitJob(group, Square, &jobs[i], &results[i]));
    }
    scheduler.WaitForGroup(group);
    for (int i = 0; i < jobCount; ++i)
    {
        ASSERT_EQ(jobs[i].output, (i + seed) * (i + seed)) << i;
        ASSERT_EQ(results[i], i + seed + 1) << i;
    }
}
}

class JobSchedulerWorkersTest : public ::testing::TestWithParam<int>
{
};

TEST_P(JobSchedulerWorkersTest, GroupsCompleteWithResultsVisibleToTheWaiter)
{
    JobScheduler scheduler(GetParam(), 16, -1);
    EXPECT_EQ(scheduler.GetWorkerCount(), GetParam());
    // Many rounds reuse the same groups; sizes cross the 256-job reservation step.
    for (int round = 0; round < 200; ++round)
        RunGroup(scheduler, 1 + (round * 37) % 700, round);
}

TEST_P(JobSchedulerWorkersTest, SeveralOwnersAtOnce)
{
    JobScheduler scheduler(GetParam(), 16, -1);
    std::vector<std::thread> owners;
    for (int t = 0; t < 4; ++t)
        owners.emplace_back([&scheduler, t] {
            for (int round = 0; round < 100; ++round)
                RunGroup(scheduler, 50 + (round * 13 + t) % 300, t * 1000 + round);
        });
    for (std::thread& owner : owners)
        owner.join();
}

TEST_P(JobSchedulerWorkersTest, GroupWithoutJobsReturnsAtOnce)
{
    JobScheduler scheduler(GetParam(), 16, -1);
    for (int i = 0; i < 40; ++i)
    {
        JobGroupID group = scheduler.BeginGroup(0);
        ASSERT_GE(group, 0);
        scheduler.WaitForGroup(group);
    }
}

TEST_P(JobSchedulerWorkersTest, SeventeenthOpenGroupIsRefused)
{
    LogCapture console;
    JobScheduler scheduler(GetParam(), 16, -1);
    std::vector<JobGroupID> groups;
    for (int i = 0; i < 16; ++i)
    {
        groups.push_back(scheduler.BeginGroup(4));
        ASSERT_EQ(groups.back(), i);
    }
    EXPECT_TRUE(console.TakePrints().empty());
    EXPECT_EQ(scheduler.BeginGroup(4), -1);
    std::vector<std::string> lines = console.TakePrints();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("JobScheduler: too many job groups\n", 0), 0u);

    // Groups still work, and a freed one can be opened again.
    for (JobGroupID group : groups)
        scheduler.WaitForGroup(group);
    RunGroup(scheduler, 20, 3);
    EXPECT_TRUE(console.TakePrints().empty());
}

TEST_P(JobSchedulerWorkersTest, InvalidGroupIDs)
{
    LogCapture console;
    JobScheduler scheduler(GetParam(), 16, -1);
    scheduler.WaitForGroup(16);
    scheduler.WaitForGroup(-1);
    std::vector<std::string> lines = console.TakePrints();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Invalid job group ID\n", 0), 0u);

    SquareJob job{6, 0};
    int result = 0;
    bool submitted = scheduler.SubmitJob(-1, Square, &job, &result);
    if (GetParam() == 0)
    {
        // No workers: the job runs at once, whatever the group.
        EXPECT_TRUE(submitted);
        EXPECT_EQ(job.output, 36);
        EXPECT_EQ(result, 7);
        EXPECT_TRUE(console.TakePrints().empty());
    }
    else
    {
        EXPECT_FALSE(submitted);
        EXPECT_EQ(job.output, 0);
        EXPECT_TRUE(console.Printed("Invalid job group ID\n"));
    }
}

namespace
{
// A job that returns only once every thread of the group has entered
// one (or the deadline passed): it needs all workers and the owner at once.
struct MeetingPoint
{
    std::atomic<int> arrived{0};
    int expected = 0;
    std::chrono::steady_clock::time_point deadline;
};

int Meet(void* data)
{
    MeetingPoint* meeting = static_cast<MeetingPoint*>(data);
    meeting->arrived.fetch_add(1);
    while (meeting->arrived.load() < meeting->expected)
    {
        if (std::chrono::steady_clock::now() > meeting->deadline)
            return 0;
        std::this_thread::yield();
    }
    return 1;
}

// One group of as many jobs as threads, each waiting until all have started:
// it completes only when every worker runs one of them at the same time.
void MeetInOneGroup(JobScheduler& scheduler, int threads, std::chrono::seconds patience, int round)
{
    MeetingPoint meeting;
    meeting.expected = threads;
    meeting.deadline = std::chrono::steady_clock::now() + patience;
    std::vector<int> results(threads, -1);
    JobGroupID group = scheduler.BeginGroup(threads);
    ASSERT_GE(group, 0);
    for (int i = 0; i < threads; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(group, Meet, &meeting, &results[i]));
    scheduler.WaitForGroup(group);
    for (int i = 0; i < threads; ++i)
        ASSERT_EQ(results[i], 1) << "round " << round << ": a job gave up waiting for the other threads";
}
}

TEST_P(JobSchedulerWorkersTest, SleepingWorkersAllWakeForAGroup)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "no workers to wake";
    JobScheduler scheduler(GetParam(), 16, -1);
    const int threads = GetParam() + 1;
    for (int round = 0; round < 10; ++round)
    {
        // Long enough for every idle worker to stop polling and sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        MeetInOneGroup(scheduler, threads, std::chrono::seconds(30), round);
        if (HasFatalFailure())
            return;
    }
}

// Groups submitted just as idle workers give up polling: a worker that stops
// polling, then finds the batch and takes a job itself, must still wake the rest.
TEST_P(JobSchedulerWorkersTest, WorkersLeavingThePollAtSubmitStillWakeTheRest)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "no workers to wake";
    JobScheduler scheduler(GetParam(), 16, -1);
    const int threads = GetParam() + 1;
    for (int round = 0; round < 400; ++round)
    {
        // Gaps around the workers' polling time, so that some leave it as the jobs arrive.
        const auto gap = std::chrono::microseconds(20 + (round * 7) % 80);
        const auto until = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        MeetInOneGroup(scheduler, threads, std::chrono::seconds(10), round);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, JobSchedulerWorkersTest, ::testing::Values(0, 1, 7));

TEST(JobSchedulerTest, JobsBeyondTheGroupsCapacityAreRefused)
{
    LogCapture console;
    JobScheduler scheduler(3, 16, -1);
    SquareJob jobs[3] = {{2, 0}, {3, 0}, {4, 0}};
    int results[3] = {0, 0, 0};
    JobGroupID group = scheduler.BeginGroup(2);
    EXPECT_TRUE(scheduler.SubmitJob(group, Square, &jobs[0], &results[0]));
    EXPECT_TRUE(scheduler.SubmitJob(group, Square, &jobs[1], &results[1]));
    EXPECT_FALSE(scheduler.SubmitJob(group, Square, &jobs[2], &results[2]));
    scheduler.WaitForGroup(group);
    EXPECT_TRUE(console.Printed("JobScheduler: too many jobs in group\n"));
    EXPECT_EQ(results[0], 3);
    EXPECT_EQ(results[1], 4);
    EXPECT_EQ(results[2], 0);
    EXPECT_EQ(jobs[2].output, 0);
}

TEST(JobSchedulerTest, NullResultPointerIsAllowed)
{
    JobScheduler scheduler(2, 16, -1);
    SquareJob job{5, 0};
    JobGroupID group = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(group, Square, &job, nullptr));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(job.output, 25);
}

TEST(JobSchedulerTest, WorkerCountFollowsTheProcessorCount)
{
    struct Case
    {
        int processors;
        int workers;
    };
    const Case cases[] = {{200, 128}, {129, 128}, {128, 127}, {8, 7}, {2, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetJobWorkerCountForProcessors(c.processors), c.workers) << c.processors;
}

TEST(JobSchedulerTest, GlobalSchedulerLifetime)
{
    EXPECT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), GetJobWorkerCountForProcessors(GetProcessorCount()));
    EXPECT_EQ(GetJobScheduler()->GetGroupCount(), 16);
    RunGroup(*GetJobScheduler(), 100, 1);
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
}
