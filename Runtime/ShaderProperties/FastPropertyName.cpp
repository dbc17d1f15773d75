// The process-wide name map (name bytes -> ID, ordered by byte comparison) and
// the ordinary-ID counter. Main thread only.
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cstring>
#include <map>
#include <zlib.h>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

namespace
{
// Gives each property name one integer ID and turns IDs back into names. A request first looks in
// the map; a new name is classified against the builtin lists, takes the next counter value if it
// is in none, and is then stored with its own copy of the text. Ordering by content rather than by
// pointer makes equal strings in different buffers the same key. Clean-up frees the copies and the
// map, and the next request starts a new map.
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, int, NameLess> PropertyNameMap;

PropertyNameMap* s_NameMap = nullptr;
int s_NextOrdinaryID = 0; // never reset, so IDs from before a clean-up are never reused

const char kNonInitName[] = "<noninit>";

// The class bits go on top of the list index: "_Time", vector 63, becomes 0x4000003F, and
// "_WorldToCamera", matrix 3, becomes 0x80000003, negative as an int.
int ClassifyName(const char* name)
{
    int index;
    if (IsBuiltinVectorParamName(name, index))
        return int(uint32_t(index) | kShaderPropBuiltinVector);
    if (IsBuiltinMatrixParamName(name, index))
        return int(uint32_t(index) | kShaderPropBuiltinMatrix);
    if (IsBuiltinTexEnvParamName(name, index))
        return int(uint32_t(index) | kShaderPropBuiltinTexEnv);
    return s_NextOrdinaryID++;
}
}

int GetFastPropertyNameID(const char* name)
{
    if (s_NameMap == nullptr)
    {
        BuiltinShaderParamNames::Initialize();
        s_NameMap = NORVA_NEW(PropertyNameMap, kMemShader);
    }

    const PropertyNameMap::iterator found = s_NameMap->find(name);
    if (found != s_NameMap->end())
        return found->second;

    const int id = ClassifyName(name);
    const size_t length = std::strlen(name);
    // The map keeps the pointer, not the text, so it needs a copy that outlives the caller's
    // buffer.
    char* copy = static_cast<char*>(NORVA_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    s_NameMap->insert(std::make_pair(copy, id));
    return id;
}

uint32_t ComputeFastPropertyNameHash(const char* name)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return uint32_t(crc) & 0x0FFFFFFF;
}

int FindFastPropertyNameIDByHash(uint32_t hash)
{
    int result = -1;
    if (s_NameMap == nullptr)
        return result;
    for (const auto& entry : *s_NameMap)
    {
        if (ComputeFastPropertyNameHash(entry.first) == hash)
            result = entry.second;
    }
    return result;
}

void CleanupFastPropertyNames()
{
    if (s_NameMap != nullptr)
    {
        // Freeing the keys leaves the map with dangling pointers, so nothing may be looked up
        // before it is deleted.
        for (auto& entry : *s_NameMap)
            NORVA_FREE(kMemShader, const_cast<char*>(entry.first));
        NORVA_DELETE(s_NameMap, kMemShader);
        s_NameMap = nullptr;
    }
    BuiltinShaderParamNames::Cleanup();
}

const char* FastPropertyName::GetName(int id)
{
    if (id == -1)
        return kNonInitName;

    const uint32_t bits = uint32_t(id);
    // Past the mask, a class bit is set. The name comes from the constant lists, so builtin IDs
    // resolve even without a map.
    if (bits > kShaderPropBuiltinIndexMask)
    {
        const int index = int(bits & kShaderPropBuiltinIndexMask);
        const char* name = nullptr;
        switch (bits & kShaderPropBuiltinMask)
        {
        case kShaderPropBuiltinVector:
            name = BuiltinShaderParamNames::GetVectorParamName(index);
            break;
        case kShaderPropBuiltinMatrix:
            name = BuiltinShaderParamNames::GetMatrixParamName(index);
            break;
        default:
            name = BuiltinShaderParamNames::GetTexEnvParamName(index);
            break;
        }
        // An index beyond its list names nothing.
        return name != nullptr ? name : kNonInitName;
    }

    if (s_NameMap != nullptr)
    {
        // The map is keyed by name, so finding an ID takes a scan.
        for (const auto& entry : *s_NameMap)
        {
            if (entry.second == id)
                return entry.first;
        }
    }
    return kNonInitName;
}
