// Process-wide state of the shader system: start and end, and small helpers the
// runtime objects share.
#pragma once

#include <cstdarg>

namespace Tintscript
{
// Once per process (later calls do nothing until clean-up): the global LOD limit,
// the global sheet and the default texture environments.
void InitShaderGlobals();
// Frees the global sheet, the default environments, the property names, the tag
// registry and the keywords; forgets the current shader name.
void CleanupShaderGlobals();
bool AreShaderGlobalsInitialized();

// False for 3D textures on a device without them.
bool IsTextureDimensionSupported(int dimension);

// "WARNING: Shader " and then the message, on the console.
void PrintShaderWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "ERROR: Shader " and then the message, on the console.
void PrintShaderError(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
