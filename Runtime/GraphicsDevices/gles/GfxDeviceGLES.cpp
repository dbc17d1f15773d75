// The state and slots both GLES devices share.
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GraphicsDevices/gles/GLSLUtilities.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Translates engine state into GL calls and remembers what was sent, so that repeated values cost
// nothing. A setter first asks m_States whether the state object changed, then compares single
// values with the cached members; ResetSharedState fills those with values that force the next
// call through. Code that changes GL directly, such as ClearTargets, must update both levels.
// Transforms, lights and materials are stored for later use by draws. A null m_Program means
// fixed-function drawing: SetShadersThreadable selects a program, and
// SetTextureCombinersThreadable drops it again.
const GLenum kStencilOps[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Indexed by the engine's blend factor. Entries 0 and 1 must stay zero and one, because
// ApplyBlendDescription recognises disabled blending by those indices.
const GLenum kBlendFactors[11] = {GL_ZERO,
                                  GL_ONE,
                                  GL_DST_COLOR,
                                  GL_SRC_COLOR,
                                  GL_ONE_MINUS_DST_COLOR,
                                  GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_COLOR,
                                  GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA,
                                  GL_SRC_ALPHA_SATURATE,
                                  GL_ONE_MINUS_SRC_ALPHA};
// Entries 3 and 4 are the minimum and maximum equations, which ApplyBlendDescription sends only
// when the caller allows them.
const GLenum kBlendEquations[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
const GLenum kAlphaTestQCOM = 0x0BC0;

// An index outside the table falls back to entry 0: keep for stencil operations, zero for blend
// factors, add for blend equations.
GLenum Lookup(const GLenum* table, int count, int value) { return value >= 0 && value < count ? table[value] : table[0]; }
}

int GetBuiltinVectorIndexGLES(const char* name)
{
    // Preset to -1, the value ResetDepthAndBuiltins checks for before it uses an index.
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

// The compareDisabled value is what TranslateCompareFunction answers for functions outside 1 to 8.
// The markers that force the first GL calls are not set in this constructor; ResetSharedState
// writes them.
GfxDeviceGLES::GfxDeviceGLES(int fixedFunctionVersion, unsigned compareDisabled)
    : m_TransformDirty(0)
    , m_UserBackface(false)
    , m_NegativeScale(false)
    , m_NormalizationMode(0)
    , m_Lighting(false)
    , m_SeparateSpecular(false)
    , m_ColorMaterial(0)
    , m_LightCount(0)
    , m_Shininess(0.0f)
    , m_FixedFunctionCache(fixedFunctionVersion)
    , m_Program(nullptr)
    , m_ProgramParams(nullptr)
    , m_CompareDisabled(compareDisabled)
{
    // Transforms start as identity until the first camera sets them.
    m_World.SetIdentity();
    m_Projection.SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetMatrix(kShaderMatViewProj).SetIdentity();
}

GfxDeviceGLES::~GfxDeviceGLES() { ResetCurrentGLProgram(); }

// Function 4, for example, gives GL_LEQUAL. Function 0 does not reach its table entry but gives
// m_CompareDisabled.
unsigned GfxDeviceGLES::TranslateCompareFunction(int function) const
{
    static const GLenum kCompareFuncs[9] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function > 0 && function < 9 ? kCompareFuncs[function] : m_CompareDisabled;
}

// Copies the detected GLES capabilities into the engine-wide ones, so detection has to be finished
// before this runs. It also hands the varying limit to the fog patching helpers.
void GfxDeviceGLES::PublishGraphicsCaps()
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    SetMaxVaryingVectors(caps.maxVaryingVectors);
    GraphicsCaps& shared = GetGraphicsCaps();
    shared.rendererString = caps.rendererString;
    shared.vendorString = caps.vendorString;
    shared.driverVersionString = caps.driverVersionString;
    shared.rendererID = caps.deviceID;
    shared.vendorID = caps.vendorID;
    shared.maxMRTs = caps.maxRenderTargets;
    shared.maxRenderTextureSize = caps.maxRenderTextureSize;
    shared.maxTextureSize = caps.maxTextureSize;
    shared.maxTextureUnits = caps.maxTextureUnits;
    shared.hasRenderToTexture = true;
    shared.npotSupport = caps.npotSupport;
    shared.shaderLevel = caps.shaderLevel;
    shared.hasMixedBlendFactors = caps.hasCrossColorBlendFactors;
    shared.hasSeparateAlphaBlend = caps.hasSeparateAlphaBlend;
    shared.hasBlendSubtract = caps.hasBlendSubtract;
    shared.hasBlendMinMax = caps.hasBlendMinMax;
    shared.hasBlendLogicOps = false;
    shared.hasNativeShadowMaps = caps.hasShadowSamplers;
    shared.hasDepthTextures = caps.hasDepthTexture;
    shared.hasPackedDepthStencil = caps.hasStencil;
    shared.hasPackedDepthStencilTextures = caps.hasPackedDepthStencilTexture;
    shared.hasLightPrepassTargets = caps.hasRenderToTexture;
    shared.hasVolumeTextures = caps.has3DTextures;
    for (int format = 0; format < kTexFormatCount; ++format)
        shared.textureFormatSupported[format] = caps.formatSupported[format];
    for (int format = 0; format < 21; ++format)
        shared.renderTextureFormatSupported[format] = caps.renderTextureFormatSupported[format];
    // The GLES value is a level; the shared flag only tells whether there is support at all.
    shared.hasNPOTRenderTextures = caps.npotRenderTextureSupport > 0;
    shared.hasRenderToCubemap = caps.hasRenderToCubeMap;
    shared.hasNativeDepthTexture = caps.hasDepthTexture;
    shared.hasNativeShadowMap = caps.hasShadowSamplers;
    shared.hasMipMappedRenderTextures = caps.hasRenderTextureMipmaps;
    shared.hasMultiSample = caps.hasMultisample;
    shared.hasMultiSampleAutoResolve = caps.hasMultisampleRenderToTexture;
    shared.hasStencil = caps.hasStencil;
    shared.hasHalfFloatFiltering = caps.hasHalfFloatLinearFilter;
    shared.videoMemoryMB = caps.videoMemoryMB;
    shared.maxCubeMapSize = caps.maxCubeMapSize;
    shared.disableSoftShadows = false;
}

bool GfxDeviceGLES::CheckUploadSize(const uint8_t* data, int dataSize, int64_t needed)
{
    // Null data passes because there are no bytes to read beyond. The needed size is 64 bits wide,
    // so the sum of large levels fits and the comparison is made in 64 bits. With 1000 bytes given
    // and 1024 needed, the error is logged and the upload is refused.
    if (data == nullptr || dataSize >= needed)
        return true;
    ErrorString(FormatString("Texture data of %d bytes is smaller than its levels (%lld bytes)", dataSize,
                             static_cast<long long>(needed)));
    return false;
}

// Forgets what GL was last told, without setting most of it in GL. Call it when the real GL state
// is unknown; the next setters then send their values, since no cached value matches.
void GfxDeviceGLES::ResetSharedState()
{
    m_Fog.mode = kFogUnknown;
    m_Fog.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;

    m_ColorMask = m_BlendEnabled = -1;
    for (int& f : m_BlendFactors)
        f = -1;
    m_BlendEquations[0] = m_BlendEquations[1] = -1;
    m_CullMode = m_DepthTest = m_DepthFunc = m_DepthWrite = -1;
    // A bias of -1 is a valid offset, so the marker is a number far outside the usual range.
    m_PolygonOffset[0] = m_PolygonOffset[1] = -1e30f;
    m_ScissorEnabled = -1;
    m_FrontFace = -1;
    m_AlphaFunc = -1;
    m_AlphaRef = -1.0f;
    m_StencilRef = -1;
    m_ActiveTextureUnit = -1;
    for (TextureUnitState& unit : m_TextureUnits)
        unit.Reset();
    m_UnitsInUse = 0;
    m_TexGenPositionMask = m_TexGenNormalMask = 0;
    m_Lighting = m_SeparateSpecular = false;
    m_ColorMaterial = 255;
    for (float* color : m_MaterialColors)
        std::fill(color, color + 4, -1.0f);
    m_Shininess = -1.0f;
    std::fill(m_Ambient, m_Ambient + 4, -1.0f);
    std::fill(m_ConstantColor, m_ConstantColor + 4, -1.0f);
    m_NormalizationMode = -1;
    m_LightCount = 0;
    std::fill(m_LightTypes, m_LightTypes + kMaxSupportedVertexLights, 1);
    m_UserBackface = m_NegativeScale = false;

    // At this point m_FrontFace is -1 and both flip flags are false, so this sends GL_CW. Moved
    // above those assignments, it could skip the call or use an old flip.
    ApplyFrontFace();
    m_Program = nullptr;
    m_ProgramParams = nullptr;
    m_ProgramValues = nullptr;
    m_Scissor = GfxRect{0, 0, 0, 0};
    m_Viewport = GfxRect{0, 0, 0, 0};
    ResetCurrentGLProgram();
    GetGLESDrawFlags() = GLESDrawFlags();
    // Sets all three bits: 1 for world, 2 for view and 4 for projection. GetWorldViewMatrix then
    // rebuilds its product on the next call.
    m_TransformDirty = 7;
}

void GfxDeviceGLES::ResetDepthAndBuiltins()
{
    // The depth cache and GL agree on "no test, no write" from here on.
    GfxDepthState off;
    off.depthWrite = 0;
    off.depthFunc = 0;
    m_States.ChangeDepthState(CreateDepthState(off));
    GLES_CALL(glDepthFunc(GL_NEVER));
    GLES_CALL(glDisable(GL_DEPTH_TEST));
    GLES_CALL(glDepthMask(GL_FALSE));
    // Function 0 stands for a disabled test. A later state with function 0 therefore sends no
    // depth function, while one with function 4 enables the test and sends GL_LEQUAL.
    m_DepthFunc = m_DepthTest = m_DepthWrite = 0;

    static const char* const kOnes[] = {"_glesFrontMaterial.emission",  "_glesFrontMaterial.ambient",
                                        "_glesFrontMaterial.diffuse",   "_glesFrontMaterial.specular",
                                        "_glesFrontMaterial.shininess", "_glesFFColor"};
    static const char* const kZeros[] = {"_glesAlphaTestReference", "_glesFogColor",         "_glesFogParams",
                                         "_glesTextureEnvColor0",   "_glesTextureEnvColor1", "_glesTextureEnvColor2",
                                         "_glesTextureEnvColor3",   "_glesTextureEnvColor4", "_glesTextureEnvColor5",
                                         "_glesTextureEnvColor6",   "_glesTextureEnvColor7"};
    // Names without a builtin index are passed over, since -1 would address memory before the
    // first vector.
    for (const char* name : kOnes)
        if (const int index = GetBuiltinVectorIndexGLES(name); index >= 0)
            m_BuiltinParamValues.GetVector(index) = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const char* name : kZeros)
        if (const int index = GetBuiltinVectorIndexGLES(name); index >= 0)
            m_BuiltinParamValues.GetVector(index) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// In GL the write masks also limit glClear, so each requested buffer gets its mask opened first.
// The masks are not restored afterwards; the cached values are changed to match, and the next
// state setter sends what it needs. The scissor test is left as it is and still limits the cleared
// area.
void GfxDeviceGLES::ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (m_ColorMask != 15)
        {
            GLES_CALL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
            m_ColorMask = 15;
            // The mask now differs from the tracked blend state. Dropping that state keeps the
            // next one from being taken for already applied, which would leave all channels
            // writable.
            m_States.ChangeBlendState(nullptr, 0.0f);
        }
        GLES_CALL(glClearColor(color[0], color[1], color[2], color[3]));
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        GfxDepthState writeOnly;
        writeOnly.depthWrite = 1;
        writeOnly.depthFunc = 0;
        // The tracker gets a state object that describes exactly what the next calls set, so cache
        // and GL still agree after the clear.
        m_States.ChangeDepthState(CreateDepthState(writeOnly));
        GLES_CALL(glDepthFunc(GL_NEVER));
        GLES_CALL(glDisable(GL_DEPTH_TEST));
        GLES_CALL(glDepthMask(GL_TRUE));
        m_DepthFunc = m_DepthTest = 0;
        m_DepthWrite = 1;
        GLES_CALL(glClearDepthf(depth));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        // SetStencilState sends all its values whenever the state or reference changes, so
        // dropping the tracked state is enough to undo the settings made here.
        m_States.ChangeStencilState(nullptr, -1);
        m_StencilRef = -1;
        GLES_CALL(glDisable(GL_STENCIL_TEST));
        GLES_CALL(glStencilMask(0xFF));
        GLES_CALL(glClearStencil(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // One call clears all requested buffers together; without a known flag the bits are 0 and
    // nothing is cleared.
    GLES_CALL_RECORDED(glClear, bits);
}

void GfxDeviceGLES::ApplyBlendDescription(const GfxBlendState& d, int mask, int alphaFunc, float alphaRef, bool minMaxAllowed)
{
    // One times source plus zero times destination is the plain source colour, so blending can be
    // switched off. Colour and alpha must both have these factors.
    const bool blendOff = d.srcBlend == 1 && d.dstBlend == 0 && d.srcBlendAlpha == 1 && d.dstBlendAlpha == 0;
    if (mask != m_ColorMask)
    {
        // The mask holds red in bit 8, green in 4, blue in 2 and alpha in 1; a mask of 14 writes
        // colour but keeps the target's alpha.
        GLES_CALL_RECORDED(glColorMask, GLboolean((mask & 8) != 0), GLboolean((mask & 4) != 0), GLboolean((mask & 2) != 0),
                           GLboolean((mask & 1) != 0));
        m_ColorMask = mask;
    }
    if (!blendOff)
    {
        // The cache holds GL values, not engine indices. It is left alone while blending is off,
        // so returning to the same factors needs just glEnable.
        const int factors[4] = {int(Lookup(kBlendFactors, 11, d.srcBlend)), int(Lookup(kBlendFactors, 11, d.dstBlend)),
                                int(Lookup(kBlendFactors, 11, d.srcBlendAlpha)), int(Lookup(kBlendFactors, 11, d.dstBlendAlpha))};
        if (std::memcmp(factors, m_BlendFactors, sizeof(factors)) != 0)
        {
            GLES_CALL(glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]));
            std::memcpy(m_BlendFactors, factors, sizeof(factors));
        }
        const int eqColor = int(Lookup(kBlendEquations, 5, d.blendOp));
        const int eqAlpha = int(Lookup(kBlendEquations, 5, d.blendOpAlpha));
        const bool minMax = d.blendOp >= 3 || d.blendOpAlpha >= 3;
        // When minimum or maximum is not allowed, both the GL equation and the cached one stay as
        // they were, so the comparison remains correct for the next state.
        if ((eqColor != m_BlendEquations[0] || eqAlpha != m_BlendEquations[1]) && (!minMax || minMaxAllowed))
        {
            GLES_CALL(glBlendEquationSeparate(eqColor, eqAlpha));
            m_BlendEquations[0] = eqColor;
            m_BlendEquations[1] = eqAlpha;
        }
        if (m_BlendEnabled != 1)
        {
            GLES_CALL(glEnable(GL_BLEND));
            m_BlendEnabled = 1;
        }
    }
    else if (m_BlendEnabled != 0)
    {
        GLES_CALL(glDisable(GL_BLEND));
        m_BlendEnabled = 0;
    }
    // The driver tests alpha when it has the vendor entry point; otherwise the
    // program does, from the cached function and reference.
    if (GetGLESCapabilities().hasAlphaTestQCOM && (alphaFunc != m_AlphaFunc || alphaRef != m_AlphaRef))
    {
        typedef void (*AlphaFuncFn)(GLenum, GLclampf);
        // The entry point is kept as an untyped pointer and gets its signature here. If it is
        // null, no GL call is made for a nonzero function.
        const AlphaFuncFn alphaFuncQCOM = reinterpret_cast<AlphaFuncFn>(GetGLESEntryPoints().glAlphaFuncQCOM);
        if (alphaFunc != 0 && alphaFuncQCOM != nullptr)
        {
            GLES_CALL(alphaFuncQCOM(TranslateCompareFunction(alphaFunc), alphaRef));
            GLES_CALL(glEnable(kAlphaTestQCOM));
        }
        else if (alphaFunc == 0)
        {
            GLES_CALL(glDisable(kAlphaTestQCOM));
        }
    }
    m_AlphaFunc = alphaFunc;
    m_AlphaRef = alphaRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // The change test comes first so that a null state is recorded too, although nothing is sent
    // for it.
    if (!m_States.ChangeRasterState(state) || state == nullptr)
        return;
    const GfxRasterState& d = state->sourceState;
    if (d.cullMode != m_CullMode)
    {
        // Mode 0 draws both sides, 1 drops front faces and 2 drops back faces. Which side is the
        // front depends on the winding set by ApplyFrontFace.
        if (d.cullMode == 0)
        {
            GLES_CALL(glDisable(GL_CULL_FACE));
        }
        else if (d.cullMode == 1 || d.cullMode == 2)
        {
            GLES_CALL(glCullFace(d.cullMode == 1 ? GL_FRONT : GL_BACK));
            GLES_CALL(glEnable(GL_CULL_FACE));
        }
        m_CullMode = d.cullMode;
    }
    const float factor = d.slopeScaledDepthBias;
    const float units = float(d.depthBias);
    if (factor == m_PolygonOffset[0] && units == m_PolygonOffset[1])
        return;
    GLES_CALL(glPolygonOffset(factor, units));
    // The offset stays enabled if either part is nonzero: slope 0 with bias -1 sends (0, -1) and
    // enables it. Setting both to 0 disables it.
    if (factor == 0.0f && units == 0.0f)
        GLES_CALL(glDisable(GL_POLYGON_OFFSET_FILL));
    else
        GLES_CALL(glEnable(GL_POLYGON_OFFSET_FILL));
    m_PolygonOffset[0] = factor;
    m_PolygonOffset[1] = units;
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (!m_States.ChangeDepthState(state) || state == nullptr)
        return;
    const GfxDepthState& d = state->sourceState;
    if (d.depthFunc != m_DepthFunc)
    {
        if (d.depthFunc != 0)
        {
            // Going from one function to another leaves the test enabled, so only the function is
            // sent.
            if (m_DepthTest != 1)
                GLES_CALL(glEnable(GL_DEPTH_TEST));
            GLES_CALL(glDepthFunc(TranslateCompareFunction(d.depthFunc)));
            m_DepthTest = 1;
        }
        else
        {
            GLES_CALL(glDisable(GL_DEPTH_TEST));
            m_DepthTest = 0;
        }
        m_DepthFunc = d.depthFunc;
    }
    // The write mask is tracked apart from the test. While the test is disabled, GL stores no
    // depth from draws, whatever the mask says.
    if (d.depthWrite != m_DepthWrite)
    {
        GLES_CALL(glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE));
        m_DepthWrite = d.depthWrite;
    }
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value takes part in the change test, so the same state with a new reference is
    // sent again in full.
    if (!m_States.ChangeStencilState(state, stencilRef) || state == nullptr)
        return;
    const GfxStencilState& d = state->sourceState;
    if (d.stencilEnable)
        GLES_CALL(glEnable(GL_STENCIL_TEST));
    else
        GLES_CALL(glDisable(GL_STENCIL_TEST));
    if (GetGLESCapabilities().hasSeparateStencil)
    {
        GLES_CALL(glStencilFuncSeparate(GL_FRONT, TranslateCompareFunction(d.stencilFuncFront), stencilRef, d.readMask));
        GLES_CALL(glStencilOpSeparate(GL_FRONT, Lookup(kStencilOps, 8, d.stencilFailOpFront),
                                      Lookup(kStencilOps, 8, d.stencilZFailOpFront),
                                      Lookup(kStencilOps, 8, d.stencilPassOpFront)));
        GLES_CALL(glStencilFuncSeparate(GL_BACK, TranslateCompareFunction(d.stencilFuncBack), stencilRef, d.readMask));
        GLES_CALL(glStencilOpSeparate(GL_BACK, Lookup(kStencilOps, 8, d.stencilFailOpBack),
                                      Lookup(kStencilOps, 8, d.stencilZFailOpBack), Lookup(kStencilOps, 8, d.stencilPassOpBack)));
    }
    else
    {
        // Without separate stencil support the front face settings serve both faces, and the back
        // face settings are not used.
        GLES_CALL(glStencilFunc(TranslateCompareFunction(d.stencilFuncFront), stencilRef, d.readMask));
        GLES_CALL(glStencilOp(Lookup(kStencilOps, 8, d.stencilFailOpFront), Lookup(kStencilOps, 8, d.stencilZFailOpFront),
                              Lookup(kStencilOps, 8, d.stencilPassOpFront)));
    }
    GLES_CALL(glStencilMask(d.writeMask));
    m_StencilRef = stencilRef;
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Front faces wind clockwise; a negative scale or a user flip (not both) swaps it.
    const bool flipped = m_UserBackface != m_NegativeScale;
    const int face = flipped ? GL_CCW : GL_CW;
    if (face != m_FrontFace)
    {
        GLES_CALL(glFrontFace(GLenum(face)));
        m_FrontFace = face;
    }
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackface)
        return;
    m_UserBackface = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetNormalizationBackface(int mode, bool backface)
{
    // Stored before the early return, because the mode can change while the facing stays the same.
    m_NormalizationMode = mode;
    if (backface == m_NegativeScale)
        return;
    m_NegativeScale = backface;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_TransformDirty |= 1;
}

// The combined matrix uses the projection known at this moment, and SetProjectionMatrix does not
// rebuild it. Set the projection first, then the view, to get a current product.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_TransformDirty |= 1 | 2;
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = matrix;
    Matrix4x4f viewProj = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    viewProj *= matrix;
    m_BuiltinParamValues.GetMatrix(kShaderMatViewProj) = viewProj;
    // A new view discards the world matrix, so SetWorldMatrix has to come after this call.
    m_World.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_BuiltinParamValues.GetMatrix(kShaderMatProj) = matrix;
    // Bit 4 does not affect the world-view product, and GetWorldViewMatrix leaves it set.
    m_TransformDirty |= 4;
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& out) const
{
    // Rebuilds view times world only when one of them changed, and keeps the product for later
    // calls. Dirty bits of 7 become 4 here. The method is const but writes this cached product, so
    // calls from several threads need outside locking.
    if (m_TransformDirty & 3)
    {
        m_WorldView = m_BuiltinParamValues.GetMatrix(kShaderMatView);
        m_WorldView *= m_World;
        m_TransformDirty &= ~3u;
    }
    out = m_WorldView;
}

void GfxDeviceGLES::SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial)
{
    m_Lighting = on;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterial = colorMaterial;
}

void GfxDeviceGLES::SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                             const float emissive[4], float shininess)
{
    // Stored here; published to the programs at draw time while lighting is on.
    const float* colors[4] = {ambient, diffuse, specular, emissive};
    for (int i = 0; i < 4; ++i)
    {
        std::memcpy(m_MaterialColors[i], colors[i], 4 * sizeof(float));
        // Index 1 is the diffuse colour, the only one that keeps its own alpha.
        if (i != 1)
            m_MaterialColors[i][3] = 1.0f;
    }
    // Maps 0 to 1 onto the exponent range 0 to 128: 0.5 becomes 64, 2 is limited to 128 and -1
    // gives 0.
    m_Shininess = std::max(0.0f, 128.0f * std::min(shininess, 1.0f));
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    std::memcpy(m_ConstantColor, color, sizeof(m_ConstantColor));
    // The lookup by name runs once for the process. Its result is used without a check, so the
    // name has to be in the builtin table.
    static const int kColor = GetBuiltinVectorIndexGLES("_glesFFColor");
    m_BuiltinParamValues.GetVector(kColor) = Vector4f(color[0], color[1], color[2], color[3]);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::DisableScissor()
{
    // The marker -1 also differs from 0, so the first call after a reset does reach GL.
    if (m_ScissorEnabled != 0)
    {
        GLES_CALL(glDisable(GL_SCISSOR_TEST));
        m_ScissorEnabled = 0;
    }
}

// Code that calls glActiveTexture itself must keep m_ActiveTextureUnit in step, or a needed switch
// is skipped here and the next bind lands on another unit.
void GfxDeviceGLES::ActivateTextureUnit(int unit)
{
    if (m_ActiveTextureUnit == unit)
        return;
    GLES_CALL(glActiveTexture(GLenum(GL_TEXTURE0 + unit)));
    m_ActiveTextureUnit = unit;
}

void GfxDeviceGLES::UpdateTexGenBits(int unit)
{
    // Each unit owns one bit in both masks; unit 2 sets or clears the value 4 and leaves the
    // others unchanged.
    const uint32_t bit = 1u << unit;
    const TextureUnitState& state = m_TextureUnits[unit];
    m_TexGenPositionMask = state.needsPosition ? m_TexGenPositionMask | bit : m_TexGenPositionMask & ~bit;
    m_TexGenNormalMask = state.needsNormal ? m_TexGenNormalMask | bit : m_TexGenNormalMask & ~bit;
}

bool GfxDeviceGLES::IsPositionRequiredForTexGenUnit(int unit) const
{
    // A unit beyond m_UnitsInUse may still hold flags from earlier combiners, so the count is
    // checked as well. With a program set, the answer is false.
    return unit >= 0 && unit < m_UnitsInUse && m_Program == nullptr && m_TextureUnits[unit].needsPosition;
}

bool GfxDeviceGLES::IsNormalRequiredForTexGenUnit(int unit) const
{
    return unit >= 0 && unit < m_UnitsInUse && m_Program == nullptr && m_TextureUnits[unit].needsNormal;
}

void GfxDeviceGLES::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    if (unit < 0 || unit >= kTextureUnitCount)
        return;
    TextureUnitState& state = m_TextureUnits[unit];
    state.SetTexGen(texGen);
    state.identity = identity;
    // The elements 3, 7, 11 and 15 form the bottom row of the column-major matrix. Anything but 0,
    // 0, 0, 1 there makes the last coordinate vary, so the lookup must divide by it. With identity
    // set the matrix is not read at all.
    state.projected =
        dimension == 2 && !identity && (matrix[3] != 0.0f || matrix[7] != 0.0f || matrix[11] != 0.0f || matrix[15] != 1.0f);
    if (identity)
        state.matrix.SetIdentity();
    else
        state.matrix.SetFromArray(matrix);
    // Has to follow SetTexGen, since it copies the unit's flags into the masks.
    UpdateTexGenBits(unit);
}

// Answers null when the stages do not fit: with 8 vertex inputs, 4 stages pass (4 + 3 = 7) and 5
// do not (5 + 3 = 8).
TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int count, const TextureCombinerStage* stages,
                                                        const Tintscript::PropertySheet* sheet)
{
    // Position, normal and colour take three of the vertex inputs; each stage one more.
    if (count + 3 >= GetGLESCapabilities().maxVertexAttribs)
        return nullptr;
    return GfxThreadableDevice::CreateTextureCombiners(count, stages, sheet);
}

void GfxDeviceGLES::SetTextureCombinersThreadable(TextureCombiners* combiners, const TexEnvBinding* bindings,
                                                  const Vector4f* colors)
{
    if (combiners == nullptr)
        return;
    // Stages beyond the device's units are left out: 8 stages on 4 units use the first 4. The
    // bindings and colours must hold at least this many entries.
    const int count = std::clamp(std::min(combiners->count, GetGLESCapabilities().maxTextureUnits), 0, int(kTextureUnitCount));
    m_UnitsInUse = count;
    for (int i = 0; i < count; ++i)
    {
        SetTextureForUnit(*this, i, i, bindings[i]);
        TextureUnitState& unit = m_TextureUnits[i];
        std::memcpy(unit.envColor, colors[i].GetPtr(), sizeof(unit.envColor));
        unit.colorCombiner = int(combiners->stages[i].colorCombiner);
        unit.alphaCombiner = int(combiners->stages[i].alphaCombiner);
    }
    // For 3 units this is 7, which clears the texgen bits of the unused ones. Shifting a 32-bit
    // value by 32 is undefined, hence the separate case.
    const uint32_t used = count >= 32 ? ~0u : (1u << count) - 1u;
    m_TexGenPositionMask &= used;
    m_TexGenNormalMask &= used;
    // Fixed-function drawing follows.
    m_Program = nullptr;
    m_ProgramParams = nullptr;
    m_ProgramValues = nullptr;
    ActivateTextureUnit(0);
}

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Unregistering needs the live object, so it comes before the delete.
    UnregisterVertexBuffer(*vbo);
    delete vbo;
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    const GLuint name = GetGLTextureName(texture);
    if (name == 0)
        return;
    ForgetRecordedTextureMemory(texture);
    GLES_CALL(glDeleteTextures(1, &name));
    // The emulator hands a deleted name out again while a draw may still use it.
    if (GetGLESCapabilities().isMaliEmulator)
    {
        // The new name is neither used nor deleted; it just occupies the name that was freed.
        GLuint unused = 0;
        GLES_CALL(glGenTextures(1, &unused));
    }
    // GL can give the deleted name to a new texture. A unit still recording it would take that
    // texture for already bound and skip the bind.
    for (TextureUnitState& unit : m_TextureUnits)
        if (unit.bound == int(name))
            unit.Reset();
    EraseNativeTexture(texture);
}

int64_t GfxDeviceGLES::GetTextureMemoryBytes() const { return GetTotalTextureMemory(); }

bool GfxDeviceGLES::IsShaderActive(ShaderType) const { return m_Program != nullptr; }

// Only the vertex entry is read. The type check must come before the cast to GlslGpuProgramGLES,
// and any mismatch falls back to fixed-function drawing with no parameters or values left over.
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         GpuProgramParameters* const parameters[kShaderTypeCount],
                                         const uint8_t* const values[kShaderTypeCount])
{
    GpuProgram* program = programs[kShaderVertex];
    GpuProgramParameters* params = parameters[kShaderVertex];
    if (program == nullptr || program->GetProgramType() != 6 || params == nullptr)
    {
        m_Program = nullptr;
        m_ProgramParams = nullptr;
        m_ProgramValues = nullptr;
        m_ProgramValueCopy.clear();
        return;
    }
    m_Program = static_cast<GlslGpuProgramGLES*>(program);
    m_ProgramParams = params;
    const uint8_t* source = values[kShaderVertex];
    if (source == nullptr)
    {
        m_ProgramValueCopy.clear();
        m_ProgramValues = nullptr;
        return;
    }
    // The values are copied, so the caller's buffer may be reused or freed before the draw. The
    // source must hold at least GetValuesSize bytes.
    m_ProgramValueCopy.assign(source, source + params->GetValuesSize());
    m_ProgramValues = m_ProgramValueCopy.data();
}

int GfxDeviceGLES::CreateShaderParameters(ProgramKindEntry& entry, int fogMode)
{
    if (entry.program == nullptr || entry.program->GetProgramType() != 6 || entry.channels == nullptr)
        return 0;
    // Fog modes 1 to 3 have their own parameter lists and other modes share entry 0. The program
    // still receives the mode unchanged.
    GpuProgramParameters* params = entry.parameters[fogMode > 0 && fogMode < 4 ? fogMode : 0];
    if (params == nullptr)
        return 0;
    return static_cast<GlslGpuProgramGLES*>(entry.program)->CreateFogVariant(fogMode, *params, *entry.channels);
}

void GfxDeviceGLES::DestroyShaderParameters(GpuProgramParameters* parameters)
{
    if (parameters == nullptr)
        return;
    // Draws must not reach parameters that are gone.
    if (m_ProgramParams == parameters)
    {
        m_Program = nullptr;
        m_ProgramParams = nullptr;
        m_ProgramValues = nullptr;
        m_ProgramValueCopy.clear();
    }
    // This call takes over the parameters and frees them, so callers must not use the pointer
    // afterwards.
    delete parameters;
}

void GfxDeviceGLES::DisableLights(int startLight)
{
    const int lights = GetGLESCapabilities().maxFixedFunctionLights;
    // With 8 lights and a start of 2, lights 2 to 7 are reset and the count becomes 2. A negative
    // start resets all of them.
    const int first = std::clamp(startLight, 0, lights);
    for (int i = first; i < lights; ++i)
    {
        // The w of 0 makes it a directional light along z, and its black colour adds nothing.
        m_BuiltinParamValues.GetVector(kShaderVecLight0Position + i) = Vector4f(0, 0, 1, 0);
        m_BuiltinParamValues.GetVector(kShaderVecLight0Diffuse + i) = Vector4f(0, 0, 0, 0);
    }
    m_LightCount = first;
}

void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= GetGLESCapabilities().maxFixedFunctionLights)
        return;
    SetLightBuiltinValues(*this, light, data);
    m_LightTypes[light] = data.type;
    // The count covers the highest light set, so setting only light 3 gives 4. It does not shrink
    // here; DisableLights does that.
    if (light + 1 > m_LightCount)
        m_LightCount = light + 1;
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    static const int kAmbient = GetBuiltinVectorIndexGLES("glstate_lightmodel_ambient");
    std::memcpy(m_Ambient, ambient, sizeof(m_Ambient));
    // Draws read the ambient colour from m_Ambient or from this builtin vector, so both copies
    // must change together.
    m_BuiltinParamValues.GetVector(kAmbient) = Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]);
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog) { m_Fog = fog; }

void GfxDeviceGLES::DisableFog()
{
    // Colour, start and end keep their values; only mode and density are reset.
    if (m_Fog.mode != kFogDisabled)
    {
        m_Fog.mode = kFogDisabled;
        m_Fog.density = 0.0f;
    }
}

bool GfxDeviceGLES::HandleInvalidState()
{
    // A negative answer means the context cannot be used, and the caller gets false. A positive
    // one reloads the resources first; zero, or no callback, only drops the cached state.
    const int reload = m_QueryContextReload ? m_QueryContextReload() : 0;
    if (reload < 0)
        return false;
    if (reload > 0)
        ReloadResources();
    InvalidateState();
    return true;
}

// A GL context can be current on one thread at a time, so the old thread has to call
// ReleaseThreadOwnership before another one calls this. Without a callback nothing happens.
void GfxDeviceGLES::AcquireThreadOwnership()
{
    if (m_MakeContextCurrent)
        m_MakeContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (m_ReleaseContext)
        m_ReleaseContext();
}

// Blocks until GL has completed all commands issued so far, which makes it costly within a frame.
void GfxDeviceGLES::FinishRendering() { GLES_CALL(glFinish()); }
