// Reverse property-name lookup, answered by the shader module's name map.
#include "Runtime/ShaderProperties/ShaderPropertyNameLookup.h"

#include "Runtime/ShaderProperties/FastPropertyName.h"

const char* GetShaderPropertyNameByID(int id) { return FastPropertyName::GetName(id); }
