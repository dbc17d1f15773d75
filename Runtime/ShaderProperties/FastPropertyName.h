// Shader property IDs: every property name maps once to an integer. Ordinary
// names count up from 0 in order of first use; builtin device parameters carry
// their class in the top two bits and their builtin index below; -1 is none.
#pragma once

#include <cstdint>
#include <string>

enum BuiltinShaderParamFlags : uint32_t
{
    kShaderPropBuiltinVector = 0x40000000,
    kShaderPropBuiltinMatrix = 0x80000000,
    kShaderPropBuiltinTexEnv = 0xC0000000,
    kShaderPropBuiltinMask = 0xC0000000,
    kShaderPropBuiltinIndexMask = 0x3FFFFFFF,
};

// The ID of a name; a name seen before keeps the ID it got the first time.
int GetFastPropertyNameID(const char* name);
// zlib's CRC-32 of the name's bytes, top four bits cleared.
uint32_t ComputeFastPropertyNameHash(const char* name);
// ID of the known name with this hash, -1 when none; on a collision the name sorting last wins.
int FindFastPropertyNameIDByHash(uint32_t hash);
// Frees the name map and the builtin name lists; the ID counter keeps counting.
void CleanupFastPropertyNames();

// A property name as classes hold it: the ID in memory, the name's text on disk.
struct FastPropertyName
{
    int index;

    FastPropertyName()
        : index(-1)
    {
    }
    explicit FastPropertyName(const char* name)
        : index(GetFastPropertyNameID(name))
    {
    }

    void Init(const char* name) { index = GetFastPropertyNameID(name); }
    bool IsValid() const { return index != -1; }
    // -1 has both top bits set: test for it before the builtin bits.
    bool IsBuiltin() const { return index != -1 && uint32_t(index) > kShaderPropBuiltinIndexMask; }
    bool IsBuiltinVector() const { return IsBuiltin() && (uint32_t(index) & kShaderPropBuiltinMask) == kShaderPropBuiltinVector; }
    bool IsBuiltinMatrix() const { return IsBuiltin() && (uint32_t(index) & kShaderPropBuiltinMask) == kShaderPropBuiltinMatrix; }
    bool IsBuiltinTexEnv() const { return IsBuiltin() && (uint32_t(index) & kShaderPropBuiltinMask) == kShaderPropBuiltinTexEnv; }

    const char* GetName() const { return GetName(index); }
    // Builtin IDs name their primary list entry, ordinary IDs the mapped name,
    // -1 and unknown IDs "<noninit>".
    static const char* GetName(int id);

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        std::string name;
        if (!transfer.IsReading())
            name = GetName();
        transfer.Transfer(name, "name");
        if (transfer.IsReading())
            Init(name.c_str());
    }
};
