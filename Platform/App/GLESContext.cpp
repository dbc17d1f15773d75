// EGL contexts and layers of the application shell.
#include "Platform/App/GLESContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

namespace
{
// One display and one configuration serve the contexts and layers here. OpenDisplay sets them and
// CloseDisplay clears them; Create, SetCurrent and both destructors test for EGL_NO_DISPLAY before
// they call EGL.
EGLDisplay s_Display = EGL_NO_DISPLAY;
EGLConfig s_Config = nullptr;
bool s_Windowed = false;
std::string s_LastError;
// Follows the last SetCurrent that EGL accepted, so the destructors can tell whether what they
// drop is in use.
GLESContext* s_Current = nullptr;

EGLDisplay GetDisplayFor(void* x11Display)
{
    // An extension's entry point has to be looked up at run time; when it is null, OpenDisplay
    // reports that there is no display.
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    if (x11Display != nullptr)
        return getPlatformDisplay(EGL_PLATFORM_X11_KHR, x11Display, nullptr);
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}
}

bool GLESContext::OpenDisplay(void* x11Display)
{
    // An open display is kept whatever x11Display is passed, so changing it takes a CloseDisplay
    // first.
    if (s_Display != EGL_NO_DISPLAY)
        return true;
    EGLDisplay display = GetDisplayFor(x11Display);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        s_LastError = "no EGL display";
        return false;
    }
    // eglCreateContext makes a context for the API bound on the thread, so this must come before
    // Create.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attribs[] = {
        EGL_SURFACE_TYPE, x11Display ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE,
    };
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, hence the test of count. The second try drops the
    // 8-bit colour minimums.
    if (!eglChooseConfig(display, attribs, &s_Config, 1, &count) || count == 0)
    {
        const EGLint anyConfig[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        if (!eglChooseConfig(display, anyConfig, &s_Config, 1, &count) || count == 0)
        {
            eglTerminate(display);
            s_LastError = "no EGL configuration for OpenGL ES";
            return false;
        }
    }
    // Set only once a configuration was found, so a failed open still counts as closed and can be
    // tried again.
    s_Display = display;
    s_Windowed = x11Display != nullptr;
    return true;
}

void GLESContext::CloseDisplay()
{
    if (s_Display == EGL_NO_DISPLAY)
        return;
    // Unbound first, because EGL puts off destroying a context that is still current.
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    s_Current = nullptr;
    eglTerminate(s_Display);
    eglReleaseThread();
    s_Display = EGL_NO_DISPLAY;
    s_Config = nullptr;
}

bool GLESContext::IsDisplayOpen() { return s_Display != EGL_NO_DISPLAY; }
const std::string& GLESContext::LastError() { return s_LastError; }

GLESContext* GLESContext::Create(int api, GLESContext* share)
{
    // These refusals leave LastError as it was; only a refusal by EGL sets it.
    if (s_Display == EGL_NO_DISPLAY || (api != 2 && api != 3))
        return nullptr;
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext context = eglCreateContext(s_Display, s_Config, share ? share->m_Context : EGL_NO_CONTEXT, attribs);
    if (context == EGL_NO_CONTEXT)
    {
        s_LastError = "EGL refused an OpenGL ES " + std::to_string(api) + " context";
        return nullptr;
    }
    GLESContext* result = new GLESContext();
    result->m_Context = context;
    result->m_API = api;
    return result;
}

GLESContext::~GLESContext()
{
    // Otherwise s_Current would point to a deleted object. After CloseDisplay there is nothing to
    // destroy, as eglTerminate has already released the context.
    if (s_Current == this)
        SetCurrent(nullptr);
    if (s_Display != EGL_NO_DISPLAY)
        eglDestroyContext(s_Display, m_Context);
}

bool GLESContext::SetCurrent(GLESContext* context)
{
    // With no display nothing is current, so only a request for none succeeds.
    if (s_Display == EGL_NO_DISPLAY)
        return context == nullptr;
    EGLSurface surface = context && context->m_Surface ? context->m_Surface : EGL_NO_SURFACE;
    const bool ok = eglMakeCurrent(s_Display, surface, surface, context ? context->m_Context : EGL_NO_CONTEXT);
    if (ok)
        s_Current = context;
    return ok;
}

GLESContext* GLESContext::GetCurrent() { return s_Current; }

GLESLayer::GLESLayer(unsigned long x11Window)
    : m_Window(x11Window), m_Surface(nullptr)
{
}

GLESLayer::~GLESLayer()
{
    if (m_Surface && s_Display != EGL_NO_DISPLAY)
    {
        // EGL keeps a destroyed surface alive while it is current, so the current context is first
        // bound again without it.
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
    // SetDrawableSize must have come before, since a new layer is 0 by 0.
    if (m_Width <= 0 || m_Height <= 0)
        return false;
    glRenderbufferStorage(GL_RENDERBUFFER, color32Bit ? GL_RGBA8 : GL_RGB565, m_Width, m_Height);
    return glGetError() == GL_NO_ERROR;
}

bool GLESLayer::PresentFramebuffer(GLESContext& context, unsigned framebuffer)
{
    ++m_Presents;
    if (m_Window == 0 || !s_Windowed)
        return true;
    if (m_Surface == nullptr)
    {
        // The platform call takes the address of the X11 window ID, not the ID itself. The surface
        // is made at the first present and kept for later ones.
        m_Surface = eglCreatePlatformWindowSurface(s_Display, s_Config, &m_Window, nullptr);
        if (m_Surface == EGL_NO_SURFACE)
        {
            m_Surface = nullptr;
            return false;
        }
    }
    // The surface is stored in the context, so later SetCurrent calls bind it as well.
    if (context.m_Surface != m_Surface)
    {
        context.m_Surface = m_Surface;
        if (!GLESContext::SetCurrent(&context))
            return false;
    }
    EGLint width = 0, height = 0;
    eglQuerySurface(s_Display, m_Surface, EGL_WIDTH, &width);
    eglQuerySurface(s_Display, m_Surface, EGL_HEIGHT, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Framebuffer 0 is the window's surface. The blit stretches the layer to the window's present
    // size, for example 1024x768 to 2048x1536 with linear filtering.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // GL_FRAMEBUFFER sets both the read and the draw binding, so the caller's framebuffer is bound
    // for both again.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return eglSwapBuffers(s_Display, m_Surface);
}

void* GetGLESProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
