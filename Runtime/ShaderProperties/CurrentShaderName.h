// The name of the shader whose programs are being created, set by the shader
// loader around program creation so that device messages can name it.
#pragma once

void SetCurrentShaderName(const char* name);
// "" when no shader is being loaded.
const char* GetCurrentShaderName();
