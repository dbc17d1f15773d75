// The avatar recorder on bare avatar memories: ring and unbounded recording,
// seeking, the frame limits and their warnings, and snapshots that are copies
// taken at record time.
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"
#include "tests/Support/LogCapture.h"

namespace
{
// A memory told apart by its root's x.
struct Recording
{
    AvatarPlayback recorder{kMemAnimation};
    kinemo::AvatarMemory memory;

    void Record(float deltaTime, float x)
    {
        memory.m_AvatarX.t.x = x;
        recorder.RecordFrame(deltaTime, memory);
    }
    float Seek(float time, float& frameTime)
    {
        const kinemo::AvatarMemory* frame = recorder.SeekFrame(time, frameTime);
        return frame != nullptr ? frame->m_AvatarX.t.x : -1.0f;
    }
};
}

TEST(AvatarPlayback, ARingOfThreeDropsItsOldestFrame)
{
    Recording r;
    r.recorder.Init(3);
    EXPECT_EQ(r.recorder.GetStartTime(), -1.0f);
    EXPECT_EQ(r.recorder.GetStopTime(), -1.0f);
    EXPECT_EQ(r.recorder.GetCurrentTime(), -1.0f);
    float frameTime = 7.0f;
    EXPECT_EQ(r.recorder.SeekFrame(1.0f, frameTime), nullptr);
    EXPECT_EQ(frameTime, 7.0f);

    for (int i = 0; i < 4; ++i)
        r.Record(0.1f, float(i)); // times 0, 0.1, 0.2, 0.3
    EXPECT_EQ(r.recorder.GetStartIndex(), 1);
    EXPECT_EQ(r.recorder.GetEndIndex(), 0);
    EXPECT_FLOAT_EQ(r.recorder.GetStartTime(), 0.1f);
    EXPECT_FLOAT_EQ(r.recorder.GetStopTime(), 0.3f);

    // A seek moves the cursor; the next frame overwrites the slot after it and ends the ring.
    EXPECT_EQ(r.Seek(0.15f, frameTime), 1.0f);
    EXPECT_EQ(r.recorder.GetCursorIndex(), 1);
    r.Record(0.05f, 9.0f);
    EXPECT_EQ(r.recorder.GetEndIndex(), 2);
    EXPECT_FLOAT_EQ(r.recorder.GetStopTime(), 0.15f);
}

TEST(AvatarPlayback, SeekingFindsTheLastFrameNotLater)
{
    Recording r;
    r.recorder.Init(0);
    for (int i = 0; i < 3; ++i)
        r.Record(0.1f, float(i)); // times 0, 0.1, 0.2
    struct Case
    {
        float time, frameTime, x;
    };
    for (const Case& c : {Case{0.15f, 0.1f, 1.0f}, Case{-1.0f, 0.0f, 0.0f}, Case{5.0f, 0.2f, 2.0f}, Case{0.1f, 0.1f, 1.0f}})
    {
        float frameTime = -5.0f;
        EXPECT_EQ(r.Seek(c.time, frameTime), c.x) << c.time;
        EXPECT_FLOAT_EQ(frameTime, c.frameTime) << c.time;
        EXPECT_FLOAT_EQ(r.recorder.GetCurrentTime(), c.frameTime) << c.time;
    }
}

TEST(AvatarPlayback, UnboundedRecordingAppendsAndContinuesAfterASeek)
{
    for (int frames : {0, -5})
    {
        Recording r;
        r.recorder.Init(frames);
        EXPECT_EQ(r.recorder.GetCapacity(), 0);
        for (int i = 0; i < 5; ++i)
            r.Record(0.1f, float(i));
        EXPECT_EQ(r.recorder.GetFrameCount(), 5u);
        EXPECT_EQ(r.recorder.GetEndIndex(), 4);

        // Back to 0.1, then on: the frames after the shown one give way, so the
        // end is the newest frame and the times still increase.
        float frameTime = 0.0f;
        r.Seek(0.1f, frameTime);
        r.Record(0.5f, 8.0f);
        EXPECT_EQ(r.recorder.GetFrameCount(), 3u);
        EXPECT_EQ(r.recorder.GetEndIndex(), 2);
        EXPECT_FLOAT_EQ(r.recorder.GetStopTime(), 0.6f);
        EXPECT_EQ(r.Seek(0.59f, frameTime), 1.0f);
        EXPECT_EQ(r.Seek(0.6f, frameTime), 8.0f);
    }
}

TEST(AvatarPlayback, FrameLimitsWarn)
{
    const char* const limit = "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.";
    {
        LogCapture capture;
        Recording r;
        r.recorder.Init(20000);
        EXPECT_TRUE(capture.Contains(limit));
        EXPECT_EQ(r.recorder.GetCapacity(), AvatarPlayback::kMaxFrameCount);
        EXPECT_EQ(r.recorder.GetFrameCount(), size_t(AvatarPlayback::kMaxFrameCount));
    }
    {
        // An unbounded recording stops at the same count, with one warning.
        Recording r;
        r.recorder.Init(0);
        LogCapture capture;
        for (int i = 0; i < AvatarPlayback::kMaxFrameCount + 3; ++i)
            r.Record(0.01f, float(i));
        EXPECT_EQ(r.recorder.GetFrameCount(), size_t(AvatarPlayback::kMaxFrameCount));
        EXPECT_EQ(capture.Count(), 1u);
        EXPECT_TRUE(capture.Contains(limit));
    }
    {
        LogCapture capture;
        Recording r;
        r.Record(0.1f, 1.0f);
        EXPECT_TRUE(capture.Contains("Could not record Animator. Frame allocation has failed."));
        EXPECT_EQ(r.recorder.GetCurrentTime(), -1.0f);
    }
}

TEST(AvatarPlayback, SnapshotsAreCopiesInOneBlock)
{
    Recording r;
    r.recorder.Init(2);
    r.Record(0.0f, 3.0f);
    r.memory.m_AvatarX.t.x = 4.0f; // later changes do not reach the snapshot
    float frameTime = 0.0f;
    const kinemo::AvatarMemory* frame = r.recorder.SeekFrame(0.0f, frameTime);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame, &r.memory);
    EXPECT_EQ(frame->m_AvatarX.t.x, 3.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(frame) % 16, 0u);
}
