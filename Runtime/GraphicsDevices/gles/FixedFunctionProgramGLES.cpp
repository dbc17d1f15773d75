// Linking fixed-function programs and caching them with their shaders.
#include "Runtime/GraphicsDevices/gles/FixedFunctionProgramGLES.h"

#include <cstdio>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

// Turns a fixed-function key into a linked GL program and keeps it for later draws. GetProgram
// looks in the program map first; on a miss it takes each shader from a map with a coarser order,
// so keys that differ only in fields one stage ignores share that stage's shader. The constructor
// links the pair, collects the uniforms and points the samplers at their units, and Apply then
// binds the program and sends the builtin values. The three comparators define which keys count as
// equal, so a field that changes a generated text has to take part in that text's order.
FixedFunctionProgramGLES::FixedFunctionProgramGLES(unsigned vertexShader, unsigned fragmentShader)
    : m_Program(0)
    , m_VertexShader(vertexShader)
    , m_FragmentShader(fragmentShader)
    , m_Parameters(new GpuProgramParameters())
{
    const GLuint program = GLES_CALL(glCreateProgram());
    // Attribute locations take effect at link time, so they are bound before glLinkProgram.
    BindAttributeLocationsGLES(program);
    GLES_CALL(glAttachShader(program, vertexShader));
    GLES_CALL(glAttachShader(program, fragmentShader));
    GLES_CALL(glLinkProgram(program));
    GLint linked = 0;
    GLES_CALL(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    if (!linked)
    {
        PrintShaderLog(program, 2, nullptr);
        GLES_CALL(glDeleteProgram(program));
        // The value cache is allocated on this path too, so a failed program is still a complete
        // object; Apply then binds program 0 and sends no values.
        m_Cache.Allocate(*m_Parameters, -1, -1);
        return;
    }
    m_Program = program;
    // glUniform1i writes to the program in use, so the bind has to come before the sampler loop.
    BindGLProgram(m_Program);
    DiscoverUniforms(m_Program, *m_Parameters, false);
    // Stage i always samples texture unit i.
    for (int i = 0; i < 8; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "u_sampler%d", i);
        const GLint location = GLES_CALL(glGetUniformLocation(m_Program, name));
        // The location is -1 when the program has no active sampler of that name, as for stages
        // past the key's stage count.
        if (location != -1)
            GLES_CALL_RECORDED(glUniform1i, location, i);
    }
    for (const GpuProgramParameters::ConstantBuffer& block : m_Parameters->GetConstantBuffers())
        GetRealGfxDevice().SetConstantBufferInfo(block.id, block.size);
    m_Parameters->MakeReady();
    m_Cache.Allocate(*m_Parameters, -1, -1);
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program != 0)
    {
        // GL may hand a deleted name out again, so the record of the current program must not keep
        // it.
        if (GetCurrentGLProgram() == m_Program)
            ResetCurrentGLProgram();
        GLES_CALL(glDeleteProgram(m_Program));
    }
    m_Cache.Free();
}

const BuiltinInstanceParams& FixedFunctionProgramGLES::GetInstanceParams() const { return m_Parameters->GetInstanceParams(); }

void FixedFunctionProgramGLES::Apply(const BuiltinShaderParamValues& values, UniformBufferSetGLES* uniformBuffers)
{
    BindGLProgram(m_Program);
    if (uniformBuffers != nullptr && GetGLESCapabilities().hasUniformBuffers)
        uniformBuffers->ResetSlots();
    if (m_Program != 0)
        ApplyBuiltinParameterValues(m_Cache, *m_Parameters, values);
}

namespace
{
// Compares field by field; the first difference decides.
template<typename T>
int Compare(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

int CompareStages(const FixedFunctionState& a, const FixedFunctionState& b)
{
    // The callers have already found the stage counts equal, so a's count bounds both keys.
    // Entries past it are ignored: with stageCount 1, a difference in colorCombiners[1] leaves the
    // keys equal.
    for (int i = 0; i < a.stageCount && i < FixedFunctionState::kMaxStages; ++i)
    {
        if (int c = Compare(a.texGenModes[i], b.texGenModes[i]))
            return c;
        if (int c = Compare(a.colorCombiners[i], b.colorCombiners[i]))
            return c;
        if (int c = Compare(a.alphaCombiners[i], b.alphaCombiners[i]))
            return c;
    }
    return 0;
}

int CompareVertexFields(const FixedFunctionState& a, const FixedFunctionState& b, bool withAlphaTest)
{
    if (int c = Compare(a.lightTypes, b.lightTypes))
        return c;
    if (int c = Compare(a.texMatrixModes, b.texMatrixModes))
        return c;
    if (int c = Compare(a.cubeStageMask, b.cubeStageMask))
        return c;
    if (int c = Compare(a.stageCount, b.stageCount))
        return c;
    if (int c = Compare(a.lightCount, b.lightCount))
        return c;
    // Read as signed, 0xFF sorts as -1, ahead of 0. The sign changes only the order, not which
    // keys are equal.
    if (int c = Compare(int8_t(a.fogMode), int8_t(b.fogMode)))
        return c;
    // Two keys that differ only in alphaTestFunc get two programs but share one vertex shader.
    if (withAlphaTest)
        if (int c = Compare(int8_t(a.alphaTestFunc), int8_t(b.alphaTestFunc)))
            return c;
    if (int c = Compare(a.flags, b.flags))
        return c;
    return CompareStages(a, b);
}
}

bool FixedFunctionStateLessProgram::operator()(const FixedFunctionState& a, const FixedFunctionState& b) const
{
    return CompareVertexFields(a, b, true) < 0;
}

bool FixedFunctionStateLessVS::operator()(const FixedFunctionState& a, const FixedFunctionState& b) const
{
    return CompareVertexFields(a, b, false) < 0;
}

// Flags, lights and texture matrix modes are left out: keys with the same stages, fog and alpha
// test but one light against two share a fragment shader.
bool FixedFunctionStateLessFS::operator()(const FixedFunctionState& a, const FixedFunctionState& b) const
{
    if (int c = Compare(a.cubeStageMask, b.cubeStageMask))
        return c < 0;
    if (int c = Compare(a.stageCount, b.stageCount))
        return c < 0;
    if (int c = Compare(int8_t(a.fogMode), int8_t(b.fogMode)))
        return c < 0;
    if (int c = Compare(int8_t(a.alphaTestFunc), int8_t(b.alphaTestFunc)))
        return c < 0;
    return CompareStages(a, b) < 0;
}

FixedFunctionProgramGLES& FixedFunctionProgramCache::GetProgram(const FixedFunctionState& key)
{
    auto found = m_Programs.find(key);
    if (found != m_Programs.end())
        return *found->second;

    auto vertex = m_VertexShaders.find(key);
    if (vertex == m_VertexShaders.end())
    {
        const GLuint shader = GLES_CALL(glCreateShader(GL_VERTEX_SHADER));
        CompileShader(shader, 0, GenerateFixedFunctionVertexShader(key, m_Version));
        vertex = m_VertexShaders.emplace(key, shader).first;
    }
    auto fragment = m_FragmentShaders.find(key);
    if (fragment == m_FragmentShaders.end())
    {
        const GLuint shader = GLES_CALL(glCreateShader(GL_FRAGMENT_SHADER));
        CompileShader(shader, 1, GenerateFixedFunctionFragmentShader(key, m_Version));
        fragment = m_FragmentShaders.emplace(key, shader).first;
    }
    std::unique_ptr<FixedFunctionProgramGLES> program(new FixedFunctionProgramGLES(vertex->second, fragment->second));
    // The program lives on the heap, so the reference outlasts the move into the map and stays
    // valid until Clear.
    FixedFunctionProgramGLES& result = *program;
    m_Programs.emplace(key, std::move(program));
    return result;
}

void FixedFunctionProgramCache::Clear()
{
    // Shaders still attached to a program are only marked here; GL frees them once the programs
    // deleted below let go of them.
    for (auto& entry : m_VertexShaders)
        GLES_CALL(glDeleteShader(entry.second));
    for (auto& entry : m_FragmentShaders)
        GLES_CALL(glDeleteShader(entry.second));
    m_Programs.clear();
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
}
