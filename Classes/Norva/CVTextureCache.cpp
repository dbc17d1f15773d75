// Video texture caches.
#include "Classes/Norva/CVTextureCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstdio>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/DisplaySurface.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/Norva/MetalHelper.h"
#include "Platform/Metal/MetalStandIn.h"

// The other functions here ask this before using a cache, and CMVideoSampling picks its upload
// path by it, so both sides agree on whether a cache can exist.
bool IsVideoTextureCacheSupported() { return g_iOS50OrLater; }

VideoTextureCache* CreateVideoTextureCache()
{
    if (!IsVideoTextureCacheSupported())
        return nullptr;
    VideoTextureCache* cache = nullptr;
    // The cache is tied to the Metal device or GL context of the interface selected now; textures
    // made from it later must be asked for under the same interface.
    const int status = GetSelectedRenderingAPI() == apiMetal ? VideoTextureCache::CreateMetal(GetMetalDevice(), &cache)
                                                             : VideoTextureCache::CreateGLES(GetMainContextGLES(), &cache);
    if (status != kVideoReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

void FlushVideoTextureCache(VideoTextureCache* cache)
{
    if (IsVideoTextureCacheSupported() && cache)
        cache->Flush();
}

// Null inputs are answered with null before any platform call, so callers can pass on a failed
// cache or buffer without testing it.
VideoCacheTexture* CreateTextureFromVideoImage(VideoTextureCache* cache, VideoPixelBuffer* image, int width, int height)
{
    if (!IsVideoTextureCacheSupported() || cache == nullptr || image == nullptr)
        return nullptr;
    VideoCacheTexture* texture = nullptr;
    // Both branches describe the same 8-bit BGRA pixels. Metal names this in one format, while GL
    // needs an RGBA internal format together with a BGRA source format. The 0 before the result is
    // the plane index, as packed BGRA has a single plane.
    const int status = GetSelectedRenderingAPI() == apiMetal
                           ? cache->CreateMetalTextureFromImage(image, kMetalPixelFormatBGRA8Unorm, width, height, 0, &texture)
                           : cache->CreateGLTextureFromImage(image, GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA_EXT,
                                                             GL_UNSIGNED_BYTE, 0, &texture);
    if (status != kVideoReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(VideoCacheTexture* texture)
{
    if (!IsVideoTextureCacheSupported())
        return 0;
    // A GL name has no meaning while Metal is selected, so such a call is reported as a
    // programming error. Code that does not know the interface should use
    // GetTextureFromVideoCacheTexture.
    if (GetSelectedRenderingAPI() == apiMetal)
        ShellAssertionFailed("NorvaSelectedRenderingAPI() != apiMetal", "Classes/Norva/CVTextureCache", __LINE__);
    return texture ? texture->glName() : 0;
}

MetalTexture* GetMetalTextureFromCVTextureCache(VideoCacheTexture* texture)
{
    if (GetSelectedRenderingAPI() != apiMetal)
        ShellAssertionFailed("NorvaSelectedRenderingAPI() == apiMetal", "Classes/Norva/CVTextureCache", __LINE__);
    return texture ? texture->metalTexture() : nullptr;
}

// Picks the getter that fits the selected interface, so neither assertion above fires. A null
// texture gives 0 either way, which callers can take as "no texture".
uintptr_t GetTextureFromVideoCacheTexture(VideoCacheTexture* texture)
{
    if (GetSelectedRenderingAPI() == apiMetal)
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

VideoPixelBuffer* CreateVideoPixelBuffer(int width, int height)
{
    VideoPixelBufferAttributes attributes;
    attributes.pixelFormat = kVideoPixelFormatBGRA;
    attributes.width = width;
    attributes.height = height;
    // Only the flag of the selected interface is set, so a buffer made under one is not declared
    // usable with the other.
    if (GetSelectedRenderingAPI() == apiMetal)
        attributes.metalCompatible = true;
    else
        attributes.openGLESCompatible = true;
    // Asks for IOSurface backing, which the texture caches need in order to share the buffer's
    // memory instead of copying it.
    attributes.hasIOSurfaceProperties = true;
    VideoPixelBuffer* buffer = nullptr;
    VideoPixelBuffer::Create(attributes, &buffer);
    return buffer;
}

VideoCacheTexture* CreateVideoPixelBufferTexture(VideoTextureCache* cache, int width, int height,
                                                 VideoPixelBuffer** outPixelBuffer)
{
    *outPixelBuffer = CreateVideoPixelBuffer(width, height);
    // The buffer is stored before the texture is tried. If the texture fails, the result is null
    // but *outPixelBuffer can still hold a buffer that the caller must release.
    return CreateTextureFromVideoImage(cache, *outPixelBuffer, width, height);
}

// Goes from the dependent object to its source: the texture, then the buffer it shows, then the
// cache that made it. Clearing the pointers afterwards makes a repeated call harmless.
void ReleaseVideoCacheObjects(NorvaDisplaySurfaceBase* s)
{
    if (s->videoCacheTexture)
        s->videoCacheTexture->Release();
    if (s->videoPixelBuffer)
        s->videoPixelBuffer->Release();
    if (s->videoTextureCache)
        s->videoTextureCache->Release();
    s->videoCacheTexture = nullptr;
    s->videoPixelBuffer = nullptr;
    s->videoTextureCache = nullptr;
}
