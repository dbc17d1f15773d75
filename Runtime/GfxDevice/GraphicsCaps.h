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
    // sRGB texture reads and render-target writes; without them the project renders in gamma space.
    bool hasSRGBReadWrite = false;
    // Meshes may keep half-float and byte vertex channels; without it every
    // mesh is laid out with float channels.
    bool hasCompressedVertexChannels = false;
    // Clear through the device even when the viewport covers part of the target.
    bool alwaysDeviceClear = false;
};

GraphicsCaps& GetGraphicsCaps();
