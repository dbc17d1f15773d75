// Fuzzes the splitting of GLES program texts (they come from shader data files):
// the stage sections and the precision insertion must stay inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Runtime/GraphicsDevices/gles/GLSLProgramText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string rest = text;
    const std::string vertex = ExtractIfdefSection("VERTEX", text, rest);
    const std::string fragment = ExtractIfdefSection("FRAGMENT", rest, rest);
    // Sections and the rest are cut from the text: never longer than it.
    if (vertex.size() + fragment.size() + rest.size() > text.size())
        std::abort();
    const std::string withPrecision = InsertDefaultPrecision(rest + fragment, (size & 1) != 0);
    if (withPrecision.size() < rest.size() + fragment.size())
        std::abort();
    return 0;
}
