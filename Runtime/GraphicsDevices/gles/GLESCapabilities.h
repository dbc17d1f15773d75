// The GLES part of the engine-wide capability record and the table of GL
// functions found at run time, filled once when a GLES device is created.
#pragma once

#include <string>

struct GfxCapabilitiesGLES
{
    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string deviceVersionString;
    std::string driverVersionString;
    std::string extensions;
    int vendorID = 0;
    int deviceID = 0;
    float videoMemoryMB = 0.0f;
    int maxVertexAttribs = 0;
    int maxVaryingVectors = 0;
    int maxVertexTextureUnits = 0;
    int maxTextureUnits = 0;
    int maxTextureSize = 0;
    int maxRenderTextureSize = 0;
    unsigned maxSamplesQueryEnum = 0;
    int maxSamples = 1;
    bool hasMultisampleApple = false;
    bool hasMultisampleIMGorEXT = false;
    bool hasMultisampleRenderToTexture = false;
    bool hasMultisample = false;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool clearOnLoad = false;
    bool hasDebugMarkers = false;
    bool hasAlphaTestQCOM = false;
    bool hasDebugOutput = false;
    bool hasBlendMinMax = false;
    bool hasSeparateStencil = false;
    bool hasDepthTexture = false;
    bool bufferDataInsteadOfSubData = false;
    bool forceBufferForDynamicData = false;
    unsigned halfFloatType = 0;
    bool hasProgramBinaryCache = false;
    bool hasUniformBuffers = false;
    bool defaultHighpFragment = false;
    bool hasAnisotropicFiltering = false;
    int maxAnisotropy = 1;
    bool hasTextureMaxLevel = false;
    bool hasSRGB = false;
    bool finishBeforeTextureReupload = false;
    // 16-bit unsigned normalized textures (GL_R16_EXT): format 9 keeps its 16 bits on GLES 3.
    bool hasTextureNorm16 = false;
    // One byte per texture format number: the driver takes it as it is.
    bool formatSupported[60] = {};
    bool hasDepth24 = false;
    // One byte per render-texture format: a complete framebuffer can be made of it.
    bool renderTextureFormatSupported[21] = {};

    // Settings of the OpenGL ES 2.0 device (ApplyGLES2CapabilitySettings).
    int shaderLevel = 0;
    int maxFixedFunctionLights = 0;
    int maxTextureImageUnits = 0;
    int maxTextureCoordSets = 0;
    int maxCubeMapSize = 0;
    bool hasMipLodBias = false;
    bool hasCrossColorBlendFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasRenderTextureMipmaps = false;
    // Non-power-of-two textures: 1 restricted, 2 full.
    int npotSupport = 0;
    int npotRenderTextureSupport = 0;
    bool hasRenderToTexture = false;
    bool hasRenderToCubeMap = false;
    bool hasStencil = false;
    bool hasPackedDepthStencilTexture = false;
    bool hasDepthCubeMap = false;
    bool hasShadowSamplers = false;
    bool hasHalfFloatVertices = false;
    bool hasNonLinearDepth = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasMultipleRenderTargets = false;
    int maxRenderTargets = 1;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinearFilter = false;
    bool partialColorMaskUnsafeWithMSAA = false;
    bool useClientVertexArrays = false;
    bool useClientIndexArrays = false;
    bool isPowerVROrAdreno = false;
    bool shadowsUnsupported = false;
    bool has3DTextures = false;
    bool zeroColorMaskUnsupported = false;
    bool applyRenderTargetsAtOnce = false;

    // Settings of the OpenGL ES 3.0 device (DetectCapsGLES30).
    // Buffer writes go through glMapBufferRange (streams, chunks, skinning poses).
    bool bufferUpdatesByMapping = false;
    bool hasTransformFeedbackSkinning = false;
    bool allowUniformBufferSkinning = false;
    bool isMaliEmulator = false;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
};

// The GL limits the OpenGL ES 2.0 settings read (queried by the device).
struct GLES2Limits
{
    int combinedTextureImageUnits = 0;
    int maxTextureSize = 0;
    int maxCubeMapSize = 0;
    int maxRenderbufferSize = 0;
    int maxDrawBuffers = 0;
};
// Fills the OpenGL ES 2.0 settings from the extension string, the entry-point
// table and the limits (everything but the render-texture format probe and the
// texture formats, which the texture code detects).
void ApplyGLES2CapabilitySettings(GfxCapabilitiesGLES& caps, const GLES2Limits& limits);

GfxCapabilitiesGLES& GetGLESCapabilities();

// GL functions that are not linked directly; null when the driver lacks them.
struct GLESEntryPoints
{
    void* glPushGroupMarkerEXT = nullptr;
    void* glPopGroupMarkerEXT = nullptr;
    void* glGenQueries = nullptr;
    void* glDeleteQueries = nullptr;
    void* glBeginQuery = nullptr;
    void* glEndQuery = nullptr;
    void* glGetQueryObjectuiv = nullptr;
    void* glGetProgramBinary = nullptr;
    void* glProgramBinary = nullptr;
    void* glGetActiveUniformBlockiv = nullptr;
    void* glGetActiveUniformBlockName = nullptr;
    void* glUniformBlockBinding = nullptr;
    void* glGetActiveUniformsiv = nullptr;
    void* glBindBufferBase = nullptr;
    void* glMapBufferRange = nullptr;
    void* glUnmapBuffer = nullptr;
    void* glFlushMappedBufferRange = nullptr;
    void* glRenderbufferStorageMultisample = nullptr;
    void* glAlphaFuncQCOM = nullptr;
    void* glDebugMessageControl = nullptr;
    void* glDebugMessageCallback = nullptr;
    void* glQueryCounter = nullptr;
    void* glGetQueryObjectui64v = nullptr;
    void* glDiscardFramebuffer = nullptr;
    void* glMapBuffer = nullptr;
    void* glResolveMultisampleFramebuffer = nullptr;
    void* glFramebufferTexture2DMultisample = nullptr;
    void* glDrawBuffers = nullptr;
};

// The table of the API level in use (set by its loader).
const GLESEntryPoints& GetGLESEntryPoints();
// Replaces one function of the table in use, so a recording layer can stand in
// for a vendor function the driver lacks.
void SetGLESEntryPoint(void* GLESEntryPoints::*slot, void* function);
void LoadGLES2EntryPoints();
// Core OpenGL ES 3.0 functions; the 3.0 table becomes the active one.
void LoadGLES3EntryPoints();

// The rest of the version string after "OpenGL ES <digit...>", else "n/a".
std::string ParseGLESDriverVersion(const std::string& version);
// Next power of two at or above the physical memory in MB, divided by 4.
float VideoMemoryForPhysicalMB(int physicalMB);
bool HasGLExtension(const std::string& extensions, const char* name);
// The current context's extension list, read once, names the extension.
bool QueryGLExtension(const char* name);

// Reads strings, limits, GPU family and extension flags of the current context and
// prints the "Renderer:", "Vendor:" and "Version:" lines and the extensions.
void DetectGLRendererAndLimits(GfxCapabilitiesGLES& caps);
// The shared first steps of the GLES2 device's capability detection.
void FinishGLES2Capabilities(GfxCapabilitiesGLES& caps);
// The same for an OpenGL ES 3.0 context: uniform buffers, at most 11 attributes.
void FinishGLES3Capabilities(GfxCapabilitiesGLES& caps);
