// Surfaceless EGL bring-up for tests (Mesa llvmpipe renders on the CPU).
#include "tests/Runtime/Core/Utilities/HeadlessGLContext.h"

#include <cstdio>
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

// Brings up an EGL display, context and pbuffer in the order EGL demands, and tears them down
// again. Create stores each handle in its member as soon as it exists, so that after a failed step
// Destroy can release exactly what was made. The header keeps these handles as void*, which the
// assertion here checks for size.
static_assert(sizeof(EGLDisplay) == sizeof(void*) && sizeof(EGLContext) == sizeof(void*) && sizeof(EGLSurface) == sizeof(void*));

bool HeadlessGLContext::Create(int clientVersion)
{
    auto fail = [this](const char* step) {
        char text[128];
        // The error code is read before Destroy, whose own EGL calls would overwrite it.
        std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", step, unsigned(eglGetError()));
        m_Error = text;
        Destroy();
        return false;
    };

    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return fail("eglGetPlatformDisplayEXT lookup");
    m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_Display == EGL_NO_DISPLAY)
        return fail("surfaceless display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(m_Display, &major, &minor))
        return fail("eglInitialize");
    // The bound API decides what kind of context eglCreateContext makes, so this comes first.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return fail("eglBindAPI");

    const EGLint renderable = clientVersion >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
    const EGLint configAttributes[] = { EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig can succeed with no matching config, hence the separate count check.
    if (!eglChooseConfig(m_Display, configAttributes, &config, 1, &configCount) || configCount == 0)
        return fail("eglChooseConfig");

    const EGLint contextAttributes[] = { EGL_CONTEXT_CLIENT_VERSION, clientVersion, EGL_NONE };
    m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_Context == EGL_NO_CONTEXT)
        return fail("eglCreateContext");
    // A tiny surface is enough to make the context current without relying on surfaceless
    // contexts.
    const EGLint surfaceAttributes[] = { EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE };
    m_Surface = eglCreatePbufferSurface(m_Display, config, surfaceAttributes);
    if (m_Surface == EGL_NO_SURFACE)
        return fail("eglCreatePbufferSurface");
    if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
        return fail("eglMakeCurrent");
    return true;
}

void HeadlessGLContext::Destroy()
{
    // Without a display there is nothing to release, so a repeated call, such as the destructor's
    // after a failed Create, ends here.
    if (m_Display == EGL_NO_DISPLAY)
        return;
    // EGL postpones destroying a context or surface that is still current, so both are unbound
    // first.
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Surface != EGL_NO_SURFACE)
        eglDestroySurface(m_Display, m_Surface);
    if (m_Context != EGL_NO_CONTEXT)
        eglDestroyContext(m_Display, m_Context);
    eglTerminate(m_Display);
    m_Display = EGL_NO_DISPLAY;
    m_Context = EGL_NO_CONTEXT;
    m_Surface = EGL_NO_SURFACE;
}
