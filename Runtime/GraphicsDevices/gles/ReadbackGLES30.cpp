// Screenshots, read-back, grabs and depth resolve of the OpenGL ES 3.0 device:
// multisampled sources are resolved into scratch framebuffers by blits.
#include <GLES3/gl3.h>
#include <limits>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/FramebuffersGLES30.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Pixels are read as RGBA with unsigned bytes, which GL accepts for normalized fixed-point colour.
// Float and integer formats fall to the default and are refused.
bool IsReadableAsRGBA8(unsigned format)
{
    switch (format)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565:
        return true;
    default:
        return false;
    }
}

// Reads from the framebuffer and read buffer currently selected for reading, so callers set those
// first. Rows come bottom-up, and a 100 by 50 area fills 20000 bytes of out.
void ReadPixels(int x, int y, int width, int height, uint8_t* out)
{
    GLES_CALL_RECORDED(glReadPixels, GLint(x), GLint(y), GLsizei(width), GLsizei(height), GLenum(GL_RGBA),
                       GLenum(GL_UNSIGNED_BYTE), static_cast<void*>(out));
}

// Takes corners, not sizes. GL_NEAREST is the one filter GL allows for depth, and it loses nothing
// for colour because the blits here don't scale.
void Blit(int x0, int y0, int x1, int y1, int dx0, int dy0, int dx1, int dy1, GLbitfield mask)
{
    GLES_CALL_RECORDED(glBlitFramebuffer, x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, GLenum(GL_NEAREST));
}

// Draw buffers are state of the framebuffer bound for drawing, so this has to follow the bind.
void DrawIntoColor0()
{
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    GLES_CALL(glDrawBuffers(1, &buffer));
}

// The colour buffer of the default framebuffer: the window system's back
// buffer, or the application framebuffer's first attachment.
GLenum DefaultReadBuffer(unsigned framebuffer) { return framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0; }
}

// Both queries describe the framebuffer bound for drawing at that moment. The answer is about the
// default framebuffer only while that one is bound, so callers ask when m_ActiveFramebuffer is
// null.
bool GfxDeviceGLES30::IsDefaultFramebufferMultisampled() const
{
    GLint sampleBuffers = 0, samples = 0;
    GLES_CALL(glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers));
    GLES_CALL(glGetIntegerv(GL_SAMPLES, &samples));
    return sampleBuffers > 0 || samples > 1;
}

// Writes width * height * 4 bytes. A single-sampled source is read directly; glReadPixels can't
// read a multisampled one, so that is resolved into a scratch framebuffer first and the bindings
// are restored afterwards.
bool GfxDeviceGLES30::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    FramebufferCacheGLES30& cache = GetFramebufferCache();
    if (m_ActiveFramebuffer != nullptr)
    {
        const int index = m_ActiveFramebuffer->FindFirstColorAttachment();
        const RenderSurfaceGLES30* color = index >= 0 ? m_ActiveFramebuffer->GetColorAttachment(index) : nullptr;
        if (color == nullptr || !IsReadableAsRGBA8(color->GetInternalFormat()))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        GLES_CALL(glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + index)));
        if (color->samples <= 1)
        {
            ReadPixels(left, bottom, width, height, rgba32);
            return true;
        }
        // A resolving blit needs equal formats and equal rectangles on both sides, so the scratch
        // takes the source's format and the area keeps its place. With left 10 and width 100,
        // columns 0 to 109 are copied and reading starts at column 10.
        FramebufferGLES30* scratch = cache.GetScratchFramebuffer(color->GetInternalFormat(), 0, color->width, color->height);
        // Just the draw binding moves to the scratch; the active framebuffer stays bound for
        // reading until the blit is done.
        GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLuint(scratch->GetName()));
        DrawIntoColor0();
        Blit(0, 0, left + width, bottom + height, 0, 0, left + width, bottom + height, GL_COLOR_BUFFER_BIT);
        GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_READ_FRAMEBUFFER), GLuint(scratch->GetName()));
        GLES_CALL(glReadBuffer(GL_COLOR_ATTACHMENT0));
        ReadPixels(left, bottom, width, height, rgba32);
        BindFramebufferGLES30(*m_ActiveFramebuffer);
        return true;
    }
    if (!IsDefaultFramebufferMultisampled())
    {
        ReadPixels(left, bottom, width, height, rgba32);
        return true;
    }
    const unsigned backBuffer = GetDefaultFramebufferNameGLES30(&cache);
    FramebufferGLES30* scratch = cache.GetScratchFramebuffer(GetBackBufferColorFormatGLES30(), 0, left + width, bottom + height);
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLuint(scratch->GetName()));
    DrawIntoColor0();
    // This sets the read buffer of the default framebuffer, as the scratch is bound for drawing
    // only.
    GLES_CALL(glReadBuffer(DefaultReadBuffer(backBuffer)));
    Blit(0, 0, left + width, bottom + height, 0, 0, left + width, bottom + height, GL_COLOR_BUFFER_BIT);
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_READ_FRAMEBUFFER), GLuint(scratch->GetName()));
    GLES_CALL(glReadBuffer(GL_COLOR_ATTACHMENT0));
    ReadPixels(left, bottom, width, height, rgba32);
    BindDefaultFramebuffer();
    GLES_CALL(glReadBuffer(DefaultReadBuffer(backBuffer)));
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    if (image.pixels == nullptr || width <= 0 || height <= 0)
        return false;
    // When the image's rows are exactly as long as the area's, pixels go straight into it: with
    // 400-byte rows, destY 10 starts at byte 4000. The rows are checked here because
    // CaptureScreenshot isn't told the image's height.
    if (image.format == kTexFormatRGBA32 && destX == 0 && image.rowBytes == width * 4)
    {
        if (destY < 0 || destY + height > image.height)
            return false;
        return CaptureScreenshot(left, bottom, width, height, image.pixels + size_t(destY) * size_t(image.rowBytes));
    }
    // Other formats, offsets or row lengths go through a temporary RGBA image, which BlitImageAt
    // then places.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    if (!CaptureScreenshot(left, bottom, width, height, pixels.data()))
        return false;
    ImageReference source;
    InitImageReference(source, width, height, width * 4, kTexFormatRGBA32, pixels.data());
    BlitImageAt(image, destX, destY, source);
    return true;
}

void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
    RenderSurfaceGLES30* surface = static_cast<RenderSurfaceGLES30*>(color);
    if (surface == nullptr)
        return;
    // GL rejects a blit whose draw framebuffer is multisampled.
    if (surface->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    FramebufferCacheGLES30& cache = GetFramebufferCache();
    int sourceIndex = -1;
    if (m_ActiveFramebuffer != nullptr)
    {
        sourceIndex = m_ActiveFramebuffer->FindFirstColorAttachment();
        if (sourceIndex < 0)
        {
            ErrorString("GrabIntoRenderTexture(): the active framebuffer has no colour to grab");
            return;
        }
    }
    const bool defaultMultisampled = m_ActiveFramebuffer == nullptr && IsDefaultFramebufferMultisampled();
    // A single-sampled default framebuffer can be copied into a 2D texture without a second
    // framebuffer. The texture is bound first, because the copy goes to the bound one.
    if (surface->GetKind() == kSurfaceTexture2DGLES30 && m_ActiveFramebuffer == nullptr && !defaultMultisampled)
    {
        SetTexture(kShaderFragment, 0, 0, surface->textureID, 2, std::numeric_limits<float>::infinity());
        GLES_CALL_RECORDED(glCopyTexSubImage2D, GLenum(GL_TEXTURE_2D), GLint(0), GLint(0), GLint(0), GLint(x), GLint(y),
                           GLsizei(width), GLsizei(height));
        return;
    }
    FramebufferKeyGLES30 targetKey;
    targetKey.colorCount = 1;
    targetKey.colors[0] = surface;
    FramebufferGLES30* target = cache.GetFramebuffer(targetKey, -1);

    const unsigned backBuffer = GetDefaultFramebufferNameGLES30(&cache);
    unsigned sourceFormat = 0;
    int sourceWidth = x + width, sourceHeight = y + height;
    GLenum readBuffer = DefaultReadBuffer(backBuffer);
    if (m_ActiveFramebuffer != nullptr)
    {
        const RenderSurfaceGLES30* source = m_ActiveFramebuffer->GetColorAttachment(sourceIndex);
        sourceFormat = source->GetInternalFormat();
        sourceWidth = source->width;
        sourceHeight = source->height;
        readBuffer = GLenum(GL_COLOR_ATTACHMENT0 + sourceIndex);
    }
    else
    {
        sourceFormat = GetBackBufferColorFormatGLES30();
    }
    // One blit is enough when the formats match and the area starts at the origin: both rectangles
    // are then equal, as a multisampled source requires. With x 16 and width 64 the source spans
    // 16 to 80 but the target 0 to 64, so the whole source goes through a scratch of its own
    // format first.
    if (sourceFormat == surface->GetInternalFormat() && x == 0 && y == 0)
    {
        GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLuint(target->GetName()));
        DrawIntoColor0();
        GLES_CALL(glReadBuffer(readBuffer));
    }
    else
    {
        FramebufferGLES30* scratch = cache.GetScratchFramebuffer(sourceFormat, 0, sourceWidth, sourceHeight);
        GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLuint(scratch->GetName()));
        GLES_CALL(glReadBuffer(readBuffer));
        DrawIntoColor0();
        Blit(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT);
        GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_READ_FRAMEBUFFER), GLuint(scratch->GetName()));
        // From here the scratch is the source and the target the destination of the blit below.
        // Read and draw buffers are set again because they belong to the newly bound framebuffers.
        GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLuint(target->GetName()));
        GLES_CALL(glReadBuffer(GL_COLOR_ATTACHMENT0));
        DrawIntoColor0();
    }
    Blit(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT);
    if (m_ActiveFramebuffer != nullptr)
    {
        BindFramebufferGLES30(*m_ActiveFramebuffer);
        // The grab may have selected a later attachment for reading, so the first one is selected
        // again.
        GLES_CALL(glReadBuffer(GL_COLOR_ATTACHMENT0));
    }
    else
    {
        BindDefaultFramebuffer();
        GLES_CALL(glReadBuffer(DefaultReadBuffer(backBuffer)));
    }
}

// Copies depth out of the active framebuffer into the given surface. m_ActiveFramebuffer doesn't
// change, so its name is bound again at the end.
void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (depth == nullptr)
        return;
    if (m_ActiveFramebuffer == nullptr)
    {
        ErrorString("ResolveDepthIntoTexture(): no framebuffer is active to resolve depth from");
        return;
    }
    FramebufferKeyGLES30 key;
    key.colorCount = 1;
    key.colors[0] = static_cast<RenderSurfaceGLES30*>(color);
    key.depth = static_cast<RenderSurfaceGLES30*>(depth);
    FramebufferGLES30* framebuffer = GetFramebufferCache().GetFramebuffer(key, -1);
    const int w = depth->width, h = depth->height;
    const unsigned source = m_ActiveFramebuffer->GetName();
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_FRAMEBUFFER), GLuint(framebuffer->GetName()));
    // Applies to the destination, which is bound for both uses at this point. The next bind moves
    // reading to the source, whose own read buffer is untouched.
    GLES_CALL(glReadBuffer(GL_NONE));
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_READ_FRAMEBUFFER), GLuint(source));
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLuint(framebuffer->GetName()));
    Blit(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT);
    GLES_CALL_RECORDED(glBindFramebuffer, GLenum(GL_FRAMEBUFFER), GLuint(source));
}
