// GLSL program of the GLES devices: one text with VERTEX and FRAGMENT sections,
// linked into a base variant and, on demand, one variant per fog mode.
#pragma once

#include <string>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GraphicsDevices/gles/GLESUniforms.h"
#include "Runtime/GraphicsDevices/gles/GLSLProgramText.h"

class ShaderChannelBinding;
struct GfxFogParams;

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    enum
    {
        kFogModeCount = 4
    };

    GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    // Applied through ApplyForDraw by the device's draw preparation.
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}

    // The fog mode when its variant exists or was built now; 0 for mode 0 or a
    // variant that cannot be built (never tried again).
    int CreateFogVariant(int fogMode, GpuProgramParameters& params, ShaderChannelBinding& channels);
    // Binds the variant of the fog mode (the base one when that variant is missing)
    // and uploads builtin values and fog uniforms; the mode applied, or -1 when the
    // program has no base variant and nothing was bound.
    // With a packed value stream (PrepareValues), values and texture records come
    // from it; without, the builtin values.
    int ApplyForDraw(GpuProgramParameters& params, const GfxFogParams& fog, const BuiltinShaderParamValues& builtins,
                     const uint8_t* values = nullptr);

    unsigned GetGLProgram(int fogMode) const { return m_Programs[fogMode]; }
    UniformValueCache& GetUniformCache(int fogMode) { return m_UniformCaches[fogMode]; }
    const std::string& GetFragmentText() const { return m_SourceText; }

private:
    bool CompileBaseProgram(const std::string& text, ShaderChannelBinding& channels);
    bool CreateProgramVariant(int index, const std::string& vertexText, const std::string& fragmentText,
                              ShaderChannelBinding& channels);
    void DeleteVariant(int index);

    unsigned m_Programs[kFogModeCount];
    UniformValueCache m_UniformCaches[kFogModeCount];
    std::string m_VertexText;
    unsigned m_VertexShaders[kFogModeCount];
    unsigned m_FragmentShaders[kFogModeCount];
    int m_FogColorLocations[kFogModeCount];
    int m_FogParamsLocations[kFogModeCount];
    bool m_FogFailed[kFogModeCount];
};

// Kind 0 vertex, 1 fragment; false (the log printed) when it does not compile.
bool CompileShader(unsigned shader, int kind, const std::string& text);
// Prints a shader's (kind 0, 1) or a program's (kind 2) info log; with the text,
// the shader's name and the text come first.
void PrintShaderLog(unsigned handle, int kind, const std::string* text);
// Binds the GLES attribute names to their fixed locations (those below the
// device's attribute count): vertex 0, colour 1, normal 2, coordinates 3-10.
void BindAttributeLocationsGLES(unsigned program);
void BindGLProgram(unsigned program);
// The program bound by BindGLProgram (0 after a reset of the GL state).
unsigned GetCurrentGLProgram();
void ResetCurrentGLProgram();

// Lets the program factory build GLES programs for "!!GLES" texts, and for
// "!!GLES3" texts.
void RegisterGlslGpuProgramGLES();
void RegisterGlslGpuProgramGLES3();
