// Saved material properties: completion from a shader's defaults, application to
// the runtime sheet, and their stored form (maps of "pair" by property name).
#include "Runtime/Shaders/NorvaPropertySheet.h"

#include <vector>
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
// Vector2f nodes of a saved texture entry carry this type-tree meta flag.
const uint32_t kVectorMetaFlag = 0x200000;

// One element of a stored map. Its key is a FastPropertyName where the map in memory has a plain
// int; TransferNamedMap converts between the two through the index.
template<class Value>
struct NamedPair
{
    FastPropertyName first;
    Value second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

// A vector instead of a std::map, so that equal names survive until TransferNamedMap chooses
// between them. The SerializeTraits below make it appear as a map in the stored form.
template<class Value>
struct NamedMap
{
    std::vector<NamedPair<Value>> entries;
};

// Ordered by ID in memory, by name on disk: a stored map goes through a list so
// that reading keeps the first of two equal names.
template<class Value, class Stored, class TransferFunction, class ToStored, class FromStored>
void TransferNamedMap(std::map<int, Value>& map, const char* name, TransferFunction& transfer, ToStored toStored,
                      FromStored fromStored)
{
    NamedMap<Stored> stored;
    // A reading transfer starts from an empty list and fills it; any other transfer needs the
    // map's entries there first.
    if constexpr (!TransferFunction::IsReading())
        for (auto& entry : map)
        {
            NamedPair<Stored> pair;
            pair.first.index = entry.first;
            pair.second = toStored(entry.second);
            stored.entries.push_back(pair);
        }
    transfer.Transfer(stored, name);
    // PPtrRemapTransfer works on the copies in the list, so its changes would be lost if the map
    // were not rebuilt from them.
    if constexpr (TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        map.clear();
        // emplace ignores an ID that is already present: 0.5 followed by 0.8 under one name leaves
        // 0.5.
        for (NamedPair<Stored>& pair : stored.entries)
            map.emplace(pair.first.index, fromStored(pair.second));
    }
}
}

// Has to be visible before NorvaPropertySheet::Transfer is instantiated further down, since that
// is where lists of this type are transferred.
template<class Value>
struct SerializeTraits<NamedMap<Value>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr uint32_t kMinimumBinarySize = 4;
    template<class TransferFunction>
    static void Transfer(NamedMap<Value>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
};

// The order of these calls is the stored order, texture first, although the struct declares it
// last. Changing it changes the binary layout.
template<class TransferFunction>
void NorvaTexEnv::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Texture);
    transfer.Transfer(m_Scale, "m_Scale", kVectorMetaFlag);
    transfer.Transfer(m_Offset, "m_Offset", kVectorMetaFlag);
}

// The three maps are stored in this order after the version. Colours pass through unconverted, so
// the saved data does not depend on the project's colour space.
template<class TransferFunction>
void NorvaPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferNamedMap<NorvaTexEnv, NorvaTexEnv>(
        m_TexEnvs, "m_TexEnvs", transfer, [](const NorvaTexEnv& env) { return env; }, [](const NorvaTexEnv& env) { return env; });
    TransferNamedMap<float, float>(
        m_Floats, "m_Floats", transfer, [](float value) { return value; }, [](float value) { return value; });
    TransferNamedMap<ColorRGBAf, ColorRGBAf>(
        m_Colors, "m_Colors", transfer, [](const ColorRGBAf& color) { return color; },
        [](const ColorRGBAf& color) { return color; });
}

// The template bodies are in this source file, so a transfer type used elsewhere needs its
// instantiation here to link.
template void NorvaPropertySheet::Transfer(BinaryWriteTransfer&);
template void NorvaPropertySheet::Transfer(BinaryReadTransfer&);
template void NorvaPropertySheet::Transfer(PPtrRemapTransfer&);
template void NorvaPropertySheet::Transfer(TypeTreeTransfer&);

bool IsLinearColorSpace() { return GetActiveColorSpace() == 1; }

ColorRGBAf ColorToActiveSpace(const ColorRGBAf& color)
{
    if (!IsLinearColorSpace())
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

ColorRGBAf ColorFromActiveSpace(const ColorRGBAf& color)
{
    if (!IsLinearColorSpace())
        return color;
    return ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
}

// Saved values win over defaults: an ID already in a map keeps its value, and only a real
// insertion turns the result true.
bool NorvaPropertySheet::AddNewShaderProperties(const Tintscript::PropertySheet& defaults)
{
    bool added = false;
    // The |= evaluates emplace on each round, whereas a short-circuiting || would stop adding
    // after the first success.
    for (const auto& [nameID, value] : defaults.GetFloats())
        added |= m_Floats.emplace(nameID, value).second;
    // IsTextureCompanion gets a pointer to the vector inside the defaults, so the loop has to bind
    // by reference and not copy.
    for (const auto& [nameID, value] : defaults.GetVectors())
        if (!defaults.IsTextureCompanion(&value))
            added |= m_Colors.emplace(nameID, ColorRGBAf(value.x, value.y, value.z, value.w)).second;
    for (const auto& [nameID, entry] : defaults.GetTextures())
    {
        if (m_TexEnvs.count(nameID))
            continue;
        const Matrix4x4f& matrix = entry.texEnv->GetMatrix();
        NorvaTexEnv env;
        // Scale comes from the diagonal and offset from the translation elements: a matrix with 2
        // and 3 at 0 and 5, and 0.5 and 0 at 12 and 13, gives scale (2, 3) and offset (0.5, 0).
        // The texture reference stays at its default.
        env.m_Scale = Vector2f(matrix.m_Data[0], matrix.m_Data[5]);
        env.m_Offset = Vector2f(matrix.m_Data[12], matrix.m_Data[13]);
        m_TexEnvs.emplace(nameID, env);
        added = true;
    }
    return added;
}

// Walks what the sheet declares, so saved values it does not declare are left out but remain
// saved. The loops write to the sheet they walk, so SetFloat and SetVector must not move its
// entries.
void NorvaPropertySheet::AssignDefinedPropertiesTo(Tintscript::PropertySheet& sheet) const
{
    for (const auto& [nameID, value] : sheet.GetFloats())
        if (auto saved = m_Floats.find(nameID); saved != m_Floats.end())
            sheet.SetFloat(nameID, saved->second);
    for (const auto& [nameID, value] : sheet.GetVectors())
        if (auto saved = m_Colors.find(nameID); saved != m_Colors.end())
        {
            // Plain vectors are saved in the same map as colours; only the sheet can tell them
            // apart, and plain vectors must keep their numbers.
            const ColorRGBAf color = sheet.IsColorProperty(nameID) ? ColorToActiveSpace(saved->second) : saved->second;
            sheet.SetVector(nameID, Vector4f(color.r, color.g, color.b, color.a));
        }
    for (const auto& [nameID, entry] : sheet.GetTextures())
        if (auto saved = m_TexEnvs.find(nameID); saved != m_TexEnvs.end())
        {
            const NorvaTexEnv& env = saved->second;
            sheet.SetTextureWithPlacement(nameID, env.m_Texture.Resolve(), env.m_Scale.x, env.m_Scale.y, env.m_Offset.x,
                                          env.m_Offset.y);
        }
}

// insert leaves existing IDs alone: with 5 = 1.0 here, and 5 = 2.0 and 6 = 3.0 in the other, the
// result is 5 = 1.0 and 6 = 3.0. When several sheets are merged in turn, the first to hold an ID
// wins.
void NorvaPropertySheet::MergeMissingFrom(const NorvaPropertySheet& other)
{
    for (const auto& entry : other.m_Floats)
        m_Floats.insert(entry);
    for (const auto& entry : other.m_Colors)
        m_Colors.insert(entry);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

void NorvaPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
