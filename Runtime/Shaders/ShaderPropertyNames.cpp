// Script strings to shader property IDs for the shader and material calls.
#include "Runtime/Shaders/ShaderPropertyNames.h"

#include <mono/metadata/object.h>
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// The size includes the terminator, so names of up to 255 UTF-16 units take the stack path.
const int kStackNameSize = 256;
}

int PropertyNameIDFromScriptString(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    const int length = mono_string_length(name);
    if (length < kStackNameSize)
    {
        char buffer[kStackNameSize];
        const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name));
        // When the copy fails, control falls through to the conversion below and the partly filled
        // buffer is ignored.
        if (CopyScriptingStringASCII(buffer, units, length))
        {
            buffer[length] = '\0';
            return GetFastPropertyNameID(buffer);
        }
    }
    // The temporary string lives until the full expression ends, so its pointer stays valid
    // throughout the lookup.
    return GetFastPropertyNameID(ScriptingStringToStdString(name).c_str());
}
