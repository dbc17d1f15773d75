// Shader keywords: names such as "SHADOWS_SCREEN" that select program variants.
// Each distinct name gets an index once per process (the first 19 are fixed); a
// keyword set holds one bit per index. One global set is in force while passes
// are applied; materials OR their own set into it.
#pragma once

#include <cstdint>

enum
{
    kMaxShaderKeywords = 64
};

// Indices of the builtin keywords, registered first in this order.
enum BuiltinShaderKeyword
{
    kKeywordSpot = 0,
    kKeywordDirectional,
    kKeywordDirectionalCookie,
    kKeywordPoint,
    kKeywordPointCookie,
    kKeywordShadowsOff,
    kKeywordShadowsDepth,
    kKeywordShadowsScreen,
    kKeywordShadowsCube,
    kKeywordShadowsSoft,
    kKeywordShadowsSplitSpheres,
    kKeywordShadowsNative,
    kKeywordLightmapOff,
    kKeywordLightmapOn,
    kKeywordDirLightmapOff,
    kKeywordDirLightmapOn,
    kKeywordVertexLightOn,
    kKeywordSoftParticlesOn,
    kKeywordHDRLightPrepassOn,
    kBuiltinShaderKeywordCount
};

// 64 bits: index i < 32 is bit i of the first word, 32 <= i < 64 bit i - 32 of the
// second; an index of 64 or more selects nothing.
struct ShaderKeywordSet
{
    uint32_t words[2] = {0, 0};

    void Enable(int index)
    {
        if (index >= 0 && index < kMaxShaderKeywords)
            words[index >> 5] |= 1u << (index & 31);
    }
    void Disable(int index)
    {
        if (index >= 0 && index < kMaxShaderKeywords)
            words[index >> 5] &= ~(1u << (index & 31));
    }
    bool IsEnabled(int index) const
    {
        return index >= 0 && index < kMaxShaderKeywords && (words[index >> 5] & (1u << (index & 31))) != 0;
    }
    void Reset() { words[0] = words[1] = 0; }
    uint64_t GetMask() const { return uint64_t(words[0]) | (uint64_t(words[1]) << 32); }
    void SetMask(uint64_t mask)
    {
        words[0] = uint32_t(mask);
        words[1] = uint32_t(mask >> 32);
    }
    bool operator==(const ShaderKeywordSet& o) const { return words[0] == o.words[0] && words[1] == o.words[1]; }
};

// The index of a name, registered when new. Once 64 names are registered a new
// name gets the count (64 or more) and stays unregistered; the first such name is
// reported as an error.
int GetShaderKeywordIndex(const char* name);
// The index of a registered name, -1 for a name never registered.
int FindShaderKeywordIndex(const char* name);
// Creates the registry with the builtin names (the first lookup does it).
void RegisterBuiltinShaderKeywords();
// Frees the registry; the next lookup starts over with the builtin names.
void CleanupShaderKeywords();
// Number of names registered.
int GetShaderKeywordCount();

// The keyword set in force for programs chosen now (read at every draw).
namespace detail
{
extern ShaderKeywordSet g_GlobalKeywords;
}
inline ShaderKeywordSet& GetGlobalShaderKeywords() { return detail::g_GlobalKeywords; }
