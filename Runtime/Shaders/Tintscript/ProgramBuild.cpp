// Programs from their parsed variants: which variants the device keeps, and
// each variant's parameters, constant buffers and vertex-channel inputs.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Tintscript/ChannelBindings.h"
#include "Runtime/Shaders/Tintscript/ShaderBuild.h"

namespace Tintscript
{
namespace
{
// Without a device the null renderer is reported, and BuildProgram then lets variants through its
// native shadow test without asking for the capabilities.
int CurrentRenderer() { return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull; }

// The distinct parameter tables of a variant (one when they are shared).
std::vector<GpuProgramParameters*> ParameterTables(SubProgram& subProgram)
{
    // Tables are compared by address. If several set indices return the same object it is listed
    // once; otherwise every parameter would be added to it repeatedly. The pointers belong to the
    // sub-program and are valid only while it lives.
    std::vector<GpuProgramParameters*> tables;
    for (int i = 0; i < SubProgram::kParameterSetCount; ++i)
    {
        GpuProgramParameters* table = &subProgram.GetParameters(i);
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
            tables.push_back(table);
    }
    return tables;
}

// Runs once with constantBuffer -1 for parameters outside any buffer, then once per constant
// buffer with that buffer's index. Uses go to the pass set only, not to the sub-shader's property
// list.
void AddValueParameters(const std::vector<GpuProgramParameters*>& tables, const std::vector<ParserValueParameter>& vectors,
                        const std::vector<ParserValueParameter>& matrices, int constantBuffer, PassPropertyUse& passProperties)
{
    for (const ParserValueParameter& p : vectors)
    {
        for (GpuProgramParameters* table : tables)
            table->AddVectorParam(p.name.c_str(), p.type, p.index, p.columns, constantBuffer, nullptr);
        // The use is recorded once per parameter, outside the table loop. A parameter with a
        // single column still counts as a whole vector.
        AddPassPropertyUse(passProperties, GetFastPropertyNameID(p.name.c_str()), kPropertyBytesVector);
    }
    for (const ParserValueParameter& p : matrices)
    {
        for (GpuProgramParameters* table : tables)
            table->AddMatrixParam(p.name.c_str(), p.type, p.index, p.rows, p.columns, constantBuffer, nullptr);
        AddPassPropertyUse(passProperties, GetFastPropertyNameID(p.name.c_str()), kPropertyBytesProgramMatrix);
    }
}

// Declared sizes round up to whole 16-byte registers; a negative size is empty.
int RoundConstantBufferSize(int size)
{
    if (size <= 0)
        return 0;
    // Adding 15 and clearing the low four bits rounds up: 20 becomes 35 and then 32, while 16
    // stays 16. The sum is made in 64 bits because a size close to INT_MAX would overflow an int.
    const int64_t rounded = (int64_t(size) + 15) & ~int64_t(15);
    // The cap is 2147483632, the largest multiple of 16 that fits in an int, so even a capped size
    // is whole registers.
    return rounded > INT_MAX ? INT_MAX & ~15 : int(rounded);
}
}

// The caller owns the result: BuildProgram either hands it to the Program or deletes it. Support
// is not reported here but read afterwards from the GPU program.
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PassPropertyUse& passProperties)
{
    SubProgram* subProgram = new SubProgram(parsed.text);

    // The device's description of the program's inputs wins over the source's bindings.
    ShaderChannelBinding& channels = subProgram->GetChannels();
    if (channels.GetTargetMap() == 0)
    {
        CopyChannelBindings(channels, parsed.channels);
        // When neither the device nor the source binds anything, the vertex channel is bound by
        // itself, so the variant still has an input.
        if (channels.GetTargetMap() == 0)
            channels.Bind(kShaderChannelVertex, 1);
    }

    const std::vector<GpuProgramParameters*> tables = ParameterTables(*subProgram);
    AddValueParameters(tables, parsed.vectorParams, parsed.matrixParams, -1, passProperties);

    if (!parsed.constantBuffers.empty())
    {
        // Each table is cleared once, before the first buffer is added; clearing inside the buffer
        // loop would drop the buffers added before. When the source declares no buffers, the
        // tables keep what they already hold.
        for (GpuProgramParameters* table : tables)
            table->ClearConstantBuffers();
        for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
        {
            const int nameID = GetFastPropertyNameID(buffer.name.c_str());
            const int size = RoundConstantBufferSize(buffer.size);
            // Bindings are matched by exact name and the last match wins: two bindings of one name
            // with indices 0 and 2 give 2. A buffer without a binding keeps -1.
            int bindIndex = -1;
            for (const ParserConstantBufferBinding& binding : parsed.constantBufferBindings)
                if (binding.name == buffer.name)
                    bindIndex = binding.bindIndex;
            if (IsGfxDevice())
                GetGfxDevice().SetConstantBufferInfo(nameID, size);
            // The index from the last table serves all of them. This relies on the tables
            // agreeing, which is why they are cleared together and receive the same buffers in the
            // same order.
            int index = -1;
            for (GpuProgramParameters* table : tables)
                index = table->AddConstantBuffer(nameID, size, bindIndex);
            AddValueParameters(tables, buffer.vectorParams, buffer.matrixParams, index, passProperties);
        }
    }
    // By this point all value parameters and constant buffers are in the tables; only texture and
    // buffer parameters are added afterwards.
    for (GpuProgramParameters* table : tables)
        table->MakeReady();

    for (const ParserTextureParameter& p : parsed.textureParams)
    {
        for (GpuProgramParameters* table : tables)
            table->AddTextureParam(p.index, p.samplerIndex, p.name.c_str(), p.dimension, nullptr);
        AddPassPropertyUse(passProperties, GetFastPropertyNameID(p.name.c_str()), kPropertyBytesTexture);
    }
    GpuProgram* gpu = subProgram->GetGpuProgram();
    // Using exactly the maximum is still accepted: with a limit of 16, the 17th texture parameter
    // marks the program. The variant is still returned, and BuildProgram then files it as
    // unsupported.
    if (gpu != nullptr && int(parsed.textureParams.size()) > GetGraphicsCaps().maxTextureUnits)
        gpu->MarkNotSupported();

    for (const ParserBufferParameter& p : parsed.bufferParams)
    {
        for (GpuProgramParameters* table : tables)
            table->AddBufferParam(p.index, p.name.c_str(), nullptr);
        AddPassPropertyUse(passProperties, GetFastPropertyNameID(p.name.c_str()), kPropertyBytesBuffer);
    }
    return subProgram;
}

// Works in two steps, because the Program is constructed with its final variant count: first the
// variants are built and grouped by mask, then each group's choice is counted and added. The
// caller receives a reference it must release.
Program* BuildProgram(const ParserProgram& parsed, int kind, int singleIndex, ShaderErrors& errors,
                      PassPropertyUse& passProperties)
{
    static const int s_ShadowsNative = GetShaderKeywordIndex("SHADOWS_NATIVE");
    // Shifting a 64-bit value by 64 or more is undefined, so a keyword without a slot gives bit 0,
    // and then no variant counts as needing native shadows.
    const uint64_t nativeBit = s_ShadowsNative < kMaxShaderKeywords ? uint64_t(1) << s_ShadowsNative : 0;
    const int renderer = CurrentRenderer();

    // Each keyword mask in order of first appearance, with its variants the
    // device can run and those it cannot.
    struct MaskVariants
    {
        uint64_t mask;
        std::vector<SubProgram*> supported;
        std::vector<SubProgram*> unsupported;
    };
    std::vector<MaskVariants> masks;
    for (const std::unique_ptr<ParserSubProgram>& sub : parsed.subPrograms)
    {
        // Masks 5, 0, 5 give two entries: 5 with two variants, then 0 with one.
        std::vector<MaskVariants>::iterator entry =
            std::find_if(masks.begin(), masks.end(), [&](const MaskVariants& m) { return m.mask == sub->keywordMask; });
        if (entry == masks.end())
        {
            masks.push_back(MaskVariants{sub->keywordMask, {}, {}});
            // push_back may move the array, so the iterator is taken again. The entry exists
            // before the filters below run; a mask whose variants are all skipped stays empty and
            // adds nothing to the count.
            entry = masks.end() - 1;
        }
        const bool nativeShadowsOk =
            renderer == kGfxRendererNull || GetGraphicsCaps().hasNativeShadowMaps || (sub->keywordMask & nativeBit) == 0;
        // Variants skipped here are never built, so their parameters do not enter the pass's
        // property use. A variant that is built and dropped later has already added its own.
        if (!nativeShadowsOk || !IsGpuProgramUsable(sub->text))
            continue;
        SubProgram* built = BuildSubProgram(*sub, errors, passProperties);
        GpuProgram* gpu = built->GetGpuProgram();
        // A variant without a GPU program is treated as unsupported.
        if (gpu != nullptr && gpu->IsSupported())
            entry->supported.push_back(built);
        else
            entry->unsupported.push_back(built);
    }

    // The choice must match the one in the loop below: a mask with 2 supported and 1 unsupported
    // variants counts 2, and one with 0 and 3 counts 3.
    int count = 0;
    for (const MaskVariants& m : masks)
        count += int(m.supported.empty() ? m.unsupported.size() : m.supported.size());
    Program* program = new Program(count, kind);
    program->SetSingleIndex(singleIndex);
    for (MaskVariants& m : masks)
    {
        // A mask's unsupported variants are used only when it has no supported one.
        std::vector<SubProgram*>& chosen = m.supported.empty() ? m.unsupported : m.supported;
        std::vector<SubProgram*>& dropped = m.supported.empty() ? m.supported : m.unsupported;
        // The 64-bit mask is passed as low and high halves: keyword bit 33 arrives as bit 1 of the
        // second word.
        for (SubProgram* sub : chosen)
            program->AddSubProgram(sub, uint32_t(m.mask), uint32_t(m.mask >> 32));
        // Dropped variants were never given to the program, so they are freed here. When the
        // unsupported ones are chosen, this list is empty.
        for (SubProgram* sub : dropped)
            delete sub;
    }
    return program;
}
}
