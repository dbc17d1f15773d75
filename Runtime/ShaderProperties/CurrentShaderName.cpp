// One name for the thread that creates programs (the one owning the GL context).
#include "Runtime/ShaderProperties/CurrentShaderName.h"

#include <string>

namespace
{
std::string& Name()
{
    static std::string name;
    return name;
}
}

void SetCurrentShaderName(const char* name) { Name() = name ? name : ""; }

const char* GetCurrentShaderName() { return Name().c_str(); }
