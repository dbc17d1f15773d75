// The renderer batcher: draws sharing a pass binding and renderer kind go to the
// kind's batch draw together; single draws, unbatchable kinds and texture
// generation from positions draw at once.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Shared by the renderers and the batch callback, so it shows single and batched draws in the
// order they happened.
std::string s_Log;

class TestRenderer : public BatchableRenderer
{
public:
    TestRenderer(const char* name, int kind, int mode = 0)
        : m_Name(name)
        , m_Kind(kind)
        , m_Mode(mode)
    {
    }
    int GetBatchRendererKind() const override { return m_Kind; }
    int GetParticleRenderMode() const override { return m_Mode; }
    void Render(int subset, const ChannelAssigns&) override { s_Log += m_Name + std::to_string(subset) + " "; }

private:
    std::string m_Name;
    int m_Kind, m_Mode;
};

// Takes the kind from the first instance, so the count must be at least one. Two pending draws of
// kind 1 log "batch1x2 ".
void BatchDraw(const BatchInstanceData* instances, size_t count, const ChannelAssigns&)
{
    s_Log += "batch" + std::to_string(instances[0].renderer->GetBatchRendererKind()) + "x" + std::to_string(count) + " ";
}

// A device whose fixed-function texture generation reads positions.
class TexGenDevice : public RecordingGfxDevice
{
public:
    bool IsPositionRequiredForTexGen() const override { return true; }
};

class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Log.clear();
        for (int kind : {kBatchMeshRenderer, kBatchSpriteRenderer, kBatchParticleRenderer})
            SetRendererBatchDraw(kind, &BatchDraw);
        positions.Bind(kShaderChannelVertex, 1);
        // Differs from positions by the added normal alone, so it changes the binding while the
        // pass still reads positions.
        otherPass.Bind(kShaderChannelVertex, 1);
        otherPass.Bind(kShaderChannelNormal, 3);
        noPosition.Bind(kShaderChannelNormal, 3);
    }
    // The batch callbacks and the current device are global and outlive the fixture, while the
    // devices are locals of the test bodies. Both are reset so that the next test starts without
    // them.
    void TearDown() override
    {
        for (int kind : {kBatchMeshRenderer, kBatchSpriteRenderer, kBatchParticleRenderer})
            SetRendererBatchDraw(kind, nullptr);
        SetGfxDevice(nullptr);
    }
    ChannelAssigns positions, otherPass, noPosition;
    Matrix4x4f identity;
};
}

TEST_F(BatchRendererTest, SamePassAndKindBatchAnotherPassFlushesFirst)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    TestRenderer a("a", kBatchMeshRenderer), b("b", kBatchMeshRenderer), c("c", kBatchMeshRenderer);
    BatchRenderer batcher;
    // A non-null result means the draw was collected. The log therefore stays empty until
    // something flushes the batcher.
    EXPECT_NE(batcher.Add(&a, 0, &positions, identity, 0), nullptr);
    EXPECT_NE(batcher.Add(&b, 1, &positions, identity, 0), nullptr);
    EXPECT_EQ(s_Log, "");
    batcher.Add(&c, 2, &otherPass, identity, 0); // flushes a and b as one batch
    EXPECT_EQ(s_Log, "batch1x2 ");
    batcher.Flush(); // a single pending draw is an ordinary draw
    EXPECT_EQ(s_Log, "batch1x2 c2 ");
    // The one matrix set belongs to c, which is drawn singly. The batch of a and b adds none.
    EXPECT_EQ(device.Count("SetWorldMatrix"), 1);
    // With nothing pending, a flush must leave the log as it was rather than repeat the last draw.
    batcher.Flush();
    EXPECT_EQ(s_Log, "batch1x2 c2 ");
}

TEST_F(BatchRendererTest, KindChangesAndGrowthKeepEveryDraw)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    TestRenderer mesh("m", kBatchMeshRenderer), sprite("s", kBatchSpriteRenderer);
    BatchRenderer batcher;
    // Growth must carry over the draws already collected: a lost one would lower the logged count
    // of 300, and an early flush would split it into two entries.
    for (int i = 0; i < 300; ++i) // past the first 128 slots
        batcher.Add(&mesh, i, &positions, identity, 0);
    batcher.Add(&sprite, 0, &positions, identity, 0);
    batcher.Add(&sprite, 1, &positions, identity, 0);
    batcher.Flush();
    EXPECT_EQ(s_Log, "batch1x300 batch4x2 ");
}

TEST_F(BatchRendererTest, UncollectableDrawsHappenAtOnce)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    TestRenderer other("o", 2), stretched("p", kBatchParticleRenderer, 4), particles("q", kBatchParticleRenderer, 0);
    BatchRenderer batcher;
    struct Case
    {
        BatchableRenderer* renderer;
        const ChannelAssigns* channels;
        bool collected;
    };
    const Case cases[] = {
        {&other, &positions, false},      // a kind that never batches
        {&stretched, &positions, false},  // particles in render mode 4
        {&particles, &noPosition, false}, // the pass reads no positions
        {&particles, &positions, true},
    };
    // Each draw uses subset 5, so the log names the three refused renderers in order, and the
    // fourth stays pending.
    for (const Case& c : cases)
        EXPECT_EQ(batcher.Add(c.renderer, 5, c.channels, identity, 0) != nullptr, c.collected);
    EXPECT_EQ(s_Log, "o5 p5 q5 ");
    // Draws the pending particles while their device is still current. Their log entry is cleared
    // below and not checked.
    batcher.Flush();

    TexGenDevice texGen;
    SetGfxDevice(&texGen);
    s_Log.clear();
    TestRenderer mesh("m", kBatchMeshRenderer);
    // The binding and kind are the ones that batched in the first test. The device's answer about
    // texture generation is what makes the difference.
    EXPECT_EQ(batcher.Add(&mesh, 0, &positions, identity, 0), nullptr);
    EXPECT_EQ(batcher.Add(&mesh, 1, &positions, identity, 0), nullptr);
    EXPECT_EQ(s_Log, "m0 m1 ");
    SetGfxDevice(nullptr);
}
