// Stand-in for the platform's GL context: an EGL context on Mesa's GLES. The
// headless form renders into a pbuffer (or no surface at all) on llvmpipe and
// needs no display. EGL stays inside the .cpp.
#pragma once

#include <memory>

class HeadlessGLContext
{
public:
    // GLES major version 2 or 3; width and height of the default frame buffer.
    HeadlessGLContext(int glesVersion, int width, int height);
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // False when no EGL display or context could be made; Error() says why.
    bool IsValid() const;
    const char* Error() const;
    bool MakeCurrent();
    void SwapBuffers();
    int GetWidth() const;
    int GetHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// Address of a GL or EGL function by name, null when the driver has none.
void* LookupGLFunction(const char* name);
