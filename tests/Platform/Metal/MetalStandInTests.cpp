// The recording Metal stand-in: reference counts, the layer's drawable pool,
// and command buffers completed on a thread of their own (also run under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <vector>
#include "Platform/Metal/MetalStandIn.h"

// Follows objects of the recording Metal layer from creation to release, using the count of live
// objects and their retain counts. Objects handed over by new and create calls and by nextDrawable
// already belong to the caller, so MetalRef takes them with Adopt. Command buffers finish on
// another thread, and WaitUntilIdle is the point after which their effects can be counted.
TEST(MetalStandIn, CommittedBuffersCompleteOnAnotherThreadAndPresentTheirDrawables)
{
    // Taken before the inner block; its references are gone at the closing brace, so a difference
    // at the end is a leaked object.
    const int live = MetalRecorder::LiveObjects();
    {
        MetalRef<MetalDevice> device = MetalRef<MetalDevice>::Adopt(CreateRecordingMetalDevice());
        MetalRef<MetalCommandQueue> queue = MetalRef<MetalCommandQueue>::Adopt(device->newCommandQueue());
        MetalRef<MetalLayer> layer = MetalRef<MetalLayer>::Adopt(new MetalLayer());
        layer->setDevice(device.get());
        layer->setDrawableSize(16, 8);
        std::atomic<int> completed{0};
        std::atomic<bool> onOtherThread{false};
        const std::thread::id main = std::this_thread::get_id();
        for (int frame = 1; frame <= 50; ++frame)
        {
            MetalRef<MetalDrawable> drawable = MetalRef<MetalDrawable>::Adopt(layer->nextDrawable());
            if (!drawable)
            {
                // Every drawable is still on its way to the screen: wait for the buffers.
                MetalRecorder::WaitUntilIdle();
                drawable = MetalRef<MetalDrawable>::Adopt(layer->nextDrawable());
            }
            ASSERT_TRUE(drawable);
            EXPECT_EQ(16u, drawable->texture()->width());
            MetalCommandBuffer* buffer = queue->commandBuffer();
            buffer->presentDrawable(drawable.get());
            // The handler captures locals by reference from another thread. They are therefore
            // atomic, and WaitUntilIdle has to return before they leave scope.
            buffer->addCompletedHandler([&](MetalCommandBuffer*) {
                completed.fetch_add(1);
                if (std::this_thread::get_id() != main)
                    onOtherThread.store(true);
            });
            // After this the buffer alone keeps the drawable until it is presented.
            drawable = nullptr;
            buffer->commit();
            // The caller lets go at once; the buffer lives until it completed.
            buffer->release();
        }
        MetalRecorder::WaitUntilIdle();
        EXPECT_EQ(50, completed.load());
        EXPECT_EQ(50, queue->committedCount());
        EXPECT_TRUE(onOtherThread.load());
        EXPECT_EQ(50, layer->presentedCount());
        EXPECT_EQ(0, layer->drawablesInUse());
    }
    EXPECT_EQ(live, MetalRecorder::LiveObjects());
}

TEST(MetalStandIn, LayerGivesAtMostThreeDrawablesAndNoneWithoutADevice)
{
    MetalRef<MetalLayer> layer = MetalRef<MetalLayer>::Adopt(new MetalLayer());
    EXPECT_EQ(nullptr, layer->nextDrawable()) << "no device";
    MetalRef<MetalDevice> device = MetalRef<MetalDevice>::Adopt(CreateRecordingMetalDevice());
    layer->setDevice(device.get());
    std::vector<MetalRef<MetalDrawable>> held;
    for (int i = 0; i < MetalLayer::kMaximumDrawableCount; ++i)
        held.push_back(MetalRef<MetalDrawable>::Adopt(layer->nextDrawable()));
    EXPECT_EQ(nullptr, layer->nextDrawable());
    // Dropping one held reference returns its drawable to the pool, so the next request succeeds.
    held.pop_back();
    MetalRef<MetalDrawable> again = MetalRef<MetalDrawable>::Adopt(layer->nextDrawable());
    EXPECT_TRUE(again);
}

TEST(MetalStandIn, StrongReferencesReleaseWhatTheyReplace)
{
    MetalRef<MetalDevice> device = MetalRef<MetalDevice>::Adopt(CreateRecordingMetalDevice());
    MetalTexture* texture = device->newTextureWithDescriptor(MetalTextureDescriptor::texture2DDescriptor(80, 64, 32, true));
    // The longer side counts: 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(7u, texture->descriptor().mipmapLevelCount);
    MetalRef<MetalTexture> a, b;
    a = texture;
    b = a;
    // One count from creation and one each for a and b. The release and the clearing of a below
    // leave b's alone.
    EXPECT_EQ(3, texture->retainCount());
    texture->release();
    a = nullptr;
    EXPECT_EQ(1, b->retainCount());
    // Releasing the old object before retaining the new one would destroy it here, since this is
    // the last reference.
    b = b;
    EXPECT_EQ(1, b->retainCount()) << "self-assignment keeps the object";
}
