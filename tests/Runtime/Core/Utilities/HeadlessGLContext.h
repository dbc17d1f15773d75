// Test-only headless OpenGL ES context on Mesa: EGL's surfaceless platform with a
// small pbuffer, so shader compilation can be checked without a window.
#pragma once

#include <string>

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
    // EGL's display, context and surface handles; EGL's headers stay in the .cpp.
    void* m_Display = nullptr;
    void* m_Context = nullptr;
    void* m_Surface = nullptr;
    std::string m_Error;
};
