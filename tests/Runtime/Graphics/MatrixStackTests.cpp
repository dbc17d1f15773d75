// Matrix stack push, pop and its full and empty reports; screen manager base.
#include <gtest/gtest.h>

#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/Support/LogCapture.h"

TEST(MatrixStack, PushPopAndEmptyReport)
{
    LogCapture log;
    MatrixStack stack;
    // Popping with nothing pushed logs a message and leaves the identity in the working slot.
    stack.Pop();
    EXPECT_TRUE(log.Contains("Matrix stack empty"));
    EXPECT_TRUE(stack.GetMatrix().IsIdentity(1e-6f));

    Matrix4x4f a, b;
    a.SetTranslate(Vector3f(1, 0, 0));
    b.SetTranslate(Vector3f(0, 2, 0));
    // The top is the working slot: a push saves it and a pop brings it back.
    stack.Push(a);
    stack.Push(b);
    // Two matrices were pushed, so this pop returns b and the next one a. A third has nothing
    // left.
    stack.Pop();
    EXPECT_EQ(stack.GetMatrix().GetPosition(), Vector3f(0, 2, 0));
    stack.Pop();
    EXPECT_EQ(stack.GetMatrix().GetPosition(), Vector3f(1, 0, 0));
    // The first Pop of the test logged the same text already, so the count is compared and not the
    // content.
    const size_t before = log.Count();
    stack.Pop();
    EXPECT_EQ(log.Count(), before + 1);
    // A refused pop keeps the current matrix and does not reset it to identity.
    EXPECT_EQ(stack.GetMatrix().GetPosition(), Vector3f(1, 0, 0));
}

TEST(MatrixStack, FifteenPushesFitTheSixteenthIsReported)
{
    LogCapture log;
    MatrixStack stack;
    for (int i = 0; i < 15; ++i)
        stack.Push(Matrix4x4f());
    EXPECT_EQ(log.Count(), 0u);
    // The depth counts the working slot too, so it is one more than the number of pushes.
    EXPECT_EQ(stack.GetDepth(), 16);
    stack.Push(Matrix4x4f());
    EXPECT_TRUE(log.Contains("Matrix stack full depth reached"));
    // The refused push does not move the top; a caller that pops once for each push would then pop
    // once too often.
    EXPECT_EQ(stack.GetDepth(), 16);
}

namespace
{
// Stands in for a platform screen: it applies a request at once and counts calls, so a test can
// tell a real mode change from a request that needed none.
class CountingScreen : public ScreenManager
{
public:
    bool SetResolutionImmediate(int w, int h, bool fullscreen, int rate) override
    {
        ++calls;
        m_Width = w;
        m_Height = h;
        m_IsFullscreen = fullscreen;
        lastRate = rate;
        return true;
    }
    void OnAllowedOrientationsChanged() override { ++orientationNotices; }
    int calls = 0;
    int lastRate = -1;
    int orientationNotices = 0;
};
}

TEST(ScreenManager, PendingResolutionRules)
{
    CountingScreen screen;
    // With nothing requested there is nothing to apply, which is reported as false.
    EXPECT_FALSE(screen.ApplyPendingResolution());

    screen.RequestResolution(800, 600, 1, 60);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_TRUE(screen.GetIsFullscreen());
    EXPECT_EQ(screen.lastRate, 60);
    // Applying used up the request, so a second call finds none.
    EXPECT_FALSE(screen.ApplyPendingResolution());

    // A width alone stays pending; its full-screen part applies by itself.
    screen.RequestResolution(640, -1, 0, 0);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    // The call was made for leaving full screen, with the current size: the width is still 800,
    // not 640.
    EXPECT_EQ(screen.calls, 2);
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_FALSE(screen.GetIsFullscreen());

    // A full-screen request equal to the current state: no call, still true.
    screen.SetPendingFullscreen(0);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.calls, 2);
}

TEST(ScreenManager, SizeOrientationsAndDefaults)
{
    CountingScreen screen;
    screen.SetSizeFromFloats(799.6f, 480.4f);
    // Sizes are rounded to the nearest integer: 799.6 goes up to 800 and 480.4 down to 480.
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_EQ(screen.GetCurrentResolution().width, 800);

    screen.ApplyOrientationsFromSettings(true, false, true, true);
    // The four flags stand for the bits 1, 2, 4 and 8 in order; the second is false, so bit 2 is
    // missing from the sum of 13.
    EXPECT_EQ(screen.GetAllowedOrientations(), 1 | 4 | 8);
    screen.SetAllowedOrientation(4, false);
    EXPECT_EQ(screen.GetAllowedOrientations(), 1 | 8);
    // Four notices came from the settings call, one for each orientation including the one
    // switched off, and one from the single change.
    EXPECT_EQ(screen.orientationNotices, 5);

    // Setting codes are not the orientation values: 0 and 1 move up by one, while 2 and 3 map to 4
    // and 3.
    const int mapped[4] = {1, 2, 4, 3};
    for (int code = 0; code < 4; ++code)
    {
        screen.SetRequestedOrientationFromSettings(code);
        EXPECT_EQ(screen.GetRequestedOrientation(), mapped[code]);
    }
    screen.SetRequestedOrientationFromSettings(9);
    // A code outside 0 to 3 leaves the value at 3, as set by the last pass of the loop.
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);

    EXPECT_EQ(screen.GetScreenTimeout(), -1);
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.IsStereoscopic());
    screen.SetHasFocus(true);
    EXPECT_TRUE(screen.GetHasFocus());

    // The global manager is separate from the local screen above. It exists between these two
    // calls only, and its pointer is null again after the clean-up.
    InitScreenManager();
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kPortrait);
    CleanupScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}
