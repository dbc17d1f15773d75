// A linked fixed-function program and the per-device caches of generated
// shaders and programs, keyed by the fixed-function state.
#pragma once

#include <map>
#include <memory>
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLESUniforms.h"

class GpuProgramParameters;
struct BuiltinShaderParamValues;
struct BuiltinInstanceParams;

class FixedFunctionProgramGLES
{
public:
    // Links the two shaders (which stay the caches'); a failed link leaves GL program 0.
    FixedFunctionProgramGLES(unsigned vertexShader, unsigned fragmentShader);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    // Binds the program and sets the builtin vectors it reads through its value
    // cache; with uniform buffers, the device's buffers lose their binding slots.
    void Apply(const BuiltinShaderParamValues& values, UniformBufferSetGLES* uniformBuffers);

    unsigned GetGLProgram() const { return m_Program; }
    const GpuProgramParameters& GetParameters() const { return *m_Parameters; }
    const BuiltinInstanceParams& GetInstanceParams() const;
    UniformValueCache& GetUniformCache() { return m_Cache; }

private:
    UniformValueCache m_Cache;
    unsigned m_Program;
    unsigned m_VertexShader;
    unsigned m_FragmentShader;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
};

// Orders of the three caches: programs by every field, vertex shaders without the
// alpha test, fragment shaders by what the fragment text reads.
struct FixedFunctionStateLessProgram
{
    bool operator()(const FixedFunctionState& a, const FixedFunctionState& b) const;
};
struct FixedFunctionStateLessVS
{
    bool operator()(const FixedFunctionState& a, const FixedFunctionState& b) const;
};
struct FixedFunctionStateLessFS
{
    bool operator()(const FixedFunctionState& a, const FixedFunctionState& b) const;
};

class FixedFunctionProgramCache
{
public:
    // GLSL version of the generated texts: 200 for OpenGL ES 2.0, 300 for 3.0.
    explicit FixedFunctionProgramCache(int version)
        : m_Version(version)
    {
    }
    ~FixedFunctionProgramCache() { Clear(); }
    FixedFunctionProgramCache(const FixedFunctionProgramCache&) = delete;
    FixedFunctionProgramCache& operator=(const FixedFunctionProgramCache&) = delete;

    // The program of the key; missing shaders are generated and compiled, and the
    // program linked, on the first request. A shader that fails to compile is kept:
    // the link then fails and the program has GL program 0.
    FixedFunctionProgramGLES& GetProgram(const FixedFunctionState& key);
    // Deletes every shader and program.
    void Clear();

    int GetProgramCount() const { return int(m_Programs.size()); }
    int GetVertexShaderCount() const { return int(m_VertexShaders.size()); }
    int GetFragmentShaderCount() const { return int(m_FragmentShaders.size()); }

private:
    int m_Version;
    std::map<FixedFunctionState, unsigned, FixedFunctionStateLessVS> m_VertexShaders;
    std::map<FixedFunctionState, unsigned, FixedFunctionStateLessFS> m_FragmentShaders;
    std::map<FixedFunctionState, std::unique_ptr<FixedFunctionProgramGLES>, FixedFunctionStateLessProgram> m_Programs;
};
