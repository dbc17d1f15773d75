// The shader name map, its stored form and the renamed shaders' table.
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Keeps a two-way table between shader references and names, and finds shaders by name, including
// names that have since changed. The reference-to-name map is the primary one and the only one
// stored; the name-to-reference map is derived from it and is rebuilt after loading, remapping or
// adding a shader. For storage the map is copied into a plain list of pairs, whose wrapper types
// give the data its nested layout. A lookup tries the name as given and turns to the rename table
// only when that finds nothing.
struct LegacyName
{
    const char* oldName;
    const char* newName;
};

// Leading spaces belong to the old names: " Diffuse" matches a row, "Diffuse" does not. Each row
// must hold the final name, since a result is not looked up in the table again:
// "Lightmapped/Glossy" goes straight to "Legacy Shaders/Lightmapped/Specular", not by way of
// "Lightmapped/Specular".
const LegacyName kLegacyNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

// Hide flags 1, 4 and 8: the shared default materials' shaders.
const int kHiddenDefaultFlags = 1 | 4 | 8;

// One stored entry; a file may hold a shader twice, so reading goes through a list.
struct ShaderNamePair
{
    PPtr<Shader> first;
    std::string second;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

struct ShaderNameList
{
    std::vector<ShaderNamePair> entries;
};

struct NameToObjectMap
{
    ShaderNameList objectToName;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The stored name is spelled out because it differs from the member's.
        transfer.Transfer(objectToName, "m_ObjectToName");
    }
};
}

template<>
struct SerializeTraits<ShaderNamePair>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr uint32_t kMinimumBinarySize = 12;
    template<class TransferFunction>
    static void Transfer(ShaderNamePair& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<>
struct SerializeTraits<ShaderNameList>
{
    // Together with "pair" for the entries, this describes the data as a map, although in memory
    // it is a vector that can hold equal keys.
    static const char* GetTypeString() { return "map"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(ShaderNameList& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
};

template<>
struct SerializeTraits<NameToObjectMap>
{
    static const char* GetTypeString() { return "NameToObjectMap"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(NameToObjectMap& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Orders by bytes, then by length: "ab" against "abc" agrees over 2 bytes, so the shorter gives
// -1. Only the sign of the result carries meaning.
int CompareStrings(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    if (const int result = common ? std::memcmp(a.data(), b.data(), common) : 0; result != 0)
        return result;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Exact, case-sensitive match; the result points at a literal in the table, so the caller must not
// free it. Null when the name was never renamed.
const char* GetLegacyShaderName(const char* name)
{
    for (const LegacyName& entry : kLegacyNames)
        if (std::strcmp(entry.oldName, name) == 0)
            return entry.newName;
    return nullptr;
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    NameToObjectMap map;
    if constexpr (!TransferFunction::IsReading())
        for (const auto& entry : m_ObjectToName)
            map.objectToName.entries.push_back(ShaderNamePair{entry.first, entry.second});
    transfer.Transfer(map, "m_Shaders");
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Written back in place: the remapped references keep their names.
        ObjectToName remapped;
        // A new map is built because the references are its keys. If two of them become equal
        // through remapping, the first entry's name stays.
        for (const ShaderNamePair& entry : map.objectToName.entries)
            remapped.emplace(entry.first, entry.second);
        m_ObjectToName.swap(remapped);
        RebuildNameToObject();
    }
    else if constexpr (TransferFunction::IsReading())
    {
        m_ObjectToName.clear();
        // For a shader listed twice, emplace keeps the first name and drops the later one.
        for (const ShaderNamePair& entry : map.objectToName.entries)
            m_ObjectToName.emplace(entry.first, entry.second);
        RebuildNameToObject();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
IMPLEMENT_ENGINE_CLASS(ScriptMapper)

void ScriptMapper::RebuildNameToObject()
{
    // Built anew in full, so no entry of an earlier state survives; the cost grows with the number
    // of shaders on each call.
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

// A shader already in the map keeps its first name: the new one is ignored and the rebuild
// skipped.
void ScriptMapper::AddShader(Shader* shader, const std::string& name)
{
    if (m_ObjectToName.emplace(PPtr<Shader>(shader), name).second)
        RebuildNameToObject();
}

// Several shaders may share a name. References that do not resolve are passed over; null when none
// is left.
Shader* ScriptMapper::FindShaderInMap(const std::string& name)
{
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second.Resolve();
        if (shader == nullptr)
            continue;
        // A shader counts as a hidden default only with all three flags set: flags 13 do, flags 5
        // do not. An ordinary shader replaces whatever was found before, so the last ordinary one
        // wins; a hidden default is returned only when there is no ordinary one, and then the
        // first.
        if (result == nullptr || (shader->GetHideFlags() & kHiddenDefaultFlags) != kHiddenDefaultFlags)
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const std::string& name)
{
    // The current names come first, so a shader registered under an old name is still found
    // itself, not its replacement.
    if (Shader* shader = FindShaderInMap(name))
        return shader;
    if (const char* newName = GetLegacyShaderName(name.c_str()))
        return FindShaderInMap(newName);
    return nullptr;
}

// The cast is unchecked, so the kScriptMapper slot must hold a ScriptMapper; a null manager stays
// null.
ScriptMapper* GetScriptMapperPtr() { return static_cast<ScriptMapper*>(GetManagerFromContext(kScriptMapper)); }
