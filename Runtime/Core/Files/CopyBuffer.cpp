// The copy buffer: one process-wide string, empty at start.
#include "Runtime/Core/Files/CopyBuffer.h"

namespace
{
std::string& CopyBufferText()
{
    static std::string s_Text;
    return s_Text;
}
}

std::string GetSystemCopyBuffer() { return CopyBufferText(); }

void SetSystemCopyBuffer(const std::string& text) { CopyBufferText() = text; }
