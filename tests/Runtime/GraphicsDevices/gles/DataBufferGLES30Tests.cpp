// The OpenGL ES 3.0 buffer pool on Mesa: which free buffer a request takes, when
// a released buffer may be handed out again, when idle buffers are deleted, the
// wrapping frame clock, and what reaches GL.
#include <gtest/gtest.h>

#include <vector>
#include "tests/Runtime/GraphicsDevices/gles/GLES30Fixture.h"

namespace
{
// Tests drive the pool's frame clock by hand, with SetFrame to jump and OnFrameEnd to step, and
// watch a buffer move from acquired to pending, free or deleted. A buffer that was acquired and
// not released belongs to the test, which deletes it directly.
class DataBufferGLES30Test : public GLES30Test
{
protected:
    // The pool is emptied because a free buffer left over from another test could satisfy an
    // Acquire here. `device` can be null after the base SetUp, and then the pool is not touched.
    void SetUp() override
    {
        GLES30Test::SetUp();
        if (device != nullptr)
            Pool().DeleteAll();
    }

    // A buffer of the size that the pool holds as free.
    DataBufferGLES30* MakeFree(int size, DataBufferBinding binding)
    {
        DataBufferGLES30* buffer = Pool().Acquire(size, binding);
        // Marks the buffer as used in the current frame, which is what Release later measures
        // against. Each call of this helper therefore moves the pool's clock on by two frames.
        buffer->RecordRender();
        // Two frames later nothing can read it: it is freed at once.
        Pool().SetFrame(Pool().GetFrame() + 2);
        buffer->Release();
        EXPECT_TRUE(Pool().IsFree(buffer));
        return buffer;
    }
};
}

TEST_F(DataBufferGLES30Test, AcquireTakesTheSmallestFreeBufferBelowTwiceTheSize)
{
    Pool().SetFrame(1000);
    // The sizes have to rise: had 2000 been free already, the request for 1999 would have taken
    // that buffer instead of making a new one. 900 is too small to serve either of the later
    // requests.
    MakeFree(900, DataBufferBinding::VertexDynamic);
    DataBufferGLES30* fit = MakeFree(1999, DataBufferBinding::VertexDynamic);
    DataBufferGLES30* tooLarge = MakeFree(2000, DataBufferBinding::VertexDynamic);
    // Another binding's list is not searched.
    MakeFree(1500, DataBufferBinding::IndexDynamic);

    // 900 is too small, 1999 is large enough and just below 2000. The buffer keeps its own size
    // and is not cut down to the request.
    EXPECT_EQ(Pool().Acquire(1000, DataBufferBinding::VertexDynamic), fit);
    EXPECT_EQ(fit->GetSize(), 1999);
    EXPECT_FALSE(Pool().IsFree(fit));

    // Only 900 and 2000 are left: 2000 is not below twice 1000, so a new one is made.
    DataBufferGLES30* fresh = Pool().Acquire(1000, DataBufferBinding::VertexDynamic);
    EXPECT_NE(fresh, tooLarge);
    EXPECT_EQ(fresh->GetSize(), 1000);
    // A new buffer has a GL name at once but no storage until the first upload.
    EXPECT_FALSE(fresh->HasStorage());
    EXPECT_NE(fresh->GetName(), 0u);
    EXPECT_TRUE(Pool().IsFree(tooLarge));
    // `fit` and `fresh` were acquired and so are the test's to delete, while `tooLarge` still
    // belongs to the pool.
    delete fit;
    delete fresh;
}

TEST_F(DataBufferGLES30Test, ABufferReleasedWhileDrawnWaitsTwoFrameEnds)
{
    Pool().SetFrame(50);
    DataBufferGLES30* buffer = Pool().Acquire(256, DataBufferBinding::IndexStatic);
    // Used in frame 50, so it counts as in flight in frames 50 and 51 and becomes free when the
    // clock reaches 52.
    buffer->RecordRender();
    buffer->Release();
    EXPECT_TRUE(Pool().IsPending(buffer));
    Pool().OnFrameEnd();
    EXPECT_TRUE(Pool().IsPending(buffer));
    EXPECT_NE(Pool().Acquire(256, DataBufferBinding::IndexStatic), buffer) << "handed out while in flight";
    Pool().OnFrameEnd();
    EXPECT_FALSE(Pool().IsPending(buffer));
    EXPECT_TRUE(Pool().IsFree(buffer));
    EXPECT_EQ(Pool().Acquire(256, DataBufferBinding::IndexStatic), buffer);
    delete buffer;
}

TEST_F(DataBufferGLES30Test, IdleBuffersGoSoonerTheLargerTheyAre)
{
    Pool().SetFrame(100);
    // Both buffers are held at the same time, so the second Acquire cannot return the first one.
    DataBufferGLES30* large = Pool().Acquire(600000, DataBufferBinding::VertexStatic);
    DataBufferGLES30* small = Pool().Acquire(6000, DataBufferBinding::VertexStatic);
    for (DataBufferGLES30* buffer : {large, small})
    {
        buffer->RecordRender();
        buffer->Release();
    }
    // Last used in frame 100, the large buffer is still there in frame 109 and gone in 110, after
    // 10 frames. The small one lasts 60 frames, until 160.
    while (Pool().GetFrame() < 109)
        Pool().OnFrameEnd();
    EXPECT_TRUE(Pool().IsFree(large));
    Pool().OnFrameEnd();
    EXPECT_EQ(Pool().GetFrame(), 110u);
    EXPECT_FALSE(Pool().IsFree(large));
    EXPECT_TRUE(Pool().IsFree(small));
    while (Pool().GetFrame() < 159)
    {
        Pool().OnFrameEnd();
        ASSERT_TRUE(Pool().IsFree(small)) << "frame " << Pool().GetFrame();
    }
    // Cleared just before the last step, so the single glDeleteBuffers counted below is the one
    // for the small buffer.
    ClearRecentGLESCalls();
    Pool().OnFrameEnd();
    EXPECT_EQ(Pool().GetFreeCount(DataBufferBinding::VertexStatic), 0);
    EXPECT_EQ(RecordedCalls("glDeleteBuffers").size(), 1u);
}

TEST_F(DataBufferGLES30Test, InUseCoversTheFrameOfUseAndTheNextAcrossTheWrap)
{
    DataBufferGLES30* buffer = Pool().Acquire(64, DataBufferBinding::UniformDynamic);
    // The clock is at its largest value, so the next frame is 0. The age must come from unsigned
    // subtraction: 0 - 0xFFFFFFFF is 1, still in use, and 1 - 0xFFFFFFFF is 2, no longer in use.
    // Comparing the frame numbers directly would fail here.
    Pool().SetFrame(0xFFFFFFFFu);
    buffer->RecordRender();
    EXPECT_TRUE(buffer->IsInUse());
    Pool().OnFrameEnd();
    EXPECT_EQ(Pool().GetFrame(), 0u);
    EXPECT_TRUE(buffer->IsInUse());
    Pool().OnFrameEnd();
    EXPECT_FALSE(buffer->IsInUse());
    delete buffer;
}

TEST_F(DataBufferGLES30Test, AWholeWriteWithoutStorageIsOneBufferData)
{
    DataBufferGLES30* buffer = Pool().Acquire(48, DataBufferBinding::VertexDynamic);
    const std::vector<uint8_t> bytes(48, 7);
    ClearRecentGLESCalls();
    buffer->UploadSubData(0, 48, bytes.data());
    const std::vector<GLESCallRecord> data = RecordedCalls("glBufferData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].arguments[1], 48);
    // The caller's pointer goes straight to glBufferData, so allocation and copy are one call.
    EXPECT_EQ(data[0].arguments[2], int64_t(reinterpret_cast<intptr_t>(bytes.data())));
    EXPECT_TRUE(RecordedCalls("glBufferSubData").empty());
    EXPECT_TRUE(buffer->HasStorage());

    // A part of a buffer without storage: storage first, then the part.
    DataBufferGLES30* other = Pool().Acquire(48, DataBufferBinding::VertexDynamic);
    ClearRecentGLESCalls();
    other->UploadSubData(16, 16, bytes.data());
    EXPECT_EQ(RecordedCalls("glBufferData").size(), 1u);
    EXPECT_EQ(RecordedCalls("glBufferSubData").size(), 1u);
    delete buffer;
    delete other;
}

TEST_F(DataBufferGLES30Test, AnInvalidBindingIsReportedAndStillWorks)
{
    LogCapture log;
    // 9 is no valid binding. The target and the usage are looked up separately, so each reports
    // its own error, the binding first.
    DataBufferGLES30* buffer = Pool().Acquire(32, DataBufferBinding(9));
    const std::vector<std::string> prints = log.Prints();
    ASSERT_GE(prints.size(), 2u);
    EXPECT_EQ(prints[0], "ERROR: Invalid DataBufferGLES30 binding: 9");
    EXPECT_EQ(prints[1], "ERROR: Invalid DataBufferGLES30 usage: 9");
    EXPECT_EQ(buffer->GetTarget(), unsigned(GL_COPY_WRITE_BUFFER));
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The fallback target must be one that GL accepts, or this upload of 8 floats, 32 bytes, would
    // raise an error.
    buffer->Upload(32, values);
    EXPECT_EQ(TakeGLError(), GLenum(GL_NO_ERROR));
    delete buffer;
}

TEST_F(DataBufferGLES30Test, AfterALostContextPooledNamesAreDroppedWithoutGLCalls)
{
    Pool().SetFrame(300);
    // One buffer is free and one pending, so ForgetAll has to empty both kinds of list.
    MakeFree(128, DataBufferBinding::VertexStatic);
    DataBufferGLES30* pending = Pool().Acquire(128, DataBufferBinding::IndexStatic);
    pending->RecordRender();
    pending->Release();
    const uint32_t frame = Pool().GetFrame();
    ClearRecentGLESCalls();
    Pool().ForgetAll();
    // The names died with their context. Deleting them afterwards could hit new buffers that were
    // given the same numbers.
    EXPECT_TRUE(RecordedCalls("glDeleteBuffers").empty());
    EXPECT_EQ(Pool().GetPendingCount(), 0);
    EXPECT_EQ(Pool().GetFreeCount(DataBufferBinding::VertexStatic), 0);
    // Only the lists are dropped; the frame clock runs on from where it was.
    EXPECT_EQ(Pool().GetFrame(), frame);
}
