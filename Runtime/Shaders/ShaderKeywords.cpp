// The keyword registry and the global keyword set.
#include "Runtime/Shaders/ShaderKeywords.h"

#include <map>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
typedef std::map<std::string, int> KeywordMap;

// Maps a name to its index. Null until one of the functions below first needs it, and null again
// after clean-up.
KeywordMap* s_Keywords = nullptr;
bool s_ReportedFull = false;

// The position is the index: SPOT is 0, POINT is 3, HDR_LIGHT_PREPASS_ON is 18. The names must
// fill the array, since a missing one would be a null pointer that cannot become a map key.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",           "DIRECTIONAL",      "DIRECTIONAL_COOKIE",    "POINT",
    "POINT_COOKIE",   "SHADOWS_OFF",      "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
    "SHADOWS_CUBE",   "SHADOWS_SOFT",     "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "LIGHTMAP_OFF",   "LIGHTMAP_ON",      "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};
}

void RegisterBuiltinShaderKeywords()
{
    if (s_Keywords != nullptr)
        return;
    s_Keywords = new KeywordMap();
    s_ReportedFull = false;
    for (int i = 0; i < kBuiltinShaderKeywordCount; ++i)
        s_Keywords->emplace(kBuiltinKeywords[i], i);
}

int GetShaderKeywordIndex(const char* name)
{
    RegisterBuiltinShaderKeywords();
    KeywordMap::const_iterator found = s_Keywords->find(name);
    if (found != s_Keywords->end())
        return found->second;
    // Indices run from 0 without gaps and single names are never removed, so the size is the next
    // free index: with only the 19 builtins present, a new name gets 19.
    const int count = int(s_Keywords->size());
    if (count >= kMaxShaderKeywords)
    {
        // Variants could never be told apart by the name: say so once.
        if (!s_ReportedFull)
            ErrorString(FormatString("Maximum number (%d) of shader keywords exceeded, keyword %s will be ignored.",
                                     int(kMaxShaderKeywords), name));
        s_ReportedFull = true;
        // The name is not stored, and the returned value is not below kMaxShaderKeywords, so it
        // belongs to no registered keyword.
        return count;
    }
    s_Keywords->emplace(name, count);
    return count;
}

// Unlike GetShaderKeywordIndex, an unknown name gives -1 and takes up no index.
int FindShaderKeywordIndex(const char* name)
{
    RegisterBuiltinShaderKeywords();
    KeywordMap::const_iterator found = s_Keywords->find(name);
    return found != s_Keywords->end() ? found->second : -1;
}

int GetShaderKeywordCount()
{
    RegisterBuiltinShaderKeywords();
    return int(s_Keywords->size());
}

// The next lookup registers the builtins again under the same indices, but other names are
// numbered by their new order of arrival, so their old indices must not be kept.
void CleanupShaderKeywords()
{
    delete s_Keywords;
    s_Keywords = nullptr;
    s_ReportedFull = false;
}

namespace detail
{
ShaderKeywordSet g_GlobalKeywords;
}
