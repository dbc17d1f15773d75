// The EGL layer's display lifetime, off-screen frame buffers and current
// contexts, on Mesa's surfaceless platform.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <memory>
#include "Platform/GLES/GLESContext.h"

namespace
{
// Exercises the EGL layer against a real display. SetUp takes one open of the display, which is
// counted, and skips the test where there is none. Contexts are held by local owners, so they are
// destroyed when the test body ends, before TearDown closes the display.
class GLESContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GLESContext::OpenDisplay(nullptr))
            GTEST_SKIP() << "no EGL display: " << GLESContext::LastError();
    }
    void TearDown() override
    {
        // A test may leave more than one open behind, so closing repeats until the count is used
        // up.
        while (GLESContext::IsDisplayOpen())
            GLESContext::CloseDisplay();
    }
};

TEST_F(GLESContextTest, TheDisplayEndsWithTheLastClose)
{
    // Together with the open from SetUp this makes two, so the first close leaves the display open
    // and the second ends it.
    ASSERT_TRUE(GLESContext::OpenDisplay(nullptr));
    GLESContext::CloseDisplay();
    EXPECT_TRUE(GLESContext::IsDisplayOpen());
    GLESContext::CloseDisplay();
    EXPECT_FALSE(GLESContext::IsDisplayOpen());
    EXPECT_EQ(GLESContext::Create(2, nullptr), nullptr);
    // Giving up the current context succeeds even with no display open.
    EXPECT_TRUE(GLESContext::SetCurrent(nullptr));
    // Open again from scratch.
    ASSERT_TRUE(GLESContext::OpenDisplay(nullptr));
    std::unique_ptr<GLESContext> context(GLESContext::Create(3, nullptr));
    EXPECT_NE(context, nullptr);
}

TEST_F(GLESContextTest, OnlyOpenGLES2And3AreMade)
{
    for (int api : {1, 4})
    {
        EXPECT_EQ(GLESContext::Create(api, nullptr), nullptr) << api;
        EXPECT_EQ(GLESContext::CreateOffscreen(api, 8, 8), nullptr) << api;
    }
}

// The off-screen frame buffer is the default one: its size, its depth and
// stencil, and what a clear leaves in it.
TEST_F(GLESContextTest, AnOffscreenContextDrawsIntoItsOwnFrameBuffer)
{
    for (int api : {2, 3})
    {
        SCOPED_TRACE(api);
        std::unique_ptr<GLESContext> context(GLESContext::CreateOffscreen(api, 24, 10));
        ASSERT_NE(context, nullptr) << GLESContext::LastError();
        EXPECT_EQ(context->GetAPI(), api);
        EXPECT_EQ(context->GetWidth(), 24);
        EXPECT_EQ(context->GetHeight(), 10);
        ASSERT_TRUE(context->MakeCurrent());
        EXPECT_EQ(GLESContext::GetCurrent(), context.get());

        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 24);
        EXPECT_EQ(viewport[3], 10);
        GLint depth = 0, stencil = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        // EGL may choose a configuration with more bits than asked for, so these are lower bounds.
        EXPECT_GE(depth, 24);
        EXPECT_GE(stencil, 8);

        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        uint8_t pixel[4] = {};
        // Pixel (23, 9) is the far corner of the 24 by 10 buffer, so a smaller buffer would not
        // give the clear colour here.
        glReadPixels(23, 9, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[2], 255);
        EXPECT_EQ(pixel[3], 255);
    }
    EXPECT_EQ(GLESContext::GetCurrent(), nullptr) << "a context made current goes with its destruction";
}

TEST_F(GLESContextTest, ASharedContextSeesTheOthersObjects)
{
    std::unique_ptr<GLESContext> first(GLESContext::CreateOffscreen(2, 4, 4));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->MakeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name becomes a texture only when it is first bound; without this glIsTexture
    // would be false in the sharing context too.
    glBindTexture(GL_TEXTURE_2D, texture);
    std::unique_ptr<GLESContext> second(GLESContext::Create(2, first.get()));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->MakeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    std::unique_ptr<GLESContext> alone(GLESContext::Create(2, nullptr));
    ASSERT_NE(alone, nullptr);
    // glIsTexture asks the current context, so each context has to be made current before its
    // check.
    ASSERT_TRUE(alone->MakeCurrent());
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(GLESContext::GetCurrent(), alone.get());
}
}
