// The shader-source fuzz entry: the real scanner, grammar, parse tree and
// runtime shader build on the recording device.
#include "tests/Runtime/Shaders/Tintscript/Fuzz/TintscriptFuzz.h"

#include <cstdlib>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tests/Support/SilentLog.h"
#include "tests/Support/StandInGpuProgram.h"

void FuzzTintscriptInitialize()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    SilenceEngineLog();
    // Without the modules the shader module needs, every input would fail alike.
    if (!InitializeEngine())
        std::abort();
    static RecordingGfxDevice* s_Device = new RecordingGfxDevice(kGfxRendererOpenGLES20);
    SetGfxDevice(s_Device);
    SetGpuProgramBuilder(kGpuProgramGLES, &BuildStandInGpuProgram);
    SetGpuProgramBuilder(kGpuProgramGLES3, &BuildStandInGpuProgram);
    Tintscript::InitShaderGlobals();
}

bool FuzzTintscriptOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    bool parsed = false;
    for (int renderer : {int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES30)})
    {
        Tintscript::ShaderErrors errors;
        std::vector<PPtr<Shader>> dependencies;
        Tintscript::ParserShader* tree = nullptr;
        Tintscript::RuntimeShader* shader =
            Tintscript::ParseAndBuildShader(text, size, dependencies, true, tree, errors, renderer, nullptr);
        // No parse tree: the errors say why. A runtime shader has sub-shaders.
        if ((tree == nullptr && !errors.HasErrors()) || (shader != nullptr && shader->GetSubShaderCount() == 0))
            std::abort();
        if (shader != nullptr)
            shader->Update();
        parsed = parsed || tree != nullptr;
        delete shader;
        Tintscript::DestroyParserShader(tree);
    }
    return parsed;
}
