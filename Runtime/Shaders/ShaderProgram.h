// Programs and keyword variants: a program holds the compiled variants of one
// program block of a pass, each tagged with the keyword mask it was compiled
// for, and picks the variant that best fits the keywords in force (cached).
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Memory/HashMap.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"

namespace Tintscript
{
class PropertySheet;

// One compiled variant: the GPU program the device made from the program text,
// its parameters per device variant (the GLES fog modes; one shared set on
// devices without variants) and its vertex-channel binding.
class SubProgram
{
public:
    enum
    {
        kParameterSetCount = 4
    };

    // Creates the GPU program on the current device; the device's parsed
    // parameters and channel binding are kept. Without a device nothing is made.
    explicit SubProgram(const std::string& programText);
    // The device destroys the GPU program and the parameter sets.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    GpuProgram* GetGpuProgram() const { return m_Entry.program; }
    // Program, parameter sets and channel binding as the device prepares and binds them.
    ProgramKindEntry& GetEntry() { return m_Entry; }
    GpuProgramParameters& GetParameters(int variant = 0) { return *m_Entry.parameters[variant]; }
    bool HasSharedParameters() const { return m_SharedParameters; }
    ShaderChannelBinding& GetChannels() { return m_Channels; }
    const ShaderChannelBinding& GetChannels() const { return m_Channels; }
    // Whether the device described the program's vertex inputs.
    bool HasDeviceChannelBinding() const { return m_HasDeviceChannels; }
    // Messages the device reported while creating the program.
    const std::vector<ShaderError>& GetErrors() const { return m_Errors; }

    // Binds, per texture parameter i in order, the vertex channel its texture's
    // generation mode needs: modes 1, 4 and 5 the normal (to input 3), mode 2
    // nothing, any other the first texture coordinate (to input 5 + i).
    void BindTextureChannels(ShaderChannelBinding& channels, const PropertySheet* sheet) const;

private:
    ProgramKindEntry m_Entry;
    ShaderChannelBinding m_Channels;
    std::vector<ShaderError> m_Errors;
    bool m_SharedParameters = true;
    bool m_HasDeviceChannels = false;
};

// Keyword sets hash with both words mixed by the integer hash of the core maps.
struct ShaderKeywordSetHash
{
    uint32_t operator()(uint64_t key) const;
};

class Program : public ThreadSharedObject
{
public:
    Program(int capacity, int kind);
    // Destroys the variants.
    ~Program() override;

    // Appends the variant with its mask when its GPU program is valid (or the device
    // takes every program); otherwise marks the program as having had an unsupported
    // variant and destroys it. Null adds nothing.
    void AddSubProgram(SubProgram* subProgram, uint32_t maskLow, uint32_t maskHigh);
    // A program with variants (or a single index) that never had an unsupported one.
    bool IsSupported() const;
    // Notes whether any variant needs shadow keywords; answers the vertex
    // channels the variants use.
    uint32_t Prepare();
    // The variant for a keyword set: highest popcount(M & K) - 16 popcount(M & ~K),
    // the earlier one on equal scores; null without variants.
    SubProgram* GetMatchingSubProgram(uint64_t keywords);
    void BindTextureChannels(ShaderChannelBinding& channels, const PropertySheet* sheet) const;

    int GetKind() const { return m_Kind; }
    int GetSingleIndex() const { return m_SingleIndex; }
    void SetSingleIndex(int index) { m_SingleIndex = index; }
    bool HasPrograms() const { return m_HasPrograms; }
    bool HadUnsupported() const { return m_HadUnsupported; }
    bool UsesShadowVariants() const { return m_UsesShadowVariants; }
    int GetSubProgramCount() const { return int(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[size_t(index)]; }
    uint64_t GetKeywordMask(int index) const { return m_KeywordMasks[size_t(index)]; }

private:
    SubProgram* ChooseSubProgram(uint64_t keywords) const;

    std::vector<SubProgram*> m_SubPrograms;
    std::vector<uint64_t> m_KeywordMasks;
    DenseHashMap<uint64_t, SubProgram*, ShaderKeywordSetHash> m_VariantCache;
    // The one key the cache cannot hold (its empty marker): every keyword on.
    SubProgram* m_AllKeywordsChoice = nullptr;
    bool m_AllKeywordsChosen = false;
    // The last answer, so draws under unchanged keywords skip the hash.
    uint64_t m_LastKeywords = 0;
    SubProgram* m_LastChoice = nullptr;
    bool m_HasLastChoice = false;
    int m_SingleIndex = -1;
    int m_Kind;
    bool m_HasPrograms = false;
    bool m_HadUnsupported = false;
    bool m_UsesShadowVariants = false;
};
}
