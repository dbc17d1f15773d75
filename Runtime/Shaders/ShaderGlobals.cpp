// Start and end of the shader system's process-wide state, the current shader
// name of build messages, and the console prefixes of shader messages.
#include "Runtime/Shaders/ShaderGlobals.h"

#include <climits>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/ShaderProperties/TexEnv.h"

namespace Tintscript
{
namespace
{
// Set by InitShaderGlobals and reset by CleanupShaderGlobals, so the system can be started again
// after a clean-up.
bool s_Initialized = false;

void PrintPrefixed(const char* prefix, const char* format, va_list args)
{
    PrintConsole("%s", prefix);
    // The finished text goes through "%s", so a percent sign that came in with an argument is not
    // read as a format a second time.
    PrintConsole("%s", FormatStringV(format, args).c_str());
}
}

void InitShaderGlobals()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    // No int is above INT_MAX, so the limit excludes no LOD value at the start.
    SetGlobalMaximumLODValue(INT_MAX);
    // The results here and in the loop are dropped; the calls are made for their effect of setting
    // up the shared objects early.
    GetGlobalPropertySheet();
    for (int dimension = kTexDimNone; dimension <= kTexDimAny; ++dimension)
        GetDefaultTexEnv(dimension);
}

void CleanupShaderGlobals()
{
    CleanupPropertyGlobals();
    CleanupFastPropertyNames();
    CleanupShaderTags();
    CleanupShaderKeywords();
    SetCurrentShaderName("");
    s_Initialized = false;
}

bool AreShaderGlobalsInitialized() { return s_Initialized; }

// Only kTexDim3D depends on the device; every other value gives true, even one that names no
// dimension.
bool IsTextureDimensionSupported(int dimension) { return dimension != kTexDim3D || GetGraphicsCaps().hasVolumeTextures; }

void PrintShaderWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintPrefixed("WARNING: Shader ", format, args);
    va_end(args);
}

void PrintShaderError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintPrefixed("ERROR: Shader ", format, args);
    va_end(args);
}

}
