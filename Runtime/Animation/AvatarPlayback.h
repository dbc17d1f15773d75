// The recorder every Animator owns: one-block snapshots of the animator's
// avatar memory, each stamped with an accumulated time, in a ring of a fixed
// number of frames or in an array that grows. Seeking finds the last frame not
// later than a time, so a recording can be scrubbed or replayed backwards.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"

namespace kinemo
{
struct AvatarMemory;
}

class AvatarPlayback
{
public:
    // No larger ring is allocated; a request above it gets this many frames.
    static constexpr int kMaxFrameCount = 10000;

    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Releases every snapshot and empties the frames (their storage stays).
    void Clear();
    // frameCount >= 1: a ring of that many frames (at most kMaxFrameCount);
    // below 1: unbounded, every frame appended up to kMaxFrameCount.
    void Init(int frameCount);
    void RecordFrame(float deltaTime, const kinemo::AvatarMemory& memory);
    // The last frame not later than time (the first when all are later); null
    // with nothing recorded. Moves the cursor there.
    const kinemo::AvatarMemory* SeekFrame(float time, float& frameTime);

    // -1 while nothing was recorded or sought.
    float GetCurrentTime() const { return TimeAt(m_CursorIndex); }
    float GetStartTime() const { return TimeAt(m_StartIndex); }
    float GetStopTime() const { return TimeAt(m_EndIndex); }

    int GetCapacity() const { return m_Capacity; }
    int GetStartIndex() const { return m_StartIndex; }
    int GetEndIndex() const { return m_EndIndex; }
    int GetCursorIndex() const { return m_CursorIndex; }
    size_t GetFrameCount() const { return m_Frames.size(); }

private:
    struct Frame
    {
        kinemo::AvatarMemory* memory = nullptr;
        float time = 0.0f;
    };

    int Next(int index) const { return m_Capacity >= 1 ? (index + 1) % m_Capacity : index + 1; }
    float TimeAt(int index) const { return m_CursorIndex == -1 ? -1.0f : m_Frames[size_t(index)].time; }
    void Release(Frame& frame);

    std::vector<Frame> m_Frames;
    int m_Capacity = -1; // -1 never initialised, 0 unbounded, N a ring of N
    int m_StartIndex = -1;
    int m_EndIndex = -1;
    int m_CursorIndex = -1;
    bool m_LimitReported = false;
    kinemo::memory::KinemoAllocator m_Allocator;
};
