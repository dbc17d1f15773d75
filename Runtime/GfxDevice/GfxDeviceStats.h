// Per-frame rendering statistics that every device carries twice (current and saved).
#pragma once

#include <cstdint>

class GfxDeviceStats
{
public:
    // Indexes into the per-frame counter block.
    enum Counter
    {
        kDrawCalls = 0,
        kTriangles,
        kVertices,
        kIndices,
        kStateChanges,
        kTextureBinds,
        kBatches, // the four batch counters are consecutive
        kBatchedDrawCalls,
        kBatchedPrimitives,
        kBatchedVertices,
        kTrianglesSent, // the second triangle counter: what the draws sent
        kVertexBufferUploads,
        kVertexBufferUploadBytes,
        kIndexBufferUploads,
        kIndexBufferUploadBytes,
        kRenderTargetChanges,
        kRenderTextureGrabs, // frame buffer copies into render textures
        kShadowCasters,      // caster draws the shadow maps asked for (the render loop counts them)
        kCounterCount = 24,
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Negative byte or sample counts keep the previous value.
    virtual void SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples);
    virtual void ReservedHook(int) {}

    void ResetFrameCounters();
    // Counter block and accumulated frame time only: screen parameters, frame start
    // and the in-frame flag stay.
    void CopyFrameData(const GfxDeviceStats& from);
    // The draw and batch counters and their times only: the counters the render
    // loop keeps itself (the shadow casters) stay as they are.
    void CopyDrawStats(const GfxDeviceStats& from);

    void AddBatch(int primitives, int vertices, int drawCalls, int64_t ticks);
    // One draw call: its primitives into both triangle counters, its vertices and
    // the ticks it took.
    void AddDrawCall(int primitives, int vertices, int64_t ticks);
    void AddVertexBufferUpload(int bytes);
    void AddIndexBufferUpload(int bytes);

    int32_t GetCounter(Counter c) const { return m_Counters[c]; }
    void AddToCounter(Counter c, int32_t value) { m_Counters[c] += value; }
    int64_t GetBatchTime() const { return m_BatchTime; }
    int64_t GetDrawTime() const { return m_DrawTime; }

    int GetScreenWidth() const { return m_ScreenWidth; }
    int GetScreenHeight() const { return m_ScreenHeight; }
    int GetScreenBytes() const { return m_ScreenBytes; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }

    void BeginFrame(double now);
    void EndFrame(double now);
    // A render thread's end of frame: the time since BeginFrame goes to the
    // render-thread time instead of the frame time.
    void EndRenderThreadFrame(double now);
    // Time a thread spent blocked on the other comes off what it measured.
    void SubtractFrameTime(double seconds) { m_FrameTime -= seconds; }
    void SubtractRenderThreadTime(double seconds) { m_RenderThreadTime -= seconds; }
    double GetRenderThreadTime() const { return m_RenderThreadTime; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    double GetFrameTime() const { return m_FrameTime; }

private:
    int32_t m_Counters[kCounterCount];
    int64_t m_BatchTime;
    int64_t m_DrawTime;
    int m_ScreenWidth;
    int m_ScreenHeight;
    int m_FrontBytes;
    int m_BackBytes;
    int m_DepthBytes;
    int m_Samples;
    int m_ScreenBytes;
    int64_t m_RenderTextureBytes;
    double m_FrameStart;
    double m_FrameTime;
    double m_RenderThreadTime = 0.0;
    bool m_InsideFrame;
};
