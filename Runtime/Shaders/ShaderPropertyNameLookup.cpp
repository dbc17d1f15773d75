// Reverse property-name lookup, answered by the shader module's name map.
#include "Runtime/Shaders/ShaderPropertyNameLookup.h"

#include "Runtime/Shaders/FastPropertyName.h"

const char* GetShaderPropertyNameByID(int id) { return FastPropertyName::GetName(id); }
