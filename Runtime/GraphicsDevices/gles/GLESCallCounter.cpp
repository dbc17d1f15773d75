// The GL call count and the ring of recent calls. Both are written on the thread
// that owns the context; the count is atomic so other threads may read it.
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<uint64_t> s_CallCount{0};

const int kRingSize = 4096;
GLESCallRecord s_Ring[kRingSize];
uint64_t s_Recorded = 0;
}

uint64_t GetGLESCallCount() { return s_CallCount.load(std::memory_order_relaxed); }
// Only the context's thread counts: no locked increment needed.
void CountGLESCall() { s_CallCount.store(s_CallCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

void RecordGLESCall(const char* name, const int64_t* arguments, int count)
{
    GLESCallRecord& record = s_Ring[s_Recorded % kRingSize];
    record.name = name;
    record.argumentCount = std::min(count, int(GLESCallRecord::kMaxArguments));
    for (int i = 0; i < record.argumentCount; ++i)
        record.arguments[i] = arguments[i];
    ++s_Recorded;
}

std::vector<GLESCallRecord> GetRecentGLESCalls()
{
    const uint64_t first = s_Recorded > uint64_t(kRingSize) ? s_Recorded - kRingSize : 0;
    std::vector<GLESCallRecord> calls;
    calls.reserve(size_t(s_Recorded - first));
    for (uint64_t i = first; i < s_Recorded; ++i)
        calls.push_back(s_Ring[i % kRingSize]);
    return calls;
}

void ClearRecentGLESCalls() { s_Recorded = 0; }
