// GLSL program compilation, attribute binding, fog variants and per-draw upload.
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GraphicsDevices/gles/GLSLUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GLSLProgramText.h"
#include "Runtime/GraphicsDevices/gles/ProgramBinaryCacheGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"
#include "Runtime/ShaderProperties/CurrentShaderName.h"

namespace
{
// One shader text is split into a vertex and a fragment stage and linked here, and the linked
// program is later bound with its uniforms for a draw. Construction builds variant 0 and records
// its channels and parameters; fog variants are patched from the texts kept by that build and copy
// its attribute locations, so the base must have linked first. At draw time the requested variant,
// or the base, is bound and its values go through that variant's own uniform cache. Program binds
// go through BindGLProgram, which skips a glUseProgram when the id below already matches, so that
// id must follow GL's real state.
unsigned s_CurrentProgram = 0;

struct AttributeRow
{
    const char* name;
    int location;
    const char* channel;
};

// The row's position matters as well as its location: the channel input is the row index plus one.
// The row with location -1 is never bound but takes up input 4, so _glesMultiTexCoord0 has
// location 3 and input 5. Inserting or removing a row shifts the inputs after it.
const AttributeRow kAttributes[] = {
    {"_glesVertex", 0, "Vertex"},
    {"_glesColor", 1, "Color"},
    {"_glesNormal", 2, "Normal"},
    {"_gles_unused__", -1, ""},
    {"_glesMultiTexCoord0", 3, "TexCoord"},
    {"_glesMultiTexCoord1", 4, "TexCoord1"},
    {"_glesMultiTexCoord2", 5, "TexCoord2"},
    {"_glesMultiTexCoord3", 6, "TexCoord3"},
    {"_glesMultiTexCoord4", 7, "TexCoord4"},
    {"_glesMultiTexCoord5", 8, "TexCoord5"},
    {"_glesMultiTexCoord6", 9, "TexCoord6"},
    {"_glesMultiTexCoord7", 10, "TexCoord7"},
};

// Binds only the attributes whose names occur in the vertex text and records their channels. The
// locations take effect at the next link, so this must run before glLinkProgram.
bool BindAttributesFromSource(const std::string& vertexText, ShaderChannelBinding& channels, unsigned program)
{
    const int maxAttribs = GetGLESCapabilities().maxVertexAttribs;
    for (int i = 0; i < int(sizeof(kAttributes) / sizeof(kAttributes[0])); ++i)
    {
        const AttributeRow& row = kAttributes[i];
        if (row.location < 0 || vertexText.find(row.name) == std::string::npos)
            continue;
        // Locations count from zero: with 8 attributes available, location 7 still fits and
        // location 8 is refused. Rows bound before the refusal stay bound.
        if (row.location >= maxAttribs)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        GLES_CALL(glBindAttribLocation(program, GLuint(row.location), row.name));
        const int channel = GetVertexChannelByName(row.channel);
        if (channel >= 0)
            channels.Bind(channel, i + 1);
    }
    const size_t tangent = vertexText.find("TANGENT");
    // A single mention of TANGENT is not enough; the text must contain it at least twice.
    if (tangent != std::string::npos && vertexText.find("TANGENT", tangent + 1) != std::string::npos)
    {
        // Tangents have no location of their own and take the first of inputs 7 to 10 that no
        // texture coordinate holds. With TexCoord2 on input 7, the tangent goes to input 8 and
        // location 6. If all four are taken, no tangent is bound.
        for (int input = 7; input <= 10; ++input)
        {
            if (channels.GetTargetMap() & (1u << input))
                continue;
            channels.Bind(kShaderChannelTangent, input);
            GLES_CALL(glBindAttribLocation(program, GLuint(input - 2), "_glesTANGENT"));
            break;
        }
    }
    return true;
}

// The source must already be linked, since only a linked program has active attributes to list.
// Giving the target the same locations lets one channel binding feed both programs.
void CopyAttributeBindings(unsigned target, unsigned source)
{
    GLint count = 0;
    GLES_CALL(glGetProgramiv(source, GL_ACTIVE_ATTRIBUTES, &count));
    for (GLint i = 0; i < count; ++i)
    {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        GLES_CALL(glGetActiveAttrib(source, GLuint(i), sizeof(name), &length, &size, &type, name));
        const GLint location = GLES_CALL(glGetAttribLocation(source, name));
        // Built-in inputs such as gl_VertexID can be listed as active but have no location, and GL
        // rejects binding a name that starts with gl_.
        if (location != -1)
            GLES_CALL(glBindAttribLocation(target, GLuint(location), name));
    }
}

// The caller receives ownership of the new object. An object comes back even when compilation
// fails; the constructor reports that through m_NotSupported.
GpuProgram* BuildGlslProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    return new GlslGpuProgramGLES(source, output);
}

// Uniforms into the parameters, and the sizes of the program's uniform blocks to the device.
void BindProgramUniforms(unsigned program, GpuProgramParameters& params)
{
    if (program == 0)
        return;
    // The program stays bound after this function returns.
    BindGLProgram(program);
    DiscoverUniforms(program, params, true);
    for (const GpuProgramParameters::ConstantBuffer& block : params.GetConstantBuffers())
        GetRealGfxDevice().SetConstantBufferInfo(block.id, block.size);
}
}

void PrintShaderLog(unsigned handle, int kind, const std::string* text)
{
    char log[4096] = {};
    GLsizei length = 0;
    if (kind == 2)
        GLES_CALL(glGetProgramInfoLog(handle, sizeof(log), &length, log));
    else if (kind == 0 || kind == 1)
        GLES_CALL(glGetShaderInfoLog(handle, sizeof(log), &length, log));
    else
        return;
    // With an empty log nothing is printed, not even the shader text. A log longer than the buffer
    // is cut to 4095 characters.
    if (length <= 0)
        return;
    if (text)
    {
        ErrorString(std::string("-------- ") + GetCurrentShaderName() + "\n");
        ErrorString(std::string("-------- failed compiling ") + (kind == 0 ? "vertex program" : "fragment shader") + ":\n");
        PrintConsoleLines(text->c_str());
    }
    ErrorString(std::string("-------- GLSL error: ") + log + "\n\n");
}

void BindAttributeLocationsGLES(unsigned program)
{
    const int maxAttribs = GetGLESCapabilities().maxVertexAttribs;
    // Works without a shader text and records no channels. Locations beyond the device's limit are
    // skipped silently, where BindAttributesFromSource reports an error.
    for (const AttributeRow& row : kAttributes)
        if (row.location >= 0 && row.location < maxAttribs)
            GLES_CALL(glBindAttribLocation(program, GLuint(row.location), row.name));
}

void RegisterGlslGpuProgramGLES() { SetGpuProgramBuilder(kGpuProgramGLES, &BuildGlslProgram); }

// Both program kinds share the same builder, so a change to BuildGlslProgram affects both.
void RegisterGlslGpuProgramGLES3() { SetGpuProgramBuilder(kGpuProgramGLES3, &BuildGlslProgram); }

bool CompileShader(unsigned shader, int kind, const std::string& text)
{
    const char* source = text.c_str();
    // A null length array makes GL read up to the terminating zero. GL copies the text, so the
    // string need not outlive the call.
    GLES_CALL(glShaderSource(shader, 1, &source, nullptr));
    GLES_CALL_RECORDED(glCompileShader, GLuint(shader));
    GLint status = 0;
    GLES_CALL(glGetShaderiv(shader, GL_COMPILE_STATUS, &status));
    if (!status)
        PrintShaderLog(shader, kind, &text);
    return status != 0;
}

void BindGLProgram(unsigned program)
{
    if (program == s_CurrentProgram)
        return;
    GLES_CALL(glUseProgram(program));
    s_CurrentProgram = program;
}

unsigned GetCurrentGLProgram() { return s_CurrentProgram; }
// Makes no GL call; it only forgets the id, so the next bind of a nonzero program reaches GL even
// if it is the one bound before.
void ResetCurrentGLProgram() { s_CurrentProgram = 0; }

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output)
{
    output.created = true;
    output.parameterLayout = 1; // fog variants are linked programs of their own
    m_ProgramType = 6;
    for (int i = 0; i < kFogModeCount; ++i)
    {
        m_Programs[i] = 0;
        m_VertexShaders[i] = 0;
        m_FragmentShaders[i] = 0;
        m_FogColorLocations[i] = -1;
        m_FogParamsLocations[i] = -1;
        m_FogFailed[i] = false;
    }
    // An empty text leaves every program at 0, so ApplyForDraw returns -1 and CreateFogVariant
    // returns 0.
    if (source.empty())
        return;
    // Unsupported is assumed until the base has linked and its textures fit, so the early return
    // below needs no further marking.
    m_NotSupported = true;
    if (!CompileBaseProgram(source, output.CreateChannelBinding()))
    {
        PrintConsole("Warning: Creation of shader '%s' failed.\n", GetCurrentShaderName());
        return;
    }
    GpuProgramParameters& params = output.CreateParameters();
    BindProgramUniforms(m_Programs[0], params);
    // The base variant has no fog uniforms, hence -1 for both locations.
    m_UniformCaches[0].Allocate(params, -1, -1);
    // The limit is inclusive: 8 texture parameters on 8 units pass, 9 do not. A program over the
    // limit is only marked; it stays linked until destruction.
    if (GetGLESCapabilities().maxTextureUnits >= int(params.GetTextureParams().size()))
        m_NotSupported = false;
    else
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     GetCurrentShaderName());
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (int i = 0; i < kFogModeCount; ++i)
    {
        DeleteVariant(i);
        m_UniformCaches[i].Free();
    }
}

// Also cleans up half-built variants: handles still at 0 are skipped, and all three are zeroed
// afterwards, so a second call does nothing.
void GlslGpuProgramGLES::DeleteVariant(int index)
{
    if (m_VertexShaders[index])
        GLES_CALL(glDeleteShader(m_VertexShaders[index]));
    if (m_FragmentShaders[index])
        GLES_CALL(glDeleteShader(m_FragmentShaders[index]));
    if (m_Programs[index])
    {
        // GL may give a deleted id to a later program. If the old id were still remembered,
        // BindGLProgram would take the new program for bound and skip glUseProgram.
        if (s_CurrentProgram == m_Programs[index])
            s_CurrentProgram = 0;
        GLES_CALL(glDeleteProgram(m_Programs[index]));
    }
    m_VertexShaders[index] = m_FragmentShaders[index] = m_Programs[index] = 0;
}

bool GlslGpuProgramGLES::CompileBaseProgram(const std::string& text, ShaderChannelBinding& channels)
{
    m_Programs[0] = GLES_CALL(glCreateProgram());
    std::string shared = text;
    const std::string vertexPart = ExtractIfdefSection("VERTEX", text, shared);
    const std::string fragmentPart = ExtractIfdefSection("FRAGMENT", shared, shared);
    // What remains after both sections are taken out goes in front of each stage's own part, so
    // common declarations reach both shaders.
    const std::string vertexText = shared + vertexPart;
    const std::string fragmentText = shared + fragmentPart;
    if (!CreateProgramVariant(0, vertexText, fragmentText, channels))
    {
        PrintShaderLog(m_Programs[0], 2, nullptr);
        DeleteVariant(0);
        return false;
    }
    // The texts are kept only after a successful link. An empty m_SourceText is how
    // CreateFogVariant recognises a failed base.
    m_VertexText = vertexText;
    m_SourceText = fragmentText;
    return true;
}

// The caller creates m_Programs[index] beforehand and calls DeleteVariant on failure. Shaders are
// therefore stored in the members as soon as they exist, so an early return leaves nothing
// unowned.
bool GlslGpuProgramGLES::CreateProgramVariant(int index, const std::string& vertexText, const std::string& fragmentText,
                                              ShaderChannelBinding& channels)
{
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    if (caps.maxVertexTextureUnits == 0 &&
        (vertexText.find("texture2D") != std::string::npos || vertexText.find("tex2D") != std::string::npos))
    {
        ErrorString(std::string("GLES20: ") + GetCurrentShaderName() + ":\n");
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }
    const std::string cacheName =
        caps.hasProgramBinaryCache ? GetProgramBinaryFileName(index, vertexText, fragmentText) : std::string();
    if (!cacheName.empty())
    {
        // A cache hit returns before the compile path, so the base's channels must be filled here
        // too. The comma expression turns the void copy into true for fog variants.
        const bool bound = index == 0 ? BindAttributesFromSource(vertexText, channels, m_Programs[0])
                                      : (CopyAttributeBindings(m_Programs[index], m_Programs[0]), true);
        if (bound && LoadProgramBinary(m_Programs[index], cacheName))
            return true;
    }
    // Reached without a cache name or when the cached binary was not used. After a cache hit both
    // shader handles stay 0.
    m_VertexShaders[index] = GLES_CALL(glCreateShader(GL_VERTEX_SHADER));
    if (index == 0)
        BindAttributesFromSource(vertexText, channels, m_Programs[0]);
    else
        CopyAttributeBindings(m_Programs[index], m_Programs[0]);
    if (!CompileShader(m_VertexShaders[index], 0, vertexText))
        return false;
    m_FragmentShaders[index] = GLES_CALL(glCreateShader(GL_FRAGMENT_SHADER));
    if (!CompileShader(m_FragmentShaders[index], 1, InsertDefaultPrecision(fragmentText, caps.defaultHighpFragment)))
        return false;
    GLES_CALL(glAttachShader(m_Programs[index], m_VertexShaders[index]));
    GLES_CALL(glAttachShader(m_Programs[index], m_FragmentShaders[index]));
    GLES_CALL(glLinkProgram(m_Programs[index]));
    GLint linked = 0;
    GLES_CALL(glGetProgramiv(m_Programs[index], GL_LINK_STATUS, &linked));
    if (!linked)
    {
        PrintShaderLog(m_Programs[index], 2, nullptr);
        return false;
    }
    if (!cacheName.empty())
        StoreProgramBinary(m_Programs[index], cacheName);
    return true;
}

int GlslGpuProgramGLES::CreateFogVariant(int fogMode, GpuProgramParameters& params, ShaderChannelBinding& channels)
{
    if (fogMode <= 0 || fogMode >= kFogModeCount)
        return 0;
    // A failure is remembered for each mode, so a shader that cannot be patched or linked costs
    // one attempt, not one per request.
    if (m_FogFailed[fogMode] || m_SourceText.empty())
        return 0;
    if (m_Programs[fogMode])
        return fogMode;
    // Patching edits its arguments, so it works on copies; the stored texts stay free of fog code
    // for the other modes.
    std::string vertexText = m_VertexText;
    std::string fragmentText = m_SourceText;
    if (!PatchShaderForFog(vertexText, fragmentText, fogMode, CanAddFogVaryings(vertexText)))
    {
        PrintConsole("failed to patch fog code into shader");
        m_FogFailed[fogMode] = true;
        return 0;
    }
    m_Programs[fogMode] = GLES_CALL(glCreateProgram());
    if (!CreateProgramVariant(fogMode, vertexText, fragmentText, channels))
    {
        DeleteVariant(fogMode);
        m_FogFailed[fogMode] = true;
        return 0;
    }
    // The variant's uniforms are added to the parameters shared with the base. This has to come
    // before MakeReady and the cache allocation, which work from the completed set.
    BindProgramUniforms(m_Programs[fogMode], params);
    m_FogParamsLocations[fogMode] = GLES_CALL(glGetUniformLocation(m_Programs[fogMode], "_norva_FogParams"));
    m_FogColorLocations[fogMode] = GLES_CALL(glGetUniformLocation(m_Programs[fogMode], "_norva_FogColor"));
    params.MakeReady();
    m_UniformCaches[fogMode].Allocate(params, m_FogColorLocations[fogMode], m_FogParamsLocations[fogMode]);
    return fogMode;
}

int GlslGpuProgramGLES::ApplyForDraw(GpuProgramParameters& params, const GfxFogParams& fog,
                                     const BuiltinShaderParamValues& builtins, const uint8_t* values)
{
    if (m_Programs[0] == 0)
        return -1;
    // A fog variant that is missing (never asked for, or failed) falls back to
    // the base variant; an unknown mode (-1 after InvalidateState) too.
    int mode = fog.mode;
    if (mode < 0 || mode >= kFogModeCount || m_Programs[mode] == 0)
        mode = 0;
    BindGLProgram(m_Programs[mode]);
    // GL keeps uniform values per program object, so each variant needs its own cache; a shared
    // one would skip uploads the other program never received.
    UniformValueCache& cache = m_UniformCaches[mode];
    const uint8_t* textures = ApplyParameterValues(cache, params, builtins, values);
    if (textures != nullptr)
    {
        // The 80-byte texture records follow the values, one per texture parameter.
        for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
        {
            TexEnvBinding binding;
            // The records sit in a byte stream without guaranteed alignment, so each is copied out
            // rather than read through a cast pointer.
            std::memcpy(&binding, textures, sizeof(binding));
            textures += sizeof(binding);
            SetTextureForUnit(GetRealGfxDevice(), t.index, t.index, binding);
        }
    }
    if (mode > 0)
    {
        if (m_FogColorLocations[mode] != -1)
            SetUniformCached(cache, 4, false, m_FogColorLocations[mode], fog.color.GetPtr());
        // The first two components scale with density: 0.5 gives about 0.6006 and 0.7213. The last
        // two stay 0 unless the mode is linear.
        float fogParams[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
        // With start 10 and end 110 the terms are -0.01 and 1.1, so distance * -0.01 + 1.1 gives 1
        // at the start and 0 at the end. A range of 1e-4 or less keeps both at 0, which avoids
        // dividing by zero.
        if (mode == kFogLinear && std::fabs(fog.end - fog.start) > 1e-4f)
        {
            fogParams[2] = -1.0f / (fog.end - fog.start);
            fogParams[3] = fog.end / (fog.end - fog.start);
        }
        // A location of -1 means the linked program has no such active uniform, so the upload is
        // skipped.
        if (m_FogParamsLocations[mode] != -1)
            SetUniformCached(cache, 4, false, m_FogParamsLocations[mode], fogParams);
    }
    return mode;
}
