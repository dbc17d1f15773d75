// EGL contexts and layers on one process-wide display.
#include "Platform/GLES/GLESContext.h"

// Native handles are opaque here: EGL's headers bring in no window system.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>
#endif

namespace
{
// Keeps one EGL display for the process and makes contexts, off-screen surfaces and window
// surfaces on it. OpenDisplay must succeed before a context can be created; it counts opens, and
// the CloseDisplay that brings the count to zero ends the display. Binding goes through
// SetCurrent, which picks the context's surface and notes the context in s_Current, so that the
// destructors can unbind what they are about to destroy. A layer makes its window surface at its
// first windowed present, lends it to the context and blits the frame into it.
EGLDisplay s_Display = EGL_NO_DISPLAY;
// Chosen by OpenDisplay; contexts from Create and window surfaces both use it, which keeps the two
// compatible.
EGLConfig s_Config = nullptr;
bool s_Windowed = false;
// Opens not yet matched by a close: open, open, close leaves 1 and the display up, and the next
// close ends it.
int s_DisplayOpens = 0;
std::string s_LastError;
// Not owned; changed only after EGL accepted the binding, or when the display closes.
GLESContext* s_Current = nullptr;

EGLDisplay GetDisplayFor(NativeDisplayHandle native)
{
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A native display has no fallback: without the platform entry point the open fails instead of
    // quietly turning headless.
    if (native != nullptr)
        return getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_X11_KHR, native, nullptr) : EGL_NO_DISPLAY;
    // Headless: the surfaceless platform needs no window system; without it,
    // whatever display EGL makes by default.
    if (getPlatformDisplay)
    {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY)
            return display;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker scans the globals of the libraries still mapped at exit.
// The GL driver that eglTerminate unloads keeps its one-time allocations in
// the globals of libraries it brought in (ICU's tables under llvmpipe), so a
// sanitizer build keeps every library loaded so far mapped until exit.
void KeepLoadedLibrariesMapped()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            // The main program is listed with an empty name and needs no pinning.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(list)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD finds only libraries already loaded, RTLD_NODELETE marks them to stay mapped,
    // and dlclose gives back the reference just taken without undoing that mark.
    for (const std::string& name : names)
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
}
#endif

// An off-screen surface's configuration: the renderable API, 8-bit RGBA, depth
// and stencil; null when the display offers no such surface.
EGLConfig ChooseOffscreenConfig(int api)
{
    const EGLint renderable = api >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
    const EGLint attribs[] = {
        EGL_SURFACE_TYPE,
        EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE,
        renderable,
        EGL_RED_SIZE,
        8,
        EGL_GREEN_SIZE,
        8,
        EGL_BLUE_SIZE,
        8,
        EGL_ALPHA_SIZE,
        8,
        EGL_DEPTH_SIZE,
        24,
        EGL_STENCIL_SIZE,
        8,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(s_Display, attribs, &config, 1, &count) || count == 0)
        return nullptr;
    return config;
}

// Needs s_Display to be set. A refusal leaves its reason in s_LastError and returns
// EGL_NO_CONTEXT, which both creating methods turn into null.
EGLContext MakeContext(EGLConfig config, int api, EGLContext share)
{
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext context = eglCreateContext(s_Display, config, share, attribs);
    if (context == EGL_NO_CONTEXT)
        s_LastError = "EGL refused an OpenGL ES " + std::to_string(api) + " context";
    return context;
}
}

bool GLESContext::OpenDisplay(NativeDisplayHandle native)
{
    // native is not looked at here: a display opened headless stays headless even when a window
    // handle comes with this call.
    if (s_Display != EGL_NO_DISPLAY)
    {
        ++s_DisplayOpens;
        return true;
    }
    EGLDisplay display = GetDisplayFor(native);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        s_LastError = "no EGL display";
        return false;
    }
#if defined(__SANITIZE_ADDRESS__)
    // Has to follow eglInitialize, which loads the driver, and precede any eglTerminate that could
    // unload it.
    KeepLoadedLibrariesMapped();
#endif
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attribs[] = {
        EGL_SURFACE_TYPE,
        native ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE,
        8,
        EGL_GREEN_SIZE,
        8,
        EGL_BLUE_SIZE,
        8,
        EGL_NONE,
    };
    EGLint count = 0;
    if (!eglChooseConfig(display, attribs, &s_Config, 1, &count) || count == 0)
    {
        const EGLint anyConfig[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        if (!eglChooseConfig(display, anyConfig, &s_Config, 1, &count) || count == 0)
        {
            // The display is initialised but not yet in s_Display, where CloseDisplay would find
            // it, so it is ended here.
            eglTerminate(display);
            s_LastError = "no EGL configuration for OpenGL ES";
            return false;
        }
    }
    // Set only after the steps above succeeded, so after a failed open IsDisplayOpen stays false
    // and a later open starts afresh.
    s_Display = display;
    s_Windowed = native != nullptr;
    s_DisplayOpens = 1;
    return true;
}

void GLESContext::CloseDisplay()
{
    // The display is tested first, so a close without an open never takes the count below zero.
    if (s_Display == EGL_NO_DISPLAY || --s_DisplayOpens > 0)
        return;
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    s_Current = nullptr;
    eglTerminate(s_Display);
    // Frees the thread's EGL state too, which eglTerminate leaves behind.
    eglReleaseThread();
    s_Display = EGL_NO_DISPLAY;
    s_Config = nullptr;
    s_DisplayOpens = 0;
}

bool GLESContext::IsDisplayOpen() { return s_Display != EGL_NO_DISPLAY; }
const std::string& GLESContext::LastError() { return s_LastError; }

GLESContext* GLESContext::Create(int api, GLESContext* share)
{
    if (s_Display == EGL_NO_DISPLAY || (api != 2 && api != 3))
        return nullptr;
    EGLContext context = MakeContext(s_Config, api, share ? share->m_Context : EGL_NO_CONTEXT);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    // Width, height and both surfaces stay empty: this context is bound without a surface until a
    // layer presents with it.
    GLESContext* result = new GLESContext();
    result->m_Context = context;
    result->m_API = api;
    return result;
}

GLESContext* GLESContext::CreateOffscreen(int api, int width, int height)
{
    if (s_Display == EGL_NO_DISPLAY || (api != 2 && api != 3))
        return nullptr;
    EGLConfig config = ChooseOffscreenConfig(api);
    // The pbuffer below uses the same config as the context, as EGL needs the two to be
    // compatible. Without an off-screen config the display's own serves, and no surface is made.
    EGLContext context = MakeContext(config != nullptr ? config : s_Config, api, EGL_NO_CONTEXT);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    GLESContext* result = new GLESContext();
    result->m_Context = context;
    result->m_API = api;
    result->m_Width = width;
    result->m_Height = height;
    if (config != nullptr)
    {
        const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(s_Display, config, attribs);
        // A refused pbuffer does not fail the call; the member stays null and SetCurrent binds no
        // surface.
        result->m_OffscreenSurface = surface != EGL_NO_SURFACE ? surface : nullptr;
    }
    return result;
}

GLESContext::~GLESContext()
{
    // Unbinding first keeps s_Current from pointing at a deleted object.
    if (s_Current == this)
        SetCurrent(nullptr);
    // Ending the display already released its contexts and surfaces, so an object that outlives it
    // has nothing to destroy.
    if (s_Display == EGL_NO_DISPLAY)
        return;
    // m_Surface is left alone, because the GLESLayer that made it destroys it.
    if (m_OffscreenSurface != nullptr)
        eglDestroySurface(s_Display, m_OffscreenSurface);
    eglDestroyContext(s_Display, m_Context);
}

bool GLESContext::SetCurrent(GLESContext* context)
{
    // With no display, binding nothing counts as done and binding a context fails.
    if (s_Display == EGL_NO_DISPLAY)
        return context == nullptr;
    // A layer's window surface wins over the context's own pbuffer; with neither, the binding has
    // no surface.
    EGLSurface surface = EGL_NO_SURFACE;
    if (context != nullptr)
        surface = context->m_Surface            ? context->m_Surface
                  : context->m_OffscreenSurface ? context->m_OffscreenSurface
                                                : EGL_NO_SURFACE;
    const bool ok = eglMakeCurrent(s_Display, surface, surface, context ? context->m_Context : EGL_NO_CONTEXT);
    // After a refusal the earlier context stays noted.
    if (ok)
        s_Current = context;
    return ok;
}

GLESContext* GLESContext::GetCurrent() { return s_Current; }

void GLESContext::SwapBuffers()
{
    if (s_Display != EGL_NO_DISPLAY && m_OffscreenSurface != nullptr)
        eglSwapBuffers(s_Display, m_OffscreenSurface);
}

GLESLayer::GLESLayer(NativeWindowHandle window)
    : m_Window(window)
    , m_Surface(nullptr)
{
}

GLESLayer::~GLESLayer()
{
    if (m_Surface && s_Display != EGL_NO_DISPLAY)
    {
        // A surface in use by the current context is let go first: with m_Surface cleared, the
        // rebinding falls back to the pbuffer or to no surface.
        if (s_Current && s_Current->m_Surface == m_Surface)
        {
            s_Current->m_Surface = nullptr;
            GLESContext::SetCurrent(s_Current);
        }
        eglDestroySurface(s_Display, m_Surface);
    }
}

bool GLESLayer::RenderbufferStorage(GLESContext& context, bool allocate)
{
    if (!allocate)
    {
        // Storage goes with the renderbuffer; a zero size releases it.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
        return true;
    }
    // The size comes from SetDrawableSize, so this fails until both sides are positive; 640x0
    // allocates nothing.
    if (m_Width <= 0 || m_Height <= 0)
        return false;
    glRenderbufferStorage(GL_RENDERBUFFER, color32Bit ? GL_RGBA8 : GL_RGB565, m_Width, m_Height);
    return glGetError() == GL_NO_ERROR;
}

bool GLESLayer::PresentFramebuffer(GLESContext& context, unsigned framebuffer)
{
    // Counted before the steps that can fail, so a present that returns false is counted too.
    ++m_Presents;
    // With no window, or on a headless display, there is nothing to copy and the present succeeds.
    if (m_Window == 0 || !s_Windowed)
        return true;
    if (m_Surface == nullptr)
    {
        // The window system's platform takes a pointer to the window's ID.
        m_Surface = eglCreatePlatformWindowSurface(s_Display, s_Config, &m_Window, nullptr);
        if (m_Surface == EGL_NO_SURFACE)
        {
            m_Surface = nullptr;
            return false;
        }
    }
    // SetCurrent reads m_Surface, so it is stored before the call. When the context already holds
    // this surface no binding happens, and the caller must have the context current for the GL
    // calls below.
    if (context.m_Surface != m_Surface)
    {
        context.m_Surface = m_Surface;
        if (!GLESContext::SetCurrent(&context))
            return false;
    }
    // Asked anew for each frame, so the blit scales to the window's present size: a 640x480
    // drawable fills a 1280x960 window at twice its size.
    EGLint width = 0, height = 0;
    eglQuerySurface(s_Display, m_Surface, EGL_WIDTH, &width);
    eglQuerySurface(s_Display, m_Surface, EGL_HEIGHT, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // GL_FRAMEBUFFER sets both the read and the draw binding, so later drawing goes to the layer's
    // framebuffer again and not to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return eglSwapBuffers(s_Display, m_Surface);
}

void* GetGLESProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// No window system's headers may reach this file: handles stay opaque.
#if defined(_X11_XLIB_H_) || defined(_X11_X_H_)
#error "X11 headers reached the EGL layer"
#endif
