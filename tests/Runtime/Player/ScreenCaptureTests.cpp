// Screen capture: requests and their file-name checks, normal and super-size
// read-back from a real headless GLES frame (Mesa llvmpipe), the PNG file
// checked by pngcheck and an independent decoder, and save-thread failures.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/ScreenCapture.h"
#include "tests/Support/ScreenCaptureForTests.h"
#include "Runtime/Core/Threads/Thread.h"
#include "tests/Support/HeadlessGLContext.h"
#include "tests/Runtime/Core/Files/TempFolder.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Renders each jittered frame for real into a 100 x 50 frame buffer: red tells
// the tile, green the left half, blue the upper half (rows from the bottom).
class GLCaptureRenderer : public ScreenCaptureRenderer
{
public:
    // Builds the context first and the frame buffer second, as GL calls need a current context.
    // Answers false if either is unusable. The frame buffer stays bound, so the later clears and
    // read-backs go to it without binding again.
    bool Create(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        m_Context = std::make_unique<HeadlessGLContext>(3, width, height);
        if (!m_Context->IsValid() || !m_Context->MakeCurrent())
            return false;
        glGenFramebuffers(1, &m_Framebuffer);
        glGenRenderbuffers(1, &m_Color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
        glViewport(0, 0, width, height);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~GLCaptureRenderer() override
    {
        // Zero means Create never got as far as a context, and then no GL call may be made. When
        // there is one, it is still alive here, because members are destroyed after this body.
        if (m_Framebuffer != 0)
        {
            glDeleteFramebuffers(1, &m_Framebuffer);
            glDeleteRenderbuffers(1, &m_Color);
        }
    }
    // Only the context's own error text; an incomplete frame buffer makes Create fail without
    // adding to it.
    std::string Error() const { return m_Context ? m_Context->Error() : ""; }

    void GetWindowRect(float& x, float& y, float& width, float& height) override
    {
        x = 0;
        y = 0;
        width = (float)m_Width;
        height = (float)m_Height;
    }
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override
    {
        // Counts attempts, failed ones included, so a test can also prove that no read-back was
        // tried.
        captures++;
        if (failReadBack)
            return false;
        glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        // glGetError reports the earliest error still recorded, so a mistake in the drawing before
        // it fails the capture as well.
        return glGetError() == GL_NO_ERROR;
    }
    void BeginSuperSize(int superSize) override
    {
        // Kept because RenderJittered receives only offsets and needs the factor to work out which
        // tile it is drawing.
        m_SuperSize = superSize;
        calls.push_back("begin " + std::to_string(superSize));
    }
    void RenderJittered(float offsetX, float offsetY) override
    {
        offsets.emplace_back(offsetX, offsetY);
        // Turns the offset back into a tile column; the added 0.5 rounds before the cast. At
        // factor 2, -0.5 gives 0.5 and so column 0, while 0.0 gives 1.5 and so column 1.
        const int tx = (int)((offsetX + 0.5f) * m_SuperSize + 0.5f);
        const int ty = (int)((offsetY + 0.5f) * m_SuperSize + 0.5f);
        // Each tile gets its own red. At factor 2 the four tiles become 40, 90, 140 and 190 out of
        // 255, far enough apart to be told from each other in the file.
        Render((40 + 50 * (ty * m_SuperSize + tx)) / 255.0f);
    }
    void EndSuperSize() override { calls.push_back("end"); }

    // One plain frame (normal-size captures read what was presented).
    void Render(float red)
    {
        // A clear obeys the scissor box, so it is off for the clear that covers the whole frame.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(red, 0.0f, 200 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, m_Width / 2, m_Height);
        glClearColor(red, 1.0f, 200 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // From here only blue can be written. Clearing the lower half then removes its blue and
        // leaves the red and green of the earlier clears as they are.
        glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
        glScissor(0, 0, m_Width, m_Height / 2);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Clears obey the colour mask too. If it were left narrowed, the next frame's first clear
        // would change blue only and keep the previous tile's red.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }

    std::vector<std::pair<float, float>> offsets;
    std::vector<std::string> calls;
    int captures = 0;
    bool failReadBack = false;

private:
    std::unique_ptr<HeadlessGLContext> m_Context;
    GLuint m_Framebuffer = 0;
    GLuint m_Color = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_SuperSize = 1;
};

// Gives full paths, as the comparisons with documents() below expect, and as a set so that the
// order of listing does not matter.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> files;
    ListDirectory(folder, files);
    return files;
}

// Answers 0 only when the command ran and succeeded. A missing tool gives another value, so the
// test fails instead of passing unchecked.
int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The documents folder lies inside a temporary folder, so a file written one level too high is
// still seen. The renderer is made only by tests that ask for it; the others run with an empty
// slot.
class ScreenCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(outside.Path().empty());
        CreateDirectoryWithParents(documents());
        SetUserDocumentsDirectory(documents());
        // The slot and the save starter are shared by the whole process, so both are reset here as
        // well as in TearDown.
        ScreenCaptureRendererSlot().Clear();
        SetScreenshotSaveStarterForTests(nullptr);
    }
    void TearDown() override
    {
        // Waiting comes first: a save still running would otherwise write while its folder is
        // being taken away.
        WaitForScreenshotSave();
        // The slot points at a member of this fixture and must not outlive it.
        ScreenCaptureRendererSlot().Clear();
        SetScreenshotSaveStarterForTests(nullptr);
        SetUserDocumentsDirectory("");
    }
    std::string documents() const { return outside / "Documents"; }
    bool MakeRenderer()
    {
        if (!renderer.Create(100, 50))
            return false;
        ScreenCaptureRendererSlot().Fill(&renderer);
        return true;
    }
    // The wait makes the results definite: after it, the file and anything the save thread logged
    // can be checked.
    void Capture()
    {
        CaptureScreenshotNow();
        WaitForScreenshotSave();
    }

    TempFolder outside;
    GLCaptureRenderer renderer;
};
}

TEST_F(ScreenCaptureTest, SuperSizeIsClamped)
{
    struct Case
    {
        int given;
        int stored;
    };
    // Factors are held to 0 through 16: -3 becomes 0, 40 becomes 16, and both ends pass unchanged.
    // Each request replaces the one before, so no capture is needed in between.
    for (const Case& c : {Case{-3, 0}, Case{40, 16}, Case{0, 0}, Case{1, 1}, Case{16, 16}})
    {
        QueueScreenshot("shot.png", c.given);
        EXPECT_TRUE(IsScreenshotPending());
        EXPECT_EQ(GetPendingScreenshotSuperSize(), c.stored) << c.given;
        EXPECT_EQ(GetPendingScreenshotPath(), documents() + "/shot.png");
    }
    LogCapture log;
    CaptureScreenshotNow(); // no renderer
    EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
    // A failed capture uses up its request; it is not tried again in the next frame.
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_TRUE(FilesIn(documents()).empty());
}

TEST_F(ScreenCaptureTest, NamesThatLeaveTheDocumentsFolderWriteNothing)
{
    ASSERT_TRUE(MakeRenderer()) << renderer.Error();
    renderer.Render(0.5f);
    // Both kinds of slash are refused, and so is "..hidden.png", although it would stay inside the
    // folder.
    for (const char* name : {"../escape.png", "..", "sub/shot.png", "/tmp/absolute.png", "a\\b.png", "..hidden.png"})
    {
        LogCapture log;
        QueueScreenshot(name, 0);
        EXPECT_FALSE(IsScreenshotPending()) << name;
        EXPECT_EQ(log.Count(), 1u) << name;
        // With nothing pending this must do nothing at all, which the capture count of 0 below
        // confirms.
        Capture();
    }
    EXPECT_TRUE(FilesIn(documents()).empty());
    EXPECT_EQ(FilesIn(outside.Path()), std::set<std::string>{documents()});
    EXPECT_EQ(renderer.captures, 0);

    // A refused name leaves an earlier request as it was.
    QueueScreenshot("kept.png", 0);
    QueueScreenshot("../lost.png", 0);
    EXPECT_EQ(GetPendingScreenshotPath(), documents() + "/kept.png");

    // Without a documents folder nothing is queued either.
    SetUserDocumentsDirectory("");
    // The request for "kept.png" is still waiting. It has to be used up first, or the final check
    // would find it pending.
    CaptureScreenshotNow();
    QueueScreenshot("plain.png", 0);
    EXPECT_FALSE(IsScreenshotPending());
}

TEST_F(ScreenCaptureTest, SuperSizeTwoWritesInterleavedPng)
{
    ASSERT_TRUE(MakeRenderer()) << renderer.Error();
    LogCapture log;
    QueueScreenshot("capture.png", 2);
    Capture();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(IsScreenshotPending());
    // Tiles are rendered row by row, x running fastest. Offsets start at -0.5 and rise by one over
    // the factor, here 0.5.
    const std::vector<std::pair<float, float>> expectedOffsets = {{-0.5f, -0.5f}, {0.0f, -0.5f}, {-0.5f, 0.0f}, {0.0f, 0.0f}};
    EXPECT_EQ(renderer.offsets, expectedOffsets);
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"begin 2", "end"}));

    const std::string file = documents() + "/capture.png";
    ASSERT_TRUE(IsFileCreated(file));
    // pngcheck tests the file's structure, and the script after it gets the window size and the
    // factor to check the picture.
    EXPECT_EQ(RunCommand("pngcheck -q '" + file + "'"), 0);
    EXPECT_EQ(RunCommand("python3 '" NORVA_PLAYER_TEST_DIR "/check_capture_png.py' '" + file + "' 100 50 2"), 0);
}

TEST_F(ScreenCaptureTest, NormalSizeReadsThePresentedFrame)
{
    ASSERT_TRUE(MakeRenderer()) << renderer.Error();
    renderer.Render(40 / 255.0f); // the colours of tile 0 at super-size 1
    QueueScreenshot("first.png", 1);
    QueueScreenshot("second.png", 0); // replaces the first
    Capture();
    // Factors below 2 render nothing extra; they read the frame that is already there.
    EXPECT_TRUE(renderer.offsets.empty());
    EXPECT_EQ(FilesIn(documents()), std::set<std::string>{documents() + "/second.png"});
    EXPECT_EQ(RunCommand("python3 '" NORVA_PLAYER_TEST_DIR "/check_capture_png.py' '" + documents() + "/second.png' 100 50 1"),
              0);

    // The renderer stays in place and only its read-back fails, which must lead to the same
    // message as having no renderer.
    renderer.failReadBack = true;
    LogCapture log;
    QueueScreenshot("failed.png", 0);
    Capture();
    EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
    EXPECT_FALSE(IsFileCreated(documents() + "/failed.png"));
    EXPECT_FALSE(IsScreenshotPending());
}

TEST_F(ScreenCaptureTest, SaveThreadThatCannotStartIsReportedAndFreed)
{
    ASSERT_TRUE(MakeRenderer()) << renderer.Error();
    renderer.Render(0.2f);
    // Stands for a system that cannot start the thread. The pixels are read by then, so the
    // message is about storing, not capturing.
    SetScreenshotSaveStarterForTests([](Thread&, int (*)(void*), void*) { return false; });
    // Taken before the request is queued, so the equal total at the end covers both the request
    // and its image data.
    const size_t before = GetMemoryManager().GetTotalAllocatedMemory();
    LogCapture log;
    QueueScreenshot("never.png", 0);
    Capture();
    EXPECT_TRUE(log.Contains("Failed to store screen shot"));
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), before);
    EXPECT_TRUE(FilesIn(documents()).empty());

    // The next capture saves normally.
    SetScreenshotSaveStarterForTests(nullptr);
    QueueScreenshot("after.png", 0);
    Capture();
    EXPECT_TRUE(IsFileCreated(documents() + "/after.png"));
}

TEST_F(ScreenCaptureTest, WriteFailureIsReportedFromTheSaveThread)
{
    ASSERT_TRUE(MakeRenderer()) << renderer.Error();
    CreateDirectoryWithParents(documents() + "/taken.png"); // a folder where the file should go
    LogCapture log;
    QueueScreenshot("taken.png", 0);
    Capture();
    // This comes from the save thread; the log can be read here only because Capture has waited
    // for that thread.
    EXPECT_TRUE(log.Contains("Failed to store screen shot"));
}

TEST(ScreenCaptureJitterTest, ProjectionOffsets)
{
    Matrix4x4f perspective;
    perspective.SetIdentity();
    // The shift is twice the offset divided by the size, as clip space is 2 wide: 2 * -0.5 / 100 =
    // -0.01 and 2 * 0.25 / 50 = 0.01. Starting from an identity matrix, the entries read back are
    // the jitter alone.
    ApplyCaptureProjectionJitter(perspective, false, -0.5f, 0.25f, 100.0f, 50.0f);
    EXPECT_FLOAT_EQ(perspective.Get(0, 2), -0.01f);
    EXPECT_FLOAT_EQ(perspective.Get(1, 2), 0.01f);
    EXPECT_EQ(perspective.Get(0, 3), 0.0f);

    Matrix4x4f ortho;
    ortho.SetIdentity();
    // Without a perspective divide the shift belongs in the translation column. Its sign is
    // reversed because the perspective divide by -z turns the third column's sign around; both
    // kinds of camera thus move the picture the same way.
    ApplyCaptureProjectionJitter(ortho, true, -0.5f, 0.25f, 100.0f, 50.0f);
    EXPECT_FLOAT_EQ(ortho.Get(0, 3), 0.01f);
    EXPECT_FLOAT_EQ(ortho.Get(1, 3), -0.01f);
    EXPECT_EQ(ortho.Get(0, 2), 0.0f);
}
