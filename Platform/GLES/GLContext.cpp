// Headless EGL context: the device platform (or the default display) with a
// pbuffer surface, falling back to a surfaceless context.
#define EGL_NO_X11
#include "Platform/GLES/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <string>

// Builds an OpenGL ES context that needs no window and binds it on the constructing thread. The
// constructor opens a display, picks a config, creates the context and, where the config allows, a
// pbuffer; a failing display or context step stores an error text and stops there. Handles keep
// their EGL_NO_ values until their step succeeds, and the destructor and later calls go by those
// values to tell how far construction got.
struct HeadlessGLContext::Impl
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    int width = 0;
    int height = 0;
    std::string error;
};

namespace
{
EGLDisplay OpenDisplay()
{
    // Prefer the surfaceless platform: no window system is needed.
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
    {
        // The entry point can exist while the surfaceless platform does not; EGL_NO_DISPLAY then
        // falls through to the default display.
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY)
            return display;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}
}

HeadlessGLContext::HeadlessGLContext(int glesVersion, int width, int height)
    : m_Impl(new Impl())
{
    Impl& d = *m_Impl;
    d.width = width;
    d.height = height;
    d.display = OpenDisplay();
    EGLint major = 0, minor = 0;
    if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor))
    {
        d.error = "no EGL display";
        // Dropping the handle makes the destructor return at once, so it never terminates a
        // display that did not initialise.
        d.display = EGL_NO_DISPLAY;
        return;
    }
    // eglCreateContext works for the API bound on this thread, so this has to come before it.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint renderable = glesVersion >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with zero matches, hence the test of count as well.
    const bool hasPbufferConfig = eglChooseConfig(d.display, configAttribs, &config, 1, &count) && count > 0;
    if (!hasPbufferConfig)
    {
        const EGLint anyConfig[] = {EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
        if (!eglChooseConfig(d.display, anyConfig, &config, 1, &count) || count == 0)
            config = nullptr;
    }
    // Follows the same split as renderable: a glesVersion below 3 asks for 2, anything else for 3.
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, glesVersion >= 3 ? 3 : 2, EGL_NONE};
    d.context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (d.context == EGL_NO_CONTEXT)
    {
        d.error = "no EGL context";
        return;
    }
    if (hasPbufferConfig)
    {
        const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        // A refused pbuffer sets no error; the context is then bound without a surface.
        d.surface = eglCreatePbufferSurface(d.display, config, surfaceAttribs);
    }
    MakeCurrent();
}

HeadlessGLContext::~HeadlessGLContext()
{
    Impl& d = *m_Impl;
    if (d.display == EGL_NO_DISPLAY)
        return;
    // EGL puts off destroying a surface or context that is still current, so it is unbound first.
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (d.surface != EGL_NO_SURFACE)
        eglDestroySurface(d.display, d.surface);
    if (d.context != EGL_NO_CONTEXT)
        eglDestroyContext(d.display, d.context);
    eglTerminate(d.display);
    // Frees the thread's EGL state too, which eglTerminate leaves behind.
    eglReleaseThread();
}

bool HeadlessGLContext::IsValid() const { return m_Impl->context != EGL_NO_CONTEXT; }
const char* HeadlessGLContext::Error() const { return m_Impl->error.c_str(); }
int HeadlessGLContext::GetWidth() const { return m_Impl->width; }
int HeadlessGLContext::GetHeight() const { return m_Impl->height; }

bool HeadlessGLContext::MakeCurrent()
{
    Impl& d = *m_Impl;
    return d.context != EGL_NO_CONTEXT && eglMakeCurrent(d.display, d.surface, d.surface, d.context);
}

void HeadlessGLContext::SwapBuffers()
{
    if (m_Impl->surface != EGL_NO_SURFACE)
        eglSwapBuffers(m_Impl->display, m_Impl->surface);
}

void* LookupGLFunction(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
