// Stand-ins for the platform's GL contexts and GL-backed layers: EGL on Mesa's
// GLES. Every context lives on one process-wide EGL display, Mesa's surfaceless
// platform when headless or the window system's display when windowed. The
// player, the tools and the tests all use these. Window-system handles pass
// through as opaque values; EGL stays inside the .cpp, without its X11 types.
#pragma once

#include <string>

// The window system's display connection and a window on it, as the shell's
// desktop window hands them over: a pointer and an integer ID (0: none).
using NativeDisplayHandle = void*;
using NativeWindowHandle = unsigned long;

class GLESLayer;

class GLESContext
{
public:
    // Opens the EGL display every context lives on: the given window-system
    // display, or the surfaceless platform when null. Each open pairs with a
    // close; the display ends with the last close, and a later open while it
    // is open keeps it as it is. False (with LastError) when EGL has none.
    static bool OpenDisplay(NativeDisplayHandle display);
    static void CloseDisplay();
    static bool IsDisplayOpen();
    static const std::string& LastError();

    // A context for OpenGL ES api (2 or 3) sharing share's objects when given;
    // null when EGL cannot make one. Owned by the caller.
    static GLESContext* Create(int api, GLESContext* share);
    // A context with a default frame buffer of its own: an off-screen surface
    // of width x height with 8-bit RGBA, 24-bit depth and 8-bit stencil, or no
    // surface at all where the display offers none. Null as Create.
    static GLESContext* CreateOffscreen(int api, int width, int height);
    ~GLESContext();
    GLESContext(const GLESContext&) = delete;
    GLESContext& operator=(const GLESContext&) = delete;

    int GetAPI() const { return m_API; }
    // The off-screen frame buffer's size (0 without one).
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    // Makes context current on this thread (null: none); false when EGL refuses.
    static bool SetCurrent(GLESContext* context);
    static GLESContext* GetCurrent();
    bool MakeCurrent() { return SetCurrent(this); }
    // Ends the off-screen frame buffer's frame (nothing without one).
    void SwapBuffers();

private:
    friend class GLESLayer;
    GLESContext() = default;
    void* m_Context = nullptr;
    void* m_Surface = nullptr;          // the window surface bound with it, when it presented one
    void* m_OffscreenSurface = nullptr; // its own default frame buffer, when made off-screen
    int m_API = 0;
    int m_Width = 0;
    int m_Height = 0;
};

// The drawable behind a view: its pixel size and format, and the window it shows in.
class GLESLayer
{
public:
    // window 0: a headless layer whose frames are kept, not shown.
    explicit GLESLayer(NativeWindowHandle window = 0);
    ~GLESLayer();
    GLESLayer(const GLESLayer&) = delete;
    GLESLayer& operator=(const GLESLayer&) = delete;

    void SetDrawableSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsWindowed() const { return m_Window != 0; }

    bool opaque = false;
    bool retainedBacking = true;
    bool color32Bit = true;

    // Gives the renderbuffer bound to GL_RENDERBUFFER storage of the layer's
    // size and colour format; allocate false drops the storage.
    bool RenderbufferStorage(GLESContext& context, bool allocate);
    // Shows the frame whose colour is in framebuffer: copied into the window
    // and swapped when windowed. Counts presented frames either way.
    bool PresentFramebuffer(GLESContext& context, unsigned framebuffer);
    int GetPresentCount() const { return m_Presents; }

private:
    NativeWindowHandle m_Window;
    void* m_Surface;
    int m_Width = 0;
    int m_Height = 0;
    int m_Presents = 0;
};

// Address of a GL or EGL entry point by name (null when the driver has none).
void* GetGLESProcAddress(const char* name);
