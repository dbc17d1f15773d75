// Renderer kinds and the platform names their sub-programs carry.
#include "Runtime/Shaders/Tintscript/ShaderPlatforms.h"

#include <cstring>

namespace Tintscript
{
// Decides by plain substring search whether a sub-program's platform text names the current
// renderer kind. The switch supplies the word to look for, and a kind without one matches every
// text.
const char* GetSubProgramPlatformName(int platformIndex)
{
    switch (platformIndex)
    {
    case 0:
        return "opengl";
    case 1:
        return "d3d9";
    case 2:
        return "d3d11";
    case 3:
        return "ps3";
    case 6:
        return "xbox360";
    case 8:
        // The blank keeps this name from matching inside "glesdesktop ", so a text must have a
        // blank after the word, even at its end.
        return "gles ";
    case 9:
        return "flash";
    case 10:
        return "glesdesktop ";
    case 12:
        return "psp2";
    case 13:
        return "ps4";
    case 14:
        return "xboxone";
    default:
        return nullptr;
    }
}

bool IsSubProgramForOtherPlatform(int platformIndex, const char* platformText)
{
    const char* name = GetSubProgramPlatformName(platformIndex);
    return platformText != nullptr && name != nullptr && std::strstr(platformText, name) == nullptr;
}
}
