// Device statistics: frame counters, batch totals and screen memory.
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <cstring>

// Adds up draws, batches, buffer uploads and the time they took, and works out the memory of the
// screen buffers. The Add methods only increase the counter block and tick totals, until
// ResetFrameCounters clears them or a Copy method overwrites them from another object. Frame
// timing goes through BeginFrame, whose start time both end methods subtract. A new object
// describes a 64 x 64 screen.
GfxDeviceStats::GfxDeviceStats()
    : m_BatchTime(0)
    , m_DrawTime(0)
    , m_ScreenWidth(64)
    , m_ScreenHeight(64)
    , m_FrontBytes(4)
    , m_BackBytes(4)
    , m_DepthBytes(4)
    , m_Samples(0)
    , m_ScreenBytes(64 * 64 * (4 + 1 * (4 + 4)))
    , m_RenderTextureBytes(0)
    , m_FrameStart(0.0)
    , m_FrameTime(0.0)
    , m_InsideFrame(false)
{
    std::memset(m_Counters, 0, sizeof(m_Counters));
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (backBytes >= 0)
        m_BackBytes = backBytes;
    if (frontBytes >= 0)
        m_FrontBytes = frontBytes;
    if (depthBytes >= 0)
        m_DepthBytes = depthBytes;
    if (samples >= 0)
        m_Samples = samples;
    // Computed after the kept values are settled. Front bytes count once, back and depth bytes
    // once per sample, and 0 samples count as 1: 100 x 100 at 4 bytes each with 4 samples gives
    // 10000 * (4 + 4 * 8) = 360000.
    m_ScreenBytes = width * height * (m_FrontBytes + std::max(m_Samples, 1) * (m_BackBytes + m_DepthBytes));
}

void GfxDeviceStats::ResetFrameCounters()
{
    std::memset(m_Counters, 0, sizeof(m_Counters));
    m_BatchTime = 0;
    m_DrawTime = 0;
}

void GfxDeviceStats::CopyFrameData(const GfxDeviceStats& from)
{
    std::memcpy(m_Counters, from.m_Counters, sizeof(m_Counters));
    m_BatchTime = from.m_BatchTime;
    m_DrawTime = from.m_DrawTime;
    m_FrameTime = from.m_FrameTime;
}

void GfxDeviceStats::CopyDrawStats(const GfxDeviceStats& from)
{
    // Saved first, because the copy below overwrites the whole block.
    const int32_t shadowCasters = m_Counters[kShadowCasters];
    std::memcpy(m_Counters, from.m_Counters, sizeof(m_Counters));
    m_Counters[kShadowCasters] = shadowCasters;
    m_BatchTime = from.m_BatchTime;
    m_DrawTime = from.m_DrawTime;
}

void GfxDeviceStats::AddBatch(int primitives, int vertices, int drawCalls, int64_t ticks)
{
    // A batch of 3 draw calls adds 1 here and 3 below; kDrawCalls is left to AddDrawCall.
    m_Counters[kBatches] += 1;
    m_Counters[kBatchedDrawCalls] += drawCalls;
    m_Counters[kBatchedPrimitives] += primitives;
    m_Counters[kBatchedVertices] += vertices;
    m_BatchTime += ticks;
}

void GfxDeviceStats::AddDrawCall(int primitives, int vertices, int64_t ticks)
{
    m_Counters[kDrawCalls] += 1;
    m_Counters[kTriangles] += primitives;
    m_Counters[kTrianglesSent] += primitives;
    m_Counters[kVertices] += vertices;
    m_DrawTime += ticks;
}

void GfxDeviceStats::AddVertexBufferUpload(int bytes)
{
    m_Counters[kVertexBufferUploads] += 1;
    m_Counters[kVertexBufferUploadBytes] += bytes;
}

void GfxDeviceStats::AddIndexBufferUpload(int bytes)
{
    m_Counters[kIndexBufferUploads] += 1;
    m_Counters[kIndexBufferUploadBytes] += bytes;
}

void GfxDeviceStats::BeginFrame(double now)
{
    m_InsideFrame = true;
    m_FrameStart = now;
}

void GfxDeviceStats::EndFrame(double now)
{
    m_InsideFrame = false;
    // Adds rather than assigns, so several begin/end pairs sum up.
    m_FrameTime += now - m_FrameStart;
}

void GfxDeviceStats::EndRenderThreadFrame(double now)
{
    m_InsideFrame = false;
    m_RenderThreadTime += now - m_FrameStart;
}
