// The entry of the shader description language: source text to a runtime
// shader. The parse and build live with the language's lexer and grammar.
#pragma once

#include <cstddef>
#include <vector>
#include "Runtime/Objects/PPtr.h"

class Shader;

namespace Tintscript
{
class ParserShader;
class RuntimeShader;
class ShaderErrors;

// Parses the text and builds its runtime shader for the device's renderer kind
// (platform); null when the parse failed, the errors list has errors, or no
// sub-shader can run. The parse tree is handed back in parserShader (null when the
// parse failed) for the caller to destroy. Fallback, UsePass and dependency names
// resolve among the dependencies only when baked; otherwise through the shader
// name map, and each shader found is added to the dependencies.
RuntimeShader* ParseAndBuildShader(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                   ParserShader*& parserShader, ShaderErrors& errors, int platform, Shader* owner);
void DestroyParserShader(ParserShader* parserShader);

// The name the last parse declared; build and support messages name it.
const char* GetCurrentShaderName();
void SetCurrentShaderName(const char* name);
}
