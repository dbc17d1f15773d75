// The parse driver: input set-up, the template stack's bottom, the temporary
// string allocator, and the clean-up whatever the outcome.
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"

#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tintscript/internal/ParseContext.h"

namespace Tintscript
{
namespace
{
// Runs one parse from source text to tree: it skips a byte-order mark, clears the shared shader
// name, gives the context a bottom render state and hands over to ScanAndParse. The tree is
// returned only for result 0. The name sits in one static string, so the pointer from
// GetCurrentShaderName is good only until the name next changes.
std::string& CurrentShaderName()
{
    static std::string* s_Name = new std::string();
    return *s_Name;
}

const size_t kTempStringsSize = 0x8000;
}

const char* GetCurrentShaderName() { return CurrentShaderName().c_str(); }

void SetCurrentShaderName(const char* name) { CurrentShaderName() = name; }

std::unique_ptr<ParserShader> ParseShaderSource(const char* text, size_t length, int platformIndex, ShaderErrors& errors)
{
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }

    CurrentShaderName().clear();
    std::unique_ptr<ParserShader> shader = std::make_unique<ParserShader>();
    StackAllocator strings(kTempStringsSize, "ALLOC_TEMP_STRINGS");
    int result;
    {
        // The context refers to the tree and the string allocator, so this inner scope destroys it
        // before either of them.
        ParseContext context(errors, *shader, platformIndex, strings);
        ParserShaderState bottom;
        InitShaderStateTemplate(bottom);
        // PopState keeps the last entry, so once this is pushed Top() has a state to return.
        context.stateStack.push_back(bottom);
        result = ScanAndParse(context, text, length);
    }
    if (result != 0)
        return nullptr;
    return shader;
}
}
