// The tag registry: texts compared ignoring ASCII case, IDs in registration order.
#include "Runtime/Shaders/ShaderTags.h"

#include <string>
#include "Runtime/Core/Files/StringHelpers.h"

namespace Tintscript
{
namespace
{
// Texts differing only in ASCII case count as one key, and the spelling registered first is the
// one kept.
struct TagLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};
typedef std::map<std::string, int, TagLess> TagRegistry;

TagRegistry& Registry()
{
    static TagRegistry s_Registry;
    return s_Registry;
}
}

int GetShaderTagID(const char* text)
{
    TagRegistry& registry = Registry();
    // The size is taken before inserting. For a known text emplace changes nothing and yields the
    // old ID; with three texts stored, a new one gets 3.
    const int next = int(registry.size());
    return registry.emplace(text, next).first->second;
}

const char* GetShaderTagName(int id)
{
    for (const auto& entry : Registry())
        if (entry.second == id)
            return entry.first.c_str();
    return "<unknown tag>";
}

// Names returned earlier by GetShaderTagName point into this map and dangle after the clear.
void CleanupShaderTags() { Registry().clear(); }
}
