// The device capability record, filled once when the device is created and read
// by everything above it.
#pragma once

struct GraphicsCaps
{
    int maxRenderTextureSize = 2048;
    int maxTextureSize = 2048;
    int maxTextureUnits = 8;
    bool hasRenderToTexture = true;
    bool hasInstancing = false;
    bool hasComputeShaders = false;
    // Shadow maps compared in the sampler; without it variants asking for it are not built.
    bool hasNativeShadowMaps = false;
    // sRGB texture reads and render-target writes; without them the project renders in gamma space.
    bool hasSRGBReadWrite = false;
    // Meshes may keep half-float and byte vertex channels; without it every
    // mesh is laid out with float channels.
    bool hasCompressedVertexChannels = false;
    // Clear through the device even when the viewport covers part of the target.
    bool alwaysDeviceClear = false;
    // Non-power-of-two textures: 0 none, 1 without mip maps (and clamped), 2 full.
    int npotSupport = 2;
    // Compressed textures must have power-of-two sides unless support is full.
    bool compressedTexturesNeedPOT = false;
    bool hasVolumeTextures = false;
    // Textures asked to compress on load are compressed (no GLES device does).
    bool hasCompressOnLoad = false;
    // Texture formats (by number) the device takes natively.
    bool textureFormatSupported[60] = {};
};

GraphicsCaps& GetGraphicsCaps();
