// Stand-ins for the platform's GL context and GL-backed layer, on EGL with
// Mesa's GLES. Headless runs use the surfaceless platform; windowed runs the
// X11 display of the SDL2 window. EGL stays inside the .cpp.
#pragma once

#include <string>

class GLESLayer;

class GLESContext
{
public:
    // Opens the EGL display every context lives on: the given X11 display, or
    // the surfaceless platform when null. False (with LastError) when EGL has none.
    static bool OpenDisplay(void* x11Display);
    static void CloseDisplay();
    static bool IsDisplayOpen();
    static const std::string& LastError();

    // A context for OpenGL ES api (2 or 3) sharing share's objects when given;
    // null when EGL cannot make one. Owned by the caller.
    static GLESContext* Create(int api, GLESContext* share);
    ~GLESContext();
    GLESContext(const GLESContext&) = delete;
    GLESContext& operator=(const GLESContext&) = delete;

    int GetAPI() const { return m_API; }
    // Makes context current on this thread (null: none); false when EGL refuses.
    static bool SetCurrent(GLESContext* context);
    static GLESContext* GetCurrent();

private:
    friend class GLESLayer;
    GLESContext() = default;
    void* m_Context = nullptr;
    void* m_Surface = nullptr;  // the window surface bound with it, when it presented one
    int m_API = 0;
};

// The drawable behind a view: its pixel size and format, and the window it shows in.
class GLESLayer
{
public:
    // x11Window 0: a headless layer whose frames are kept, not shown.
    explicit GLESLayer(unsigned long x11Window = 0);
    ~GLESLayer();
    GLESLayer(const GLESLayer&) = delete;
    GLESLayer& operator=(const GLESLayer&) = delete;

    void SetDrawableSize(int width, int height) { m_Width = width; m_Height = height; }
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
    unsigned long m_Window;
    void* m_Surface;
    int m_Width = 0;
    int m_Height = 0;
    int m_Presents = 0;
};

// Address of a GL entry point by name (null when the driver has none).
void* GetGLESProcAddress(const char* name);
