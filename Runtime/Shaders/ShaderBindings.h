// The internal calls of the shaders module's managed classes.
#pragma once

#include <span>
#include <string>
#include "Runtime/Objects/ModuleRegistry.h"

class Shader;

// The level's shader-name map first, then the builtin shaders: what Shader.Find answers.
Shader* FindShaderByName(const std::string& name);

std::span<const InternalCallEntry> GetShaderInternalCalls();
