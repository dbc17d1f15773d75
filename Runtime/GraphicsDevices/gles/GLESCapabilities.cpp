// GL entry points found at run time and the GLES capability detection.
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include "Platform/GLES/GLESContext.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GraphicsDevices/gles/ProgramBinaryCacheGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// One table per GLES version, with a pointer to the one in use. The pointer starts at the GLES2
// table, so it is valid before any load; the two load functions move it.
GLESEntryPoints s_GLES2EntryPoints;
GLESEntryPoints s_GLES3EntryPoints;
GLESEntryPoints* s_ActiveEntryPoints = &s_GLES2EntryPoints;

void* Lookup(const char* name) { return GetGLESProcAddress(name); }

// Tries the plain name first, then the suffixes in the order of the list, and stops at the first
// hit. For glGenQueries that means glGenQueries, glGenQueriesKHR, glGenQueriesOES and so on; null
// comes back when no spelling is found.
void* LookupWithSuffix(const char* name)
{
    void* f = Lookup(name);
    static const char* const kSuffixes[] = {"KHR", "OES", "EXT", "NV"};
    for (const char* suffix : kSuffixes)
    {
        if (f)
            break;
        f = Lookup((std::string(name) + suffix).c_str());
    }
    return f;
}

void* LookupEither(const char* first, const char* second)
{
    void* f = Lookup(first);
    return f ? f : Lookup(second);
}

// Fills the slots that both GLES versions look up by the same names, so each load function calls
// it on its own table.
void LoadSharedGLEntryPoints(GLESEntryPoints& t)
{
    t.glPushGroupMarkerEXT = Lookup("glPushGroupMarkerEXT");
    t.glPopGroupMarkerEXT = Lookup("glPopGroupMarkerEXT");
    t.glAlphaFuncQCOM = Lookup("glAlphaFuncQCOM");
    t.glQueryCounter = LookupEither("glQueryCounterEXT", "glQueryCounterNV");
    t.glGetQueryObjectui64v = LookupEither("glGetQueryObjectui64vEXT", "glGetQueryObjectui64vNV");
    t.glDebugMessageControl = Lookup("glDebugMessageControlKHR");
    t.glDebugMessageCallback = Lookup("glDebugMessageCallbackKHR");
    // The unsuffixed names are tried only if neither KHR function was found, so that both debug
    // functions come from the same naming. If just one KHR function exists, the other slot stays
    // null and DetectGLRendererAndLimits leaves hasDebugOutput off.
    if (!t.glDebugMessageControl && !t.glDebugMessageCallback)
    {
        t.glDebugMessageControl = Lookup("glDebugMessageControl");
        t.glDebugMessageCallback = Lookup("glDebugMessageCallback");
    }
}

const char* GLString(GLenum name)
{
    const GLubyte* s = GLES_CALL(glGetString(name));
    return s ? reinterpret_cast<const char*>(s) : nullptr;
}

// GL leaves the output untouched when it rejects a query, so the initial 0 is what an unsupported
// name returns.
int GetInteger(GLenum name)
{
    GLint value = 0;
    GLES_CALL(glGetIntegerv(name, &value));
    return value;
}

// When the platform reports no usable size, 1024 MB is assumed, which VideoMemoryForPhysicalMB
// turns into 256 MB of video memory.
int PhysicalMemoryMB()
{
    const int physical = GetPhysicalMemoryMB();
    return physical > 0 ? physical : 1024;
}

// Turns an extension into a capability only when it is listed and both of its functions are found.
// It has to run after LoadGLES2EntryPoints, which clears the slots written here, and before
// DetectGLRendererAndLimits, which queries the sample limit through maxSamplesQueryEnum.
void DetectMultisampleExtensions(GfxCapabilitiesGLES& caps, GLESEntryPoints& t)
{
    const std::string& ext = caps.extensions;
    if (HasGLExtension(ext, "GL_APPLE_framebuffer_multisample"))
    {
        t.glRenderbufferStorageMultisample = Lookup("glRenderbufferStorageMultisampleAPPLE");
        t.glResolveMultisampleFramebuffer = Lookup("glResolveMultisampleFramebufferAPPLE");
        if (t.glRenderbufferStorageMultisample && t.glResolveMultisampleFramebuffer)
        {
            caps.hasMultisampleApple = true;
            caps.maxSamplesQueryEnum = 0x8D57;
        }
        else
        {
            t.glRenderbufferStorageMultisample = t.glResolveMultisampleFramebuffer = nullptr;
        }
    }
    // The IMG and EXT variants share slots and one capability flag. IMG wins if both are listed,
    // and it decides the function names as well as the enum for the sample limit.
    const bool img = HasGLExtension(ext, "GL_IMG_multisampled_render_to_texture");
    if (img || HasGLExtension(ext, "GL_EXT_multisampled_render_to_texture"))
    {
        t.glRenderbufferStorageMultisample =
            Lookup(img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        t.glFramebufferTexture2DMultisample =
            Lookup(img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        if (t.glRenderbufferStorageMultisample && t.glFramebufferTexture2DMultisample)
        {
            caps.hasMultisampleIMGorEXT = true;
            caps.maxSamplesQueryEnum = img ? 0x9135 : 0x8D57;
        }
        else
        {
            // A half-found pair is dropped as a whole, so a caller that tests one slot does not go
            // on to call a null partner.
            t.glRenderbufferStorageMultisample = t.glFramebufferTexture2DMultisample = nullptr;
        }
    }
}
}

// One object shared by the whole process and built on the first call. Callers get a mutable
// reference, so a change made through it is seen everywhere.
GfxCapabilitiesGLES& GetGLESCapabilities()
{
    static GfxCapabilitiesGLES caps;
    return caps;
}

const GLESEntryPoints& GetGLESEntryPoints() { return *s_ActiveEntryPoints; }

// Takes a pointer to member and replaces that slot in the active table only. The other version's
// table keeps its own value, so the replacement is out of sight once the other table is loaded.
void SetGLESEntryPoint(void* GLESEntryPoints::*slot, void* function) { s_ActiveEntryPoints->*slot = function; }

// Much of what is core in GLES3 exists in GLES2 only as extensions, so queries and buffer mapping
// are searched under several suffixes. A null slot means the function is unavailable, and users of
// the table must test for it.
void LoadGLES2EntryPoints()
{
    GLESEntryPoints& t = s_GLES2EntryPoints;
    LoadSharedGLEntryPoints(t);
    t.glGenQueries = LookupWithSuffix("glGenQueries");
    t.glDeleteQueries = LookupWithSuffix("glDeleteQueries");
    t.glBeginQuery = LookupWithSuffix("glBeginQuery");
    t.glEndQuery = LookupWithSuffix("glEndQuery");
    t.glGetQueryObjectuiv = LookupWithSuffix("glGetQueryObjectuiv");
    t.glGetProgramBinary = Lookup("glGetProgramBinaryOES");
    t.glProgramBinary = Lookup("glProgramBinaryOES");
    t.glMapBufferRange = LookupWithSuffix("glMapBufferRange");
    t.glFlushMappedBufferRange = LookupWithSuffix("glFlushMappedBufferRange");
    t.glUnmapBuffer = LookupWithSuffix("glUnmapBuffer");
    // These uniform block functions are not looked up for GLES2. Null agrees with
    // hasUniformBuffers, which FinishGLES2Capabilities sets to false.
    t.glGetActiveUniformBlockiv = t.glGetActiveUniformBlockName = t.glUniformBlockBinding = nullptr;
    t.glGetActiveUniformsiv = t.glBindBufferBase = nullptr;
    s_ActiveEntryPoints = &t;
    t.glDiscardFramebuffer = Lookup("glDiscardFramebufferEXT");
    t.glMapBuffer = Lookup("glMapBufferOES");
    t.glDrawBuffers = Lookup("glDrawBuffersNV");
    // Cleared so that nothing survives from an earlier load; DetectMultisampleExtensions fills
    // them again from the extensions of the current context.
    t.glRenderbufferStorageMultisample = t.glResolveMultisampleFramebuffer = t.glFramebufferTexture2DMultisample = nullptr;
}

void LoadGLES3EntryPoints()
{
    GLESEntryPoints& t = s_GLES3EntryPoints;
    LoadSharedGLEntryPoints(t);
    t.glGenQueries = Lookup("glGenQueries");
    t.glDeleteQueries = Lookup("glDeleteQueries");
    t.glBeginQuery = Lookup("glBeginQuery");
    t.glEndQuery = Lookup("glEndQuery");
    t.glGetQueryObjectuiv = Lookup("glGetQueryObjectuiv");
    t.glGetProgramBinary = Lookup("glGetProgramBinary");
    t.glProgramBinary = Lookup("glProgramBinary");
    t.glGetActiveUniformBlockiv = Lookup("glGetActiveUniformBlockiv");
    t.glGetActiveUniformBlockName = Lookup("glGetActiveUniformBlockName");
    t.glUniformBlockBinding = Lookup("glUniformBlockBinding");
    t.glGetActiveUniformsiv = Lookup("glGetActiveUniformsiv");
    t.glBindBufferBase = Lookup("glBindBufferBase");
    t.glMapBufferRange = Lookup("glMapBufferRange");
    t.glUnmapBuffer = Lookup("glUnmapBuffer");
    t.glFlushMappedBufferRange = Lookup("glFlushMappedBufferRange");
    t.glRenderbufferStorageMultisample = Lookup("glRenderbufferStorageMultisample");
    // The GLES3 path does not look these extension functions up. Null keeps a test of the slot
    // meaningful whichever table is active.
    t.glDiscardFramebuffer = t.glMapBuffer = t.glResolveMultisampleFramebuffer = nullptr;
    t.glFramebufferTexture2DMultisample = t.glDrawBuffers = nullptr;
    s_ActiveEntryPoints = &t;
}

// Returns whatever follows the third space of a version string shaped like "OpenGL ES <digit>...".
// "OpenGL ES 3.0 build 1.2" has spaces at 6, 9 and 13 and gives "build 1.2". "OpenGL ES 3.0" has
// only two spaces and gives "n/a", as does a string with another prefix or no digit after the
// second space.
std::string ParseGLESDriverVersion(const std::string& version)
{
    size_t spaces[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i)
    {
        spaces[i] = version.find(' ', pos);
        if (spaces[i] == std::string::npos)
            return "n/a";
        pos = spaces[i] + 1;
    }
    if (version.compare(0, 6, "OpenGL") != 0 || version.compare(spaces[0] + 1, 2, "ES") != 0)
        return "n/a";
    const char digit = spaces[1] + 1 < version.size() ? version[spaces[1] + 1] : '\0';
    if (digit < '0' || digit > '9')
        return "n/a";
    return version.substr(spaces[2] + 1);
}

// Rounds physical memory up to a power of two and takes a quarter of it. For 3000 MB, power stops
// at 4096 and the result is 1024; an exact 1024 is not rounded further and gives 256.
float VideoMemoryForPhysicalMB(int physicalMB)
{
    int power = 1;
    while (power < physicalMB)
        power <<= 1;
    return float(power) / 4.0f;
}

bool HasGLExtension(const std::string& extensions, const char* name) { return FindWordInSpaceList(extensions.c_str(), name); }

// Works without a filled GfxCapabilitiesGLES, but the first call needs a current context: its
// result, null included, is kept for every later call.
bool QueryGLExtension(const char* name)
{
    // Read once: the context's extensions do not change.
    static const char* s_Extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return s_Extensions != nullptr && FindWordInSpaceList(s_Extensions, name);
}

namespace
{
// The extension names, as many to a console line as fit in the console's line length;
// a line breaks between names, never inside one.
void PrintExtensionNames(const char* extensions)
{
    const size_t kMaxLineLength = 1023;
    std::string line;
    const char* at = extensions;
    while (*at != '\0')
    {
        while (*at == ' ')
            ++at;
        const char* end = at;
        while (*end != '\0' && *end != ' ')
            ++end;
        // Reached with nothing to read only when trailing spaces ran up to the terminator; without
        // the break an empty name would be appended.
        if (end == at)
            break;
        const size_t length = static_cast<size_t>(end - at);
        // The 1 counts the separating space. With 1000 characters on the line, a name of 22 still
        // fits (1023), while one of 23 starts a new line. The check for an empty line lets a name
        // longer than the limit through on a line of its own.
        if (!line.empty() && line.size() + 1 + length > kMaxLineLength)
        {
            PrintConsole("%s\n", line.c_str());
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line.append(at, length);
        at = end;
    }
    if (!line.empty())
        PrintConsole("%s\n", line.c_str());
}
}

// Shared by both versions. The caller must already have set caps.extensions and
// caps.hasMultisample and loaded its entry points, because all three are read here.
void DetectGLRendererAndLimits(GfxCapabilitiesGLES& caps)
{
    caps.vendorID = 0;
    caps.deviceID = 0;
    const char* renderer = GLString(GL_RENDERER);
    const char* vendor = GLString(GL_VENDOR);
    const char* version = GLString(GL_VERSION);
    // GLString may return null, which std::string cannot be built from, so a placeholder stands
    // in. It also matches none of the renderer names searched for below.
    caps.rendererString = renderer ? renderer : "<unknown>";
    caps.vendorString = vendor ? vendor : "<unknown>";
    caps.versionString = version ? version : "<unknown>";
    caps.driverVersionString = ParseGLESDriverVersion(caps.versionString);
    caps.deviceVersionString = caps.versionString;
    caps.videoMemoryMB = VideoMemoryForPhysicalMB(PhysicalMemoryMB());
    caps.maxVertexAttribs = GetInteger(GL_MAX_VERTEX_ATTRIBS);
    caps.maxVaryingVectors = GetInteger(GL_MAX_VARYING_VECTORS);
    caps.maxVertexTextureUnits = GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // An enum chosen by DetectMultisampleExtensions is kept; this default serves GLES3, which does
    // not run that detection.
    if (caps.maxSamplesQueryEnum == 0)
        caps.maxSamplesQueryEnum = 0x8D57;
    // Without multisampling the enum may be unknown to the context, so the query is skipped and
    // maxSamples keeps its earlier value.
    if (caps.hasMultisample)
        caps.maxSamples = GetInteger(caps.maxSamplesQueryEnum);

    // The searches are case-sensitive substring matches on the renderer string. The flags do not
    // exclude one another: on an Adreno renderer, isAdreno and isPowerVR both end up true, so code
    // must not treat them as alternatives.
    caps.isPowerVR = caps.rendererString.find("PowerVR") != std::string::npos;
    caps.isMali = caps.rendererString.find("Mali") != std::string::npos;
    caps.isAdreno = caps.rendererString.find("Adreno") != std::string::npos;
    caps.isTegra = caps.rendererString.find("Tegra") != std::string::npos;
    caps.isIntel = caps.rendererString.find("Intel") != std::string::npos;
    // Every device of the target platform is of this family.
    caps.isPowerVR = true;
    caps.clearOnLoad = true;

    // This is the active table, so the load function of the context's version must have run first.
    // Each feature below needs its extension listed and its functions found.
    const GLESEntryPoints& t = GetGLESEntryPoints();
    caps.hasDebugMarkers =
        HasGLExtension(caps.extensions, "GL_EXT_debug_marker") && t.glPushGroupMarkerEXT && t.glPopGroupMarkerEXT;
    caps.hasAlphaTestQCOM = HasGLExtension(caps.extensions, "GL_QCOM_alpha_test") && t.glAlphaFuncQCOM;
    caps.hasDebugOutput = HasGLExtension(caps.extensions, "GL_KHR_debug") && t.glDebugMessageControl && t.glDebugMessageCallback;
    caps.bufferDataInsteadOfSubData = false;
    caps.forceBufferForDynamicData = false;

    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.versionString.c_str());
    const char* extensions = GLString(GL_EXTENSIONS);
    if (extensions)
        PrintExtensionNames(extensions);
    else
        PrintConsole("glGetString(GL_EXTENSIONS) - failure");
}

// The order matters: the extension string feeds the multisample detection, the load clears the
// slots that the detection fills, and hasMultisample must be known before
// DetectGLRendererAndLimits queries the sample limit.
void FinishGLES2Capabilities(GfxCapabilitiesGLES& caps)
{
    const char* extensions = GLString(GL_EXTENSIONS);
    caps.extensions = extensions ? extensions : "";
    LoadGLES2EntryPoints();
    DetectMultisampleExtensions(caps, s_GLES2EntryPoints);
    caps.hasMultisampleRenderToTexture = caps.hasMultisampleIMGorEXT;
    caps.hasMultisample = caps.hasMultisampleApple || caps.hasMultisampleIMGorEXT;
    DetectGLRendererAndLimits(caps);
    // GLES2 and GLES3 use different values for this type, so vertex setup has to take it from the
    // capabilities and not from a fixed constant.
    caps.halfFloatType = 0x8D61;
    // SetUpProgramBinaryCache runs only if the extension is listed, and its own result then
    // decides.
    caps.hasProgramBinaryCache = HasGLExtension(caps.extensions, "GL_OES_get_program_binary") && SetUpProgramBinaryCache(caps);
    caps.hasUniformBuffers = false;
    // Reads renderer flags, so it has to come after DetectGLRendererAndLimits.
    caps.defaultHighpFragment = caps.isTegra || caps.isAdreno;
}

void FinishGLES3Capabilities(GfxCapabilitiesGLES& caps)
{
    const char* extensions = GLString(GL_EXTENSIONS);
    caps.extensions = extensions ? extensions : "";
    LoadGLES3EntryPoints();
    // Multisampled renderbuffers are core in GLES3, so no extension is checked. It is set before
    // the next call so that maxSamples gets queried.
    caps.hasMultisample = true;
    DetectGLRendererAndLimits(caps);
    // VertexAttributeSetupGLES3 holds 11 attributes, so a driver that reports 16 is cut to 11. The
    // limit has to be applied after DetectGLRendererAndLimits, which stores the driver's own
    // number.
    caps.maxVertexAttribs = std::min(caps.maxVertexAttribs, 11);
    caps.halfFloatType = 0x140B; // GL_HALF_FLOAT
    caps.hasProgramBinaryCache = SetUpProgramBinaryCache(caps);
    caps.hasUniformBuffers = true;
    caps.defaultHighpFragment = true;
}

// Needs FinishGLES2Capabilities to have run: it reads the extension string, the renderer flags and
// version string, and the active entry points. The limits come from the caller, so GL itself is
// not queried here.
void ApplyGLES2CapabilitySettings(GfxCapabilitiesGLES& caps, const GLES2Limits& limits)
{
    const std::string& ext = caps.extensions;
    auto has = [&](const char* name) { return HasGLExtension(ext, name); };
    const GLESEntryPoints& t = GetGLESEntryPoints();
    caps.shaderLevel = 30;
    caps.maxFixedFunctionLights = 4;
    // A query that leaves the value unset (0 is refused by GL) reads as 32 units.
    const int units = limits.combinedTextureImageUnits < 0 ? 32 : std::clamp(limits.combinedTextureImageUnits, 1, 32);
    // All three limits share the one clamped number: -1 gives 32, 8 stays 8 and 96 is cut to 32.
    caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureCoordSets = units;
    caps.maxTextureSize = limits.maxTextureSize;
    caps.maxCubeMapSize = limits.maxCubeMapSize;
    caps.maxRenderTextureSize = limits.maxRenderbufferSize;
    caps.hasMipLodBias = has("GL_EXT_texture_lod_bias");
    caps.hasCrossColorBlendFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = true;
    caps.hasRenderTextureMipmaps = true;
    caps.hasBlendMinMax = has("GL_EXT_blend_minmax");
    // Core GLES2 already accepts such textures, though only with clamped addressing and no
    // mipmaps, so the lower value is 1 and not 0. Either extension raises it to 2.
    caps.npotSupport = caps.npotRenderTextureSupport =
        has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.hasRenderToTexture = caps.hasRenderToCubeMap = true;
    caps.hasStencil = caps.hasSeparateStencil = has("GL_OES_packed_depth_stencil");
    // Adreno needs the depth cube map extension as well as packed depth-stencil; other renderers
    // need only the latter. hasDepthCubeMap builds on this result, so the order of these lines
    // counts.
    caps.hasPackedDepthStencilTexture = caps.hasStencil && !(caps.isAdreno && !has("GL_OES_depth_texture_cube_map"));
    caps.hasDepthTexture = has("GL_OES_depth_texture") || has("GL_GOOGLE_depth_texture");
    caps.hasDepthCubeMap = caps.hasPackedDepthStencilTexture && caps.hasDepthTexture;
    caps.hasDepth24 = has("GL_OES_depth24");
    caps.hasShadowSamplers = has("GL_EXT_shadow_samplers");
    caps.hasHalfFloatVertices = has("GL_OES_vertex_half_float");
    caps.hasSRGB = has("GL_EXT_sRGB") && has("GL_NV_sRGB_formats");
    caps.hasNonLinearDepth = has("GL_NV_depth_nonlinear");
    // An extension can be listed while its function is not found, so both are required before
    // callers may use the slot.
    caps.hasMapBuffer = has("GL_OES_mapbuffer") && t.glMapBuffer != nullptr;
    caps.hasMapBufferRange = has("GL_EXT_map_buffer_range") && t.glMapBufferRange != nullptr && t.glUnmapBuffer != nullptr;
    caps.hasMultipleRenderTargets = has("GL_NV_draw_buffers") && has("GL_NV_fbo_color_attachments") && t.glDrawBuffers != nullptr;
    // A driver limit of 8 becomes 4, and 0 becomes 1. Without the feature the answer is 1,
    // whatever the driver reports.
    caps.maxRenderTargets = caps.hasMultipleRenderTargets ? std::clamp(limits.maxDrawBuffers, 1, 4) : 1;
    caps.hasDiscardFramebuffer = has("GL_EXT_discard_framebuffer") && t.glDiscardFramebuffer != nullptr;
    caps.hasHalfFloatLinearFilter = has("GL_OES_texture_half_float_linear");
    // Only one device generation on one system version range has this fault; this
    // platform is neither.
    caps.partialColorMaskUnsafeWithMSAA = false;
    // Depends on the version string as well as the renderer: an Adreno whose driver reports
    // "OpenGL ES 3.0" does not get this setting, even on the GLES2 path.
    caps.finishBeforeTextureReupload = caps.isAdreno && caps.versionString.find("OpenGL ES 2") != std::string::npos;
    // Follows isPowerVR, which DetectGLRendererAndLimits sets for every device, so after that call
    // both client array settings are on.
    caps.useClientVertexArrays = caps.useClientIndexArrays = caps.isPowerVR;
    caps.isPowerVROrAdreno = caps.isPowerVR || caps.isAdreno;
    caps.shadowsUnsupported = true;
    caps.has3DTextures = caps.zeroColorMaskUnsupported = caps.applyRenderTargetsAtOnce = false;
}
