// The device capability record, filled once when the device is created and read
// by everything above it.
#pragma once

#include <string>

struct GraphicsCaps
{
    // What the driver calls itself, and its PCI-style identifiers (0 when it gives none).
    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    int rendererID = 0;
    int vendorID = 0;
    // Simultaneous render targets.
    int maxMRTs = 1;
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
    // Dynamic batches never carry tangents (no device here needs this).
    bool noDynamicBatchingOfTangents = false;
    // Clear through the device even when the viewport covers part of the target.
    bool alwaysDeviceClear = false;
    // Non-power-of-two textures: 0 none, 1 without mip maps (and clamped), 2 full.
    int npotSupport = 2;
    // Compressed textures must have power-of-two sides unless support is full.
    bool compressedTexturesNeedPOT = false;
    bool hasVolumeTextures = false;
    // Textures asked to compress on load are compressed (no GLES device does).
    bool hasCompressOnLoad = false;
    // Textures cannot take sub-rectangle uploads: whoever changes part of one
    // edits its CPU image and applies it whole (no GLES device is like that).
    bool noSubTextureUpload = false;
    // Texture formats (by number) the device takes natively.
    bool textureFormatSupported[60] = {};

    // Shader capability level (20 until a device says more; OpenGL ES 2 has 30).
    int shaderLevel = 20;
    // Passes without programs can be drawn (the GLES devices generate their programs).
    bool hasFixedFunction = true;
    // Blending: the colour factors of the other side (source colour as a destination
    // factor and the reverse), separate alpha factors, subtract operations, min and
    // max, logical operations.
    bool hasMixedBlendFactors = true;
    bool hasSeparateAlphaBlend = true;
    bool hasBlendSubtract = true;
    bool hasBlendMinMax = true;
    bool hasBlendLogicOps = false;
    // What the deferred lighting loop needs of the device: depth textures, packed
    // depth-stencil buffers and textures, and the light-prepass targets.
    bool hasDepthTextures = false;
    bool hasPackedDepthStencil = false;
    bool hasPackedDepthStencilTextures = false;
    bool hasLightPrepassTargets = false;
    bool hasDeferredLighting = false;

    // Deferred lighting: shader level 30, the four flags above, and at least 450 MB of
    // physical memory or an unknown amount (0).
    void UpdateDeferredLightingSupport(int physicalMemoryMB);
    // Why the GPU cannot be used: never a reason here.
    const char* CheckGPUSupported() const { return ""; }

    // Render textures: one flag per render-texture format code.
    bool renderTextureFormatSupported[21] = {};
    bool hasNPOTRenderTextures = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3D = false;
    // Depth and shadow-map formats rendered as depth surfaces the shaders sample.
    bool hasNativeDepthTexture = false;
    bool hasNativeShadowMap = false;
    bool hasMipMappedRenderTextures = false;
    bool noMipMapsOnCubeRenderTextures = false;
    bool noMipMapsOn3DRenderTextures = false;
    bool hasMultiSample = false;
    // Multisampled textures are sampled directly: no separate resolve surface.
    bool hasMultiSampleAutoResolve = false;
    bool hasSeparateDepthTexture = false;
    bool forbidSeparateDepthTexture = false;
    bool hasStencil = false;
    // Half-float and depth render textures may be filtered.
    bool hasHalfFloatFiltering = false;

    // Shadows: the device's graphics memory (MB), the largest cube map side,
    // directional shadows collected in screen space, and devices that cannot
    // draw soft shadows, compare spot-light maps natively or filter shadow maps.
    float videoMemoryMB = 0.0f;
    int maxCubeMapSize = 512;
    bool hasShadowCollectorPass = false;
    bool disableSoftShadows = false;
    bool noNativeShadowsForSpot = false;
    bool noShadowMapFiltering = false;

    // Sparse textures: committed tile by tile; one flag per texture format.
    bool hasSparseTextures = false;
    bool sparseTextureFormatSupported[60] = {};
};

GraphicsCaps& GetGraphicsCaps();
