// Turns one video frame after another into a texture: through the video
// texture cache when there is one, else by uploading into two GL textures in turn.
#pragma once

#include <cstdint>
#include "Platform/CoreVideo/VideoBuffers.h"

struct CMVideoSampling
{
    VideoTextureCache* cvTextureCache;
    VideoCacheTexture* cvTextureCacheTexture;
    VideoPixelBuffer* cvImageBuffer;
    unsigned glTex[2];
};

void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The native texture of the sample's frame (0 when it could not be made); its size through width and height.
uintptr_t SampleVideoBuffer(CMVideoSampling* sampling, VideoSampleBuffer* buffer, int* width, int* height);
uintptr_t GetSampledTexture(CMVideoSampling* sampling);
