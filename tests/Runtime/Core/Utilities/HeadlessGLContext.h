// Test-only headless OpenGL ES context on Mesa: EGL's surfaceless platform with a
// small pbuffer, so shader compilation can be checked without a window.
#pragma once

#include <string>
#include <EGL/egl.h>

class HeadlessGLContext
{
public:
    HeadlessGLContext() = default;
    ~HeadlessGLContext() { Destroy(); }
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // Creates an OpenGL ES context of the given major version and makes it current;
    // on failure Error() says which step failed.
    bool Create(int clientVersion);
    void Destroy();
    const std::string& Error() const { return m_Error; }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
    std::string m_Error;
};
