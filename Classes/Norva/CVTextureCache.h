// Video texture caches for the selected rendering interface: pixel buffers
// compatible with it, and GL or Metal textures made from image buffers.
#pragma once

#include <cstdint>
#include "Platform/CoreVideo/VideoBuffers.h"

struct NorvaDisplaySurfaceBase;

bool IsVideoTextureCacheSupported();
// A cache the caller owns, or null (unsupported, or the platform refused).
VideoTextureCache* CreateVideoTextureCache();
void FlushVideoTextureCache(VideoTextureCache* cache);
// A texture of image's pixels the caller owns, or null.
VideoCacheTexture* CreateTextureFromVideoImage(VideoTextureCache* cache, VideoPixelBuffer* image, int width, int height);
unsigned GetGLTextureFromCVTextureCache(VideoCacheTexture* texture);
MetalTexture* GetMetalTextureFromCVTextureCache(VideoCacheTexture* texture);
// The native texture (GL name or Metal texture) as one pointer-sized value.
uintptr_t GetTextureFromVideoCacheTexture(VideoCacheTexture* texture);
// A BGRA pixel buffer for the selected interface, owned by the caller; null when refused.
VideoPixelBuffer* CreateVideoPixelBuffer(int width, int height);
// A pixel buffer (through outPixelBuffer) and a cache texture made from it, both owned by the caller.
VideoCacheTexture* CreateVideoPixelBufferTexture(VideoTextureCache* cache, int width, int height,
                                                 VideoPixelBuffer** outPixelBuffer);
// Releases a display surface's cache texture, pixel buffer and cache (those set) and clears all three.
void ReleaseVideoCacheObjects(NorvaDisplaySurfaceBase* surface);
