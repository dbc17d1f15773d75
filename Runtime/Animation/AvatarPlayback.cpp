/*
 * Avatar memory is recorded as snapshots with accumulated times and found again by time. Init
 * picks the storage and resets the indices, so it has to come before RecordFrame. The start and
 * end indices bound the live frames, and the cursor is the frame last recorded or sought;
 * recording continues from the cursor, not from the end. The frames own their memory blocks, which
 * come from m_Allocator and go back through Release.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include "Runtime/Animation/Kinemo/EvaluationRecords.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const char* const kFrameLimitWarning =
    "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.";
}

AvatarPlayback::AvatarPlayback(MemLabelId label)
    : m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback() { Clear(); }

void AvatarPlayback::Release(Frame& frame)
{
    if (frame.memory != nullptr)
        m_Allocator.Deallocate(frame.memory);
    frame.memory = nullptr;
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        Release(frame);
    m_Frames.clear();
}

void AvatarPlayback::Init(int frameCount)
{
    Clear();
    if (frameCount >= 1)
    {
        if (frameCount > kMaxFrameCount)
        {
            LogWarning(kFrameLimitWarning, 0);
            frameCount = kMaxFrameCount;
        }
        m_Frames.resize(size_t(frameCount));
        m_Capacity = frameCount;
    }
    else
        m_Capacity = 0;
    m_StartIndex = m_EndIndex = m_CursorIndex = -1;
    m_LimitReported = false;
}

void AvatarPlayback::RecordFrame(float deltaTime, const kinemo::AvatarMemory& memory)
{
    if (m_Capacity == -1)
    {
        LogWarning("Could not record Animator. Frame allocation has failed.", 0);
        return;
    }
    if (m_Capacity == 0 && m_Frames.size() >= size_t(kMaxFrameCount) && m_CursorIndex == int(m_Frames.size()) - 1)
    {
        // An unbounded recording ends where a ring would be refused.
        if (!m_LimitReported)
            LogWarning(kFrameLimitWarning, 0);
        m_LimitReported = true;
        return;
    }
    Frame frame;
    // The first frame is stamped 0 and its deltaTime goes unused.
    frame.time = m_StartIndex == -1 ? 0.0f : m_Frames[size_t(m_CursorIndex)].time + deltaTime;
    uint32_t size = 0;
    // The copy is made before any slot is released, so memory may itself be a snapshot held here.
    frame.memory = kinemo::CopyAvatarMemoryBlob(memory, m_Allocator, size);
    // After a seek an unbounded recording continues after the shown frame, as a
    // ring does: the frames past it are dropped, so times keep increasing and
    // the end stays the last frame.
    if (m_Capacity == 0)
    {
        for (size_t i = size_t(m_CursorIndex + 1); i < m_Frames.size(); ++i)
            Release(m_Frames[i]);
        m_Frames.resize(size_t(m_CursorIndex + 1));
    }
    m_CursorIndex = Next(m_CursorIndex);
    // When a full ring comes round to its oldest frame, the start moves on: in a ring of 3 the
    // fourth record reuses slot 0 and the start becomes 1.
    if (m_StartIndex == -1 || m_StartIndex == m_CursorIndex)
        m_StartIndex = Next(m_StartIndex);
    m_EndIndex = m_CursorIndex;
    if (m_Capacity >= 1)
    {
        Release(m_Frames[size_t(m_CursorIndex)]);
        m_Frames[size_t(m_CursorIndex)] = frame;
    }
    else
        m_Frames.push_back(frame);
}

const kinemo::AvatarMemory* AvatarPlayback::SeekFrame(float time, float& frameTime)
{
    if (m_StartIndex == -1)
        return nullptr;
    int chosen = m_EndIndex;
    int previous = m_StartIndex;
    const int stop = Next(m_EndIndex);
    // In a full ring the frame after the end is the start, so the stop test has to come after the
    // step. With times 0, 1 and 2, seeking 1.5 meets 2 and picks the frame before it.
    for (int index = m_StartIndex;;)
    {
        if (m_Frames[size_t(index)].time > time)
        {
            chosen = previous;
            break;
        }
        previous = index;
        index = Next(index);
        if (index == stop)
            break;
    }
    frameTime = m_Frames[size_t(chosen)].time;
    m_CursorIndex = chosen;
    return m_Frames[size_t(chosen)].memory;
}
