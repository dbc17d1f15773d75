// Video sampling into textures.
#include "Classes/Norva/CMVideoSampling.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstring>
#include <string>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/CVTextureCache.h"
#include "Classes/Norva/DisplaySurface.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"

namespace
{
// GLES takes BGRA pixels as GL_BGRA_EXT, and as GL_RGBA storage only with the Apple flavour.
GLint BGRAInternalFormat()
{
    // glGetString returns null without a current context; the test keeps that from reaching the
    // extension search and falls back to GL_BGRA_EXT.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && HasGLExtension(extensions, "GL_APPLE_texture_format_BGRA8888") ? GL_RGBA : GL_BGRA_EXT;
}
}

void InitVideoSampling(CMVideoSampling* sampling)
{
    // SampleVideoBuffer and ReleaseVideoSampling decide by null pointers and zero names what there
    // is to release, so the struct must start zeroed. Calling this on one in use would lose its
    // references.
    std::memset(sampling, 0, sizeof(*sampling));
    if (IsVideoTextureCacheSupported())
        sampling->cvTextureCache = CreateVideoTextureCache();
    else
        glGenTextures(2, sampling->glTex);
}

// Everything is cleared after its release, so a second call does nothing. Sampling again needs
// InitVideoSampling first.
void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer)
        sampling->cvImageBuffer->Release();
    if (sampling->cvTextureCacheTexture)
        sampling->cvTextureCacheTexture->Release();
    if (sampling->cvTextureCache)
        sampling->cvTextureCache->Release();
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = nullptr;
    if (sampling->glTex[0] || sampling->glTex[1])
    {
        glDeleteTextures(2, sampling->glTex);
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}

uintptr_t SampleVideoBuffer(CMVideoSampling* sampling, VideoSampleBuffer* buffer, int* width, int* height)
{
    if (sampling->cvImageBuffer)
        sampling->cvImageBuffer->Release();
    VideoPixelBuffer* image = buffer ? buffer->imageBuffer() : nullptr;
    // The reference is held until the next sample or the release, so the frame's pixels outlive
    // the caller's sample buffer while the texture is in use.
    if (image)
        image->Retain();
    *width = image ? image->width() : 0;
    *height = image ? image->height() : 0;

    uintptr_t result = 0;
    if (IsVideoTextureCacheSupported())
    {
        if (sampling->cvTextureCacheTexture)
        {
            // The old texture is let go before the flush, so that the cache can recycle what it
            // used for the previous frame.
            sampling->cvTextureCacheTexture->Release();
            FlushVideoTextureCache(sampling->cvTextureCache);
        }
        // A null image gives a null texture, and the result stays 0.
        sampling->cvTextureCacheTexture = CreateTextureFromVideoImage(sampling->cvTextureCache, image, *width, *height);
        if (sampling->cvTextureCacheTexture)
            result = GetTextureFromVideoCacheTexture(sampling->cvTextureCacheTexture);
    }
    else if (image)
    {
        // Uploads go to the slot not returned last time. With names {5, 6} the first frame goes
        // into 6 and the swap gives {6, 5}; the second goes into 5. The texture handed out for the
        // previous frame is thus not overwritten by the next upload.
        result = sampling->glTex[1];
        const uint8_t* pixels = image->Lock();
        glBindTexture(GL_TEXTURE_2D, GLuint(result));
        glTexImage2D(GL_TEXTURE_2D, 0, BGRAInternalFormat(), *width, *height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
        image->Unlock();
        std::swap(sampling->glTex[0], sampling->glTex[1]);
    }
    sampling->cvImageBuffer = image;
    const int api = GetSelectedRenderingAPI();
    // Under Metal the result is a pointer, not a GL name, so it must not reach these calls. Video
    // sizes are rarely powers of two, and OpenGL ES 2 samples such textures only with edge
    // clamping and a filter without mipmaps.
    if ((api == apiOpenGLES2 || api == apiOpenGLES3) && result)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(result));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return result;
}

// Reads the cache texture kept by the last SampleVideoBuffer call, without taking a new frame.
uintptr_t GetSampledTexture(CMVideoSampling* sampling)
{
    return GetTextureFromVideoCacheTexture(sampling->cvTextureCacheTexture);
}
