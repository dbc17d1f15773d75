// The shader-source fuzz entry: the real scanner, grammar and parse tree.
#include "tests/Runtime/Shaders/Tintscript/Fuzz/TintscriptFuzz.h"

#include <cstdlib>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"
#include "tests/Support/SilentLog.h"

void FuzzTintscriptInitialize()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    SilenceEngineLog();
}

bool FuzzTintscriptOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    bool parsed = false;
    for (int renderer : {int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES30)})
    {
        Tintscript::ShaderErrors errors;
        std::unique_ptr<Tintscript::ParserShader> shader = Tintscript::ParseShaderSource(text, size, renderer, errors);
        // A tree without errors, or no tree and a message saying why.
        if (shader == nullptr && !errors.HasErrors())
            std::abort();
        parsed = parsed || shader != nullptr;
    }
    return parsed;
}
