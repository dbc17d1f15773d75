// A current GLES context with an off-screen frame buffer of its own, for tests
// and benchmarks that draw and read back: the player's GLESContext on the
// headless display, opened for as long as the context lives.
#pragma once

#include <memory>
#include <string>
#include "Platform/GLES/GLESContext.h"

class HeadlessGLContext
{
public:
    // GLES major version 2 or 3; width and height of the default frame buffer.
    HeadlessGLContext(int glesVersion, int width, int height)
    {
        m_DisplayOpen = GLESContext::OpenDisplay(nullptr);
        if (m_DisplayOpen)
            m_Context.reset(GLESContext::CreateOffscreen(glesVersion, width, height));
        if (m_Context == nullptr || !m_Context->MakeCurrent())
        {
            m_Error = GLESContext::LastError();
            m_Context.reset();
        }
    }
    ~HeadlessGLContext()
    {
        m_Context.reset();
        if (m_DisplayOpen)
            GLESContext::CloseDisplay();
    }
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // False when no EGL display or context could be made; Error() says why.
    bool IsValid() const { return m_Context != nullptr; }
    const char* Error() const { return m_Error.c_str(); }
    bool MakeCurrent() { return m_Context != nullptr && m_Context->MakeCurrent(); }
    void SwapBuffers()
    {
        if (m_Context != nullptr)
            m_Context->SwapBuffers();
    }
    int GetWidth() const { return m_Context != nullptr ? m_Context->GetWidth() : 0; }
    int GetHeight() const { return m_Context != nullptr ? m_Context->GetHeight() : 0; }
    GLESContext* GetContext() const { return m_Context.get(); }

private:
    bool m_DisplayOpen = false;
    std::unique_ptr<GLESContext> m_Context;
    std::string m_Error;
};
