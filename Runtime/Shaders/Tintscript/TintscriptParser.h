// Parsing shader source text into its parse tree, and the process-wide name
// of the shader being parsed that build and support messages print.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include "Runtime/Shaders/Tintscript/ParserShader.h"

namespace Tintscript
{
class ShaderErrors;

// Parses the text for the renderer kind (which keeps the sub-programs of its
// own platform). Null when the text has a syntax error or the scanner fails;
// every message, with its line, is in errors. A leading UTF-8 byte-order mark
// is skipped.
std::unique_ptr<ParserShader> ParseShaderSource(const char* text, size_t length, int platformIndex, ShaderErrors& errors);

// Tests: the scanner's buffers fail once they would hold more than this many
// bytes (SIZE_MAX: no limit).
void SetScannerMemoryLimit(size_t bytes);
}
