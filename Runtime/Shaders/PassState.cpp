// Pass states: device state objects per set of resolved values, program
// selection for the keywords in force, and application to the device.
#include "Runtime/Shaders/PassState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace Tintscript
{
namespace
{
// Read at each application by the passes whose own fogMode is -1. One value serves all passes.
int s_GlobalFogMode = kFogDisabled;
// While true, applying a pass leaves out SetStencilState, and the device keeps the stencil state
// it had.
bool s_StencilSuspended = false;

// Parameter buffers up to this size stay on the stack.
enum
{
    kStackValueBytes = 1984
};

// A nameID of -1 marks a literal, which needs no sheet. Any other ID is looked up at the time of
// the call, so the result can differ between sheets.
float ResolveValue(const FloatValue& value, const PropertySheet* sheet)
{
    if (value.nameID == -1)
        return value.constant;
    PropertySource source;
    return ResolveFloatProperty(sheet, value.nameID, &source);
}

// Truncated towards zero, then clamped; NaN counts as 0.
int ToClampedInt(float value, int low, int high)
{
    // NaN is the one value unequal to itself. It becomes 0, or the bound nearest to 0 when the
    // range leaves 0 out.
    if (!(value == value))
        return low > 0 ? low : (high < 0 ? high : 0);
    const float t = std::trunc(value);
    // Both bounds are tested as floats because converting an out-of-range float to int is
    // undefined. 2147483647 rounds up to 2147483648.0f, so >= stops that value too. In the range 0
    // to 10, 3.9 gives 3, -0.7 gives 0 and 12.9 gives 10.
    if (t <= float(low))
        return low;
    if (t >= float(high))
        return high;
    return int(t);
}

// The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
int ToInt(float value) { return ToClampedInt(value, -2147483647 - 1, 2147483647); }

// A block counts as unset only when it consists of literal zeros. A named property makes it set,
// even if that property later resolves to 0.
bool IsUnset(const FloatValue (&block)[kStencilOpCount])
{
    for (const FloatValue& value : block)
        if (value.nameID != -1 || value.constant != 0.0f)
            return false;
    return true;
}

// The cast turns negative IDs into large numbers, so -2 becomes 0xFFFFFFFE and fails the same
// upper limit.
bool IsOrdinaryID(int nameID) { return nameID != -1 && uint32_t(nameID) <= 0x3FFFFFFFu; }

void AddOnce(std::vector<int>& list, int nameID)
{
    if (std::find(list.begin(), list.end(), nameID) == list.end())
        list.push_back(nameID);
}

// Each selected variant's program and the device's parameter set for the
// variant index (the device makes the set when it is missing and answers the
// one it has).
void SelectParameters(GfxDevice& device, int variant, SubProgram* const selected[kProgramSlotCount],
                      GpuProgram* programs[kShaderTypeCount], GpuProgramParameters* parameters[kShaderTypeCount])
{
    // The device may have no threadable side; parameter set 0 is then used for every program.
    GfxThreadableDevice* threadable = device.AsThreadableDevice();
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        // Slots without a usable program end as null. Only the program slots are written, so
        // callers clear the rest of the arrays themselves.
        programs[slot] = nullptr;
        parameters[slot] = nullptr;
        SubProgram* subProgram = selected[slot];
        if (subProgram == nullptr || subProgram->GetGpuProgram() == nullptr)
            continue;
        ProgramKindEntry& entry = subProgram->GetEntry();
        // Variant 0 takes set 0 without asking the device, and an answer outside the entry's sets
        // falls back to set 0 as well.
        const int prepared = variant > 0 && threadable != nullptr ? threadable->CreateShaderParameters(entry, variant) : 0;
        programs[slot] = entry.program;
        parameters[slot] = entry.parameters[prepared >= 0 && prepared < SubProgram::kParameterSetCount ? prepared : 0];
    }
}

// A list whose values are all vectors the drawn sheet holds, copied through the
// binding the sheet keeps for it; false when PrepareValuesBound must write them
// (no sheet, a list made ready again, a stale or missing binding, textures or buffers).
inline bool CopyBoundVectors(GpuProgramParameters& params, const PropertySheet* sheet, uint8_t* out)
{
    if (sheet == nullptr || params.GetState() == GpuProgramParameters::kChanged)
        return false;
    const ValueBinding& binding = sheet->GetValueBinding(params.GetSerial());
    // The sources are raw pointers to values, so they are followed only while both layouts equal
    // those recorded in the binding.
    if (!binding.vectorsOnly || binding.sheetLayout != sheet->GetLayout() || binding.sharedLayout != GetSharedPropertyLayout() ||
        !params.GetTextureParams().empty() || !params.GetBufferParams().empty())
        return false;
    const ValueBinding::Source* source = binding.sources.data();
    const ValueBinding::Source* const end = source + binding.sources.size();
    // Two vectors, 32 bytes, per round and a possible odd one after the loop: 5 sources take two
    // rounds and a last copy, 80 bytes in all. The output must have room for 16 bytes per source.
    for (; end - source >= 2; source += 2, out += 8 * sizeof(float))
    {
        std::memcpy(out, source[0].from, 4 * sizeof(float));
        std::memcpy(out + 4 * sizeof(float), source[1].from, 4 * sizeof(float));
    }
    if (source != end)
        std::memcpy(out, source->from, 4 * sizeof(float));
    return true;
}

// Resolves each program's values from the sheets (through the bindings the
// drawn sheet keeps) into buffers (on the stack while they fit) and hands programs, parameters and values to the device.
// Out of line: warm passes do not need its buffers on their stack.
[[gnu::noinline]] void SetThreadablePrograms(GfxThreadableDevice& threadable, GpuProgram* const programs[kShaderTypeCount],
                                             GpuProgramParameters* const parameters[kShaderTypeCount], const int* slots,
                                             int slotCount, const PropertySheet* sheet)
{
    const uint8_t* values[kShaderTypeCount] = {};
    alignas(16) uint8_t stackValues[kStackValueBytes];
    int stackUsed = 0;
    // Only the first heapCount pointers are ever set, and the loop at the end frees exactly those.
    uint8_t* heapValues[kShaderTypeCount];
    int heapCount = 0;
    for (int i = 0; i < slotCount; ++i)
    {
        const int slot = slots[i];
        GpuProgramParameters* params = parameters[slot];
        const int size = params->GetValuesSize();
        // A list without values keeps the null pointer it got above.
        if (size <= 0)
            continue;
        uint8_t* buffer;
        // Rounding up to 16 keeps the next buffer on the stack aligned: 20 bytes take 32.
        const int aligned = (size + 15) & ~15;
        // Each buffer is tried on its own, so a smaller one can still use the stack after a larger
        // one went to the heap. Sizes 1900, 100 and 64 round to 1904, 112 and 64; the second goes
        // to the heap and the third ends at 1968.
        if (stackUsed + aligned <= kStackValueBytes)
        {
            buffer = stackValues + stackUsed;
            stackUsed += aligned;
        }
        else
            buffer = heapValues[heapCount++] = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemTempAlloc, size_t(aligned), 16));
        if (!CopyBoundVectors(*params, sheet, buffer))
            params->PrepareValuesBound(sheet, buffer);
        values[slot] = buffer;
    }
    // The buffers are freed or leave scope right after this, so the device has to finish reading
    // the values during the call.
    threadable.SetShadersThreadable(programs, parameters, values);
    for (int i = 0; i < heapCount; ++i)
        NORVA_FREE(kMemTempAlloc, heapValues[i]);
}

// The parameter set index programs use on the device: its variant on the GLES
// devices, else 0.
inline int ProgramVariantOf(GfxDevice& device)
{
    // On other renderers the result is 0, and a negative index counts as 0 too. The result is part
    // of what makes a warm pass still usable.
    const int renderer = device.GetRenderer();
    if (renderer == 0 || renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Alt ||
        renderer == kGfxRendererOpenGLES30)
        return std::max(0, device.GetProgramVariantIndex());
    return 0;
}

// The slots of the parameters that are there.
int ListParameterSlots(GpuProgramParameters* const parameters[kShaderTypeCount], int slots[kShaderTypeCount])
{
    // Fills the front of the array in ascending slot order and returns the count; entries past it
    // are not set.
    int count = 0;
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
        if (parameters[slot] != nullptr)
            slots[count++] = slot;
    return count;
}
}

void SetGlobalFogMode(int mode) { s_GlobalFogMode = mode; }
int GetGlobalFogMode() { return s_GlobalFogMode; }
void SetPassStencilStatesSuspended(bool suspended) { s_StencilSuspended = suspended; }
bool ArePassStencilStatesSuspended() { return s_StencilSuspended; }

PassState::PassState()
{
    // AttachProgram releases whatever pointer a slot holds, so the slots must start as null.
    for (Program*& program : m_Programs)
        program = nullptr;
    // The values of a pass that states nothing: opaque, depth-tested, back faces culled.
    blend[kBlendSrcColor].constant = 1.0f;
    blend[kBlendSrcAlpha].constant = 1.0f;
    blend[kBlendWriteMask].constant = 15.0f;
    depth[kDepthWrite].constant = 1.0f;
    depth[kDepthFunc].constant = 4.0f;
    raster[kRasterCull].constant = 2.0f;
    stencilMasks[kStencilReadMask].constant = 255.0f;
    stencilMasks[kStencilWriteMask].constant = 255.0f;
    // Only the fourth component is changed, so each of these colours starts with an alpha of 1.
    for (VectorValue* color : {&constantColor, &diffuse, &ambient, &specular, &emission})
        color->components[3].constant = 1.0f;
}

// Gives back the references taken in AttachProgram and frees the value buffer that
// PrepareWarmPrograms allocated.
PassState::~PassState()
{
    ReleasePrograms();
    if (m_WarmValues != nullptr)
        NORVA_FREE(kMemShader, m_WarmValues);
}

// Returns the position of the states for a key and makes them when the key is new. For a known key
// the sheet is not read, so equal keys must stand for equal resolved values.
int PassState::CreateDeviceStates(uint32_t key, const PropertySheet* sheet)
{
    for (size_t i = 0; i < m_DeviceStates.size(); ++i)
        if (m_DeviceStates[i].key == key)
            return int(i);

    float b[kBlendValueCount];
    for (int i = 0; i < kBlendValueCount; ++i)
        b[i] = ResolveValue(blend[i], sheet);
    GfxBlendState blendDesc;
    // Clamping comes before the narrowing cast, so a property of 300 gives 10 and not its low 8
    // bits, and -3 gives 0.
    blendDesc.srcBlend = uint8_t(ToClampedInt(b[kBlendSrcColor], 0, 10));
    blendDesc.dstBlend = uint8_t(ToClampedInt(b[kBlendDstColor], 0, 10));
    blendDesc.srcBlendAlpha = uint8_t(ToClampedInt(b[kBlendSrcAlpha], 0, 10));
    blendDesc.dstBlendAlpha = uint8_t(ToClampedInt(b[kBlendDstAlpha], 0, 10));
    blendDesc.blendOp = uint8_t(ToClampedInt(b[kBlendColorOp], 0, 20));
    blendDesc.blendOpAlpha = uint8_t(ToClampedInt(b[kBlendAlphaOp], 0, 20));
    blendDesc.renderTargetWriteMask = uint8_t(ToClampedInt(b[kBlendWriteMask], 0, 15));
    blendDesc.alphaTest = uint8_t(ToClampedInt(b[kBlendAlphaTestFunc], 0, 8));
    // Anything other than 0 turns the flag on, fractions and NaN included.
    blendDesc.alphaToMask = b[kBlendAlphaToCoverage] != 0.0f;

    GfxDepthState depthDesc;
    depthDesc.depthWrite = ResolveValue(depth[kDepthWrite], sheet) != 0.0f;
    depthDesc.depthFunc = uint8_t(ToClampedInt(ResolveValue(depth[kDepthFunc], sheet), 0, 8));

    GfxRasterState rasterDesc;
    // The clamp leaves only 0, 1 and 2, which the choice of stencil blocks below relies on.
    rasterDesc.cullMode = ToClampedInt(ResolveValue(raster[kRasterCull], sheet), 0, 2);
    rasterDesc.depthBias = ToInt(ResolveValue(raster[kRasterDepthBias], sheet));
    rasterDesc.slopeScaledDepthBias = ResolveValue(raster[kRasterSlopeDepthBias], sheet);

    GfxStencilState stencilDesc;
    // Masks keep their low 8 bits instead of being clamped: 256 gives 0 and -1 gives 255.
    stencilDesc.readMask = uint8_t(ToInt(ResolveValue(stencilMasks[kStencilReadMask], sheet)) & 0xFF);
    stencilDesc.writeMask = uint8_t(ToInt(ResolveValue(stencilMasks[kStencilWriteMask], sheet)) & 0xFF);
    // The both-faces block stands for the faces that are drawn.
    const FloatValue(*front)[kStencilOpCount] = &stencil[kStencilFrontFaces];
    const FloatValue(*back)[kStencilOpCount] = &stencil[kStencilBackFaces];
    // A stated both-faces block replaces the back block for cull mode 1, the front block for 2 and
    // both for 0. The side it does not replace keeps its own block.
    if (!IsUnset(stencil[kStencilBothFaces]))
    {
        if (rasterDesc.cullMode == 1)
            back = &stencil[kStencilBothFaces];
        else if (rasterDesc.cullMode == 0)
            front = back = &stencil[kStencilBothFaces];
        else
            front = &stencil[kStencilBothFaces];
    }
    // Either side enables the stencil test. A side that states nothing keeps the values a new
    // GfxStencilState has.
    if (!IsUnset(*front))
    {
        stencilDesc.stencilEnable = 1;
        stencilDesc.stencilFuncFront = uint8_t(ToClampedInt(ResolveValue((*front)[kStencilCompare], sheet), 0, 8));
        stencilDesc.stencilPassOpFront = uint8_t(ToClampedInt(ResolveValue((*front)[kStencilPass], sheet), 0, 7));
        stencilDesc.stencilFailOpFront = uint8_t(ToClampedInt(ResolveValue((*front)[kStencilFail], sheet), 0, 7));
        stencilDesc.stencilZFailOpFront = uint8_t(ToClampedInt(ResolveValue((*front)[kStencilDepthFail], sheet), 0, 7));
    }
    if (!IsUnset(*back))
    {
        stencilDesc.stencilEnable = 1;
        stencilDesc.stencilFuncBack = uint8_t(ToClampedInt(ResolveValue((*back)[kStencilCompare], sheet), 0, 8));
        stencilDesc.stencilPassOpBack = uint8_t(ToClampedInt(ResolveValue((*back)[kStencilPass], sheet), 0, 7));
        stencilDesc.stencilFailOpBack = uint8_t(ToClampedInt(ResolveValue((*back)[kStencilFail], sheet), 0, 7));
        stencilDesc.stencilZFailOpBack = uint8_t(ToClampedInt(ResolveValue((*back)[kStencilDepthFail], sheet), 0, 7));
    }

    PassDeviceStates entry;
    entry.key = key;
    // The entry is listed even without a device, so the returned position is valid; IsSupported
    // allows for a null blend state.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        entry.blend = device.CreateBlendState(blendDesc);
        entry.depth = device.CreateDepthState(depthDesc);
        entry.raster = device.CreateRasterState(rasterDesc);
        entry.stencil = device.CreateStencilState(stencilDesc);
    }
    // Entries are only appended, so positions handed out earlier stay right, but references into
    // the vector may not survive this call.
    m_DeviceStates.push_back(entry);
    return int(m_DeviceStates.size() - 1);
}

// Records which properties the device states depend on and whether the key must be worked out at
// each draw. The alpha test and stencil references are left out because they are passed along when
// a state is set and are not part of it. The caller's list is added to, not cleared.
void PassState::CollectPropertyUse(const PropertySheet* defaults, std::vector<int>& shaderPropertyIDs)
{
    m_StatePropertyIDs.clear();
    m_ResolvePerDraw = false;
    const auto note = [&](const FloatValue& value) {
        if (!IsOrdinaryID(value.nameID))
            return;
        AddOnce(m_StatePropertyIDs, value.nameID);
        // A property without a float default makes Apply hash the drawn sheet's values. Null
        // defaults do the same for every property noted.
        if (defaults == nullptr || defaults->FindFloat(value.nameID) == nullptr)
            m_ResolvePerDraw = true;
    };
    for (const FloatValue& value : blend)
        note(value);
    for (const FloatValue& value : depth)
        note(value);
    for (const FloatValue& value : raster)
        note(value);
    for (const FloatValue& value : stencilMasks)
        note(value);
    for (const auto& block : stencil)
        for (const FloatValue& value : block)
            note(value);
    for (int nameID : m_StatePropertyIDs)
        AddOnce(shaderPropertyIDs, nameID);
}

// Takes a reference of its own to the program and returns what Prepare answers. A null program, a
// bad slot or an unsupported program gives 0 and leaves the slot as it was.
uint32_t PassState::AttachProgram(int slot, Program* program)
{
    if (program == nullptr || slot < 0 || slot >= kProgramSlotCount)
        return 0;
    if (!program->IsSupported())
    {
        // Nothing here resets this flag, so one unsupported program makes IsSupported false from
        // then on.
        m_ProgramMissing = true;
        return 0;
    }
    // The new reference comes before the old one is released; attaching the same program again
    // could otherwise drop its last reference.
    program->AddRef();
    // The warm selection may hold variants of the program about to be replaced.
    m_Warm.valid = false;
    if (m_Programs[slot] != nullptr)
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
    return program->Prepare();
}

// Fills every slot even when the answer is false, so callers must not use a partial selection. A
// slot without a program is not a failure; a program without a matching variant is.
bool PassState::SelectVariants(uint64_t keywords, SubProgram* out[kProgramSlotCount]) const
{
    bool missing = false;
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        out[slot] = nullptr;
        if (m_Programs[slot] == nullptr)
            continue;
        out[slot] = m_Programs[slot]->GetMatchingSubProgram(keywords);
        if (out[slot] == nullptr)
            missing = true;
    }
    const SubProgram* fragment = out[kFragmentProgramSlot];
    // A fragment program of type 6 with no vertex variant beside it is refused as well, though
    // each variant was found.
    const bool fragmentOnly = out[kVertexProgramSlot] == nullptr && fragment != nullptr && fragment->GetGpuProgram() != nullptr &&
                              fragment->GetGpuProgram()->GetProgramType() == 6;
    return !missing && !fragmentOnly;
}

void PassState::SelectPrograms(Shader* owner, SubProgram* out[kProgramSlotCount]) const
{
    if (SelectVariants(GetGlobalShaderKeywords().GetMask(), out))
        return;

    // Draw with the error shader's first pass until the shader is demoted.
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
        out[slot] = nullptr;
    Shader* errorShader = Shader::GetDefault();
    const RuntimeShader* errorRuntime = errorShader ? errorShader->GetRuntimeShaderIfParsed() : nullptr;
    // Each step may be unavailable; the slots then stay null and the pass is applied without
    // programs.
    if (errorRuntime != nullptr && errorRuntime->GetSubShaderCount() > 0 && errorRuntime->GetActiveSubShader().GetPassCount() > 0)
    {
        const PassState& errorState = errorRuntime->GetActiveSubShader().GetPass(0).state;
        for (int slot = 0; slot < kProgramSlotCount; ++slot)
            if (Program* program = errorState.m_Programs[slot]; program != nullptr && program->GetSubProgramCount() > 0)
                out[slot] = program->GetSubProgram(0);
    }
    // Only queues the owner, so this draw still finishes with the selection made above.
    if (owner != nullptr)
        Shader::QueueUnsupported(owner);
}

// Stores the selection, parameter lists and buffer layout for one device, keyword mask and
// variant. Later applications with the same three only resolve values. On failure the caller turns
// to SelectPrograms.
bool PassState::PrepareWarmPrograms(GfxDevice& device, uint64_t keywords, int variant)
{
    m_Warm = WarmPrograms();
    if (!SelectVariants(keywords, m_Warm.selected))
        return false;
    SelectParameters(device, variant, m_Warm.selected, m_Warm.programs, m_Warm.parameters);
    m_Warm.parameterSlotCount = ListParameterSlots(m_Warm.parameters, m_Warm.parameterSlots);
    size_t bytes = 0;
    for (int i = 0; i < m_Warm.parameterSlotCount; ++i)
    {
        WarmPrograms::Slot& slot = m_Warm.slots[i];
        slot.slot = m_Warm.parameterSlots[i];
        slot.parameters = m_Warm.parameters[slot.slot];
        slot.offset = uint32_t(bytes);
        // Each list gets a 16-byte aligned share of one buffer: sizes 20, 0 and 64 give capacities
        // 32, 0 and 64 at offsets 0, 32 and 32, and 96 bytes in all.
        slot.capacity = uint32_t((std::max(0, slot.parameters->GetValuesSize()) + 15) & ~15);
        bytes += slot.capacity;
    }
    // The buffer grows but never shrinks. Its old contents need no copy because SetWarmPrograms
    // writes the values again each time.
    if (bytes > m_WarmValueBytes)
    {
        if (m_WarmValues != nullptr)
            NORVA_FREE(kMemShader, m_WarmValues);
        m_WarmValues = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemShader, bytes, 16));
        m_WarmValueBytes = bytes;
    }
    m_Warm.device = &device;
    m_Warm.threadable = device.AsThreadableDevice();
    m_Warm.keywords = keywords;
    m_Warm.variant = variant;
    // Raised last, when everything that depends on it has been filled in.
    m_Warm.valid = true;
    return true;
}

// Resolves the values into the pass's own buffer and hands over the prepared programs. It returns
// false before touching the device when a list no longer fits, which leaves the caller free to use
// SetThreadablePrograms.
[[gnu::always_inline]] inline bool PassState::SetWarmPrograms(GfxThreadableDevice& threadable, const PropertySheet* sheet)
{
    for (int i = 0; i < m_Warm.parameterSlotCount; ++i)
    {
        const WarmPrograms::Slot& slot = m_Warm.slots[i];
        const int size = slot.parameters->GetValuesSize();
        if (size <= 0)
        {
            // Replaces a pointer that an earlier application may have left for this slot.
            m_Warm.values[slot.slot] = nullptr;
            continue;
        }
        // The size is read anew because it can differ from the one at preparation. A list prepared
        // at 20 bytes has room for 32; at 33 it is turned down, since it would run into the next
        // slot's share.
        if (uint32_t(size) > slot.capacity)
            return false;
        uint8_t* out = m_WarmValues + slot.offset;
        if (!CopyBoundVectors(*slot.parameters, sheet, out))
            slot.parameters->PrepareValuesBound(sheet, out);
        m_Warm.values[slot.slot] = out;
    }
    // The next application overwrites the same buffer, so the device must not go on reading these
    // values after the call.
    threadable.SetShadersThreadable(m_Warm.programs, m_Warm.parameters, m_Warm.values);
    return true;
}

// Runs once, at the first application. Literals changed afterwards have no effect where the copy
// is used, so the pass's values must be final by then.
void PassState::TakeConstantValues()
{
    const auto constant = [](const VectorValue& value) {
        return Vector4f(value.components[0].constant, value.components[1].constant, value.components[2].constant,
                        value.components[3].constant);
    };
    m_Constants = ConstantValues();
    m_Constants.taken = true;
    // The device takes the five material values in one call, so a single named property sends them
    // all through per-draw resolution.
    m_Constants.material =
        ambient.IsConstant() && diffuse.IsConstant() && specular.IsConstant() && emission.IsConstant() && shininess.IsConstant();
    if (m_Constants.material)
    {
        m_Constants.ambientValue = constant(ambient);
        m_Constants.diffuseValue = constant(diffuse);
        m_Constants.specularValue = constant(specular);
        m_Constants.emissionValue = constant(emission);
        m_Constants.shininessValue = shininess.constant;
    }
    m_Constants.color = constantColor.IsConstant();
    if (m_Constants.color)
        m_Constants.colorValue = constant(constantColor);
    m_Constants.alphaReference = alphaTestReference.IsConstant();
    // Copied whether constant or not; the flag beside it says if the value may be used.
    m_Constants.alphaReferenceValue = alphaTestReference.constant;
    m_Constants.stencilReference = stencilReference.IsConstant();
    m_Constants.stencilReferenceValue = ToInt(stencilReference.constant);
}

// The longer way, taken when the warm check in ApplyToDevice fails. It prepares the pass again, or
// uses the error shader's programs when no full selection exists. The result is the vertex
// variant, which may be null.
SubProgram* PassState::ApplyPrograms(GfxDevice& device, const PropertySheet* sheet, Shader* owner)
{
    SubProgram* vertex = nullptr;
    // A warm pass was prepared on this device: its threadable side is known.
    GfxThreadableDevice* threadable = m_Warm.valid && m_Warm.device == &device ? m_Warm.threadable : device.AsThreadableDevice();
    if (threadable != nullptr)
    {
        const int variant = ProgramVariantOf(device);
        const uint64_t keywords = GetGlobalShaderKeywords().GetMask();
        // Can still be true here, when ApplyToDevice found a list that had outgrown its share.
        // Nothing is prepared again then, and SetThreadablePrograms supplies buffers of the
        // present size.
        const bool warm = m_Warm.valid && m_Warm.device == &device && m_Warm.keywords == keywords && m_Warm.variant == variant;
        if (warm || PrepareWarmPrograms(device, keywords, variant))
        {
            if (!SetWarmPrograms(*threadable, sheet))
                SetThreadablePrograms(*threadable, m_Warm.programs, m_Warm.parameters, m_Warm.parameterSlots,
                                      m_Warm.parameterSlotCount, sheet);
            vertex = m_Warm.selected[kVertexProgramSlot];
        }
        else
        {
            SubProgram* selected[kProgramSlotCount];
            // This selection is not kept in m_Warm, so the next application tries the pass's own
            // programs again.
            SelectPrograms(owner, selected);
            GpuProgram* programs[kShaderTypeCount] = {};
            GpuProgramParameters* parameters[kShaderTypeCount] = {};
            SelectParameters(device, variant, selected, programs, parameters);
            int slots[kShaderTypeCount];
            const int slotCount = ListParameterSlots(parameters, slots);
            SetThreadablePrograms(*threadable, programs, parameters, slots, slotCount, sheet);
            vertex = selected[kVertexProgramSlot];
        }
    }
    else
    {
        SubProgram* selected[kProgramSlotCount];
        SelectPrograms(owner, selected);
        // Without a threadable side the device gets the entries and the sheet and no resolved
        // values.
        ProgramKindEntry* programs[kShaderTypeCount] = {};
        for (int slot = 0; slot < kProgramSlotCount; ++slot)
            programs[slot] = selected[slot] && selected[slot]->GetGpuProgram() ? &selected[slot]->GetEntry() : nullptr;
        device.SetShadersMainThread(programs, sheet);
        vertex = selected[kVertexProgramSlot];
    }

    return vertex;
}

const ShaderChannelBinding* PassState::Apply(uint32_t key, const PropertySheet* sheet, Shader* owner)
{
    return Apply(GetGfxDevice(), key, sheet, owner);
}

// Sets fog, programs, material, colour and then the device states, and returns the vertex
// variant's channels. It is inlined into its callers, while the rarer steps stay in ApplyPrograms.
[[gnu::always_inline]] inline const ShaderChannelBinding* PassState::ApplyToDevice(GfxDevice& device, uint32_t key,
                                                                                   const PropertySheet* sheet, Shader* owner)
{
    // Only -1 defers to the global mode; a pass that states kFogDisabled stays without fog
    // whatever the global mode is.
    const int mode = fogMode == -1 ? s_GlobalFogMode : fogMode;
    if (mode == kFogDisabled)
        device.DisableFog();
    else
        ApplyDeviceFog(mode, fogColor, fogDensity, fogStart, fogEnd, sheet);

    // SetWarmPrograms has to be the last test in the condition: it acts on the device, and the
    // stored lists apply only once device, keywords and variant have matched.
    SubProgram* vertex;
    // A warm pass on the same device, keywords and variant: its programs and
    // parameter sets are known, only their values are resolved.
    if (m_Warm.valid && m_Warm.device == &device && m_Warm.keywords == GetGlobalShaderKeywords().GetMask() &&
        m_Warm.variant == ProgramVariantOf(device) && SetWarmPrograms(*m_Warm.threadable, sheet))
        vertex = m_Warm.selected[kVertexProgramSlot];
    else
        vertex = ApplyPrograms(device, sheet, owner);

    // Guarantees an entry at position 0, which the lookup below falls back on.
    if (m_DeviceStates.empty())
        CreateDeviceStates(0, sheet);
    if (!m_Constants.taken)
        TakeConstantValues();

    device.SetFixedFunctionLighting(lightingOn, separateSpecular, colorMaterialMode);
    // Without lighting and without a vertex program the material is not sent, and the device keeps
    // its previous one.
    if (lightingOn || m_Programs[kVertexProgramSlot] != nullptr)
    {
        if (m_Constants.material)
            device.SetFixedFunctionMaterial(&m_Constants.ambientValue.x, &m_Constants.diffuseValue.x,
                                            &m_Constants.specularValue.x, &m_Constants.emissionValue.x,
                                            m_Constants.shininessValue);
        else
            ApplyDeviceFixedFunctionMaterial(ambient, diffuse, specular, emission, shininess, sheet);
    }
    if (m_Constants.color)
        device.SetColor(&m_Constants.colorValue.x);
    else
        ApplyDeviceColor(constantColor, sheet);

    int position = -1;
    if (m_ResolvePerDraw)
    {
        // Replaces the caller's key with a hash of the drawn sheet's values. CreateDeviceStates
        // then finds or adds the entry, so the position is never negative on this path.
        key = ComputeStatePropertyHash(m_StatePropertyIDs, sheet);
        position = CreateDeviceStates(key, sheet);
    }
    else if (m_LastStates < m_DeviceStates.size() && m_DeviceStates[m_LastStates].key == key)
        position = int(m_LastStates); // keys are listed once
    else
    {
        // An unknown key leaves the position at -1 and ends with entry 0. With keys 0, 17 and 42
        // listed, 42 gives position 2, which is remembered for the next draw, and 99 gives entry
        // 0.
        for (size_t i = 0; i < m_DeviceStates.size() && position < 0; ++i)
            if (m_DeviceStates[i].key == key)
                position = int(i);
        if (position >= 0)
            m_LastStates = size_t(position);
    }
    // Taken after the last call that can add an entry, because growing the vector would leave the
    // reference dangling.
    const PassDeviceStates& states = m_DeviceStates[size_t(position >= 0 ? position : 0)];
    if (m_Constants.alphaReference)
        device.SetBlendState(states.blend, m_Constants.alphaReferenceValue);
    else
        ApplyDeviceBlendState(states.blend, alphaTestReference, sheet);
    device.SetDepthState(states.depth);
    device.SetRasterState(states.raster);
    // The reference value goes with the state at each draw, so passes that differ only in it can
    // share one state object.
    if (!s_StencilSuspended)
        device.SetStencilState(states.stencil, m_Constants.stencilReference ? m_Constants.stencilReferenceValue
                                                                            : ToInt(ResolveValue(stencilReference, sheet)));

    // Null when no vertex variant was selected. The channels belong to that variant, so the
    // pointer must not outlive it.
    return vertex != nullptr ? &vertex->GetChannels() : nullptr;
}

const ShaderChannelBinding* PassState::Apply(GfxDevice& device, uint32_t key, const PropertySheet* sheet, Shader* owner)
{
    return ApplyToDevice(device, key, sheet, owner);
}

const ShaderChannelBinding* PassState::ApplyWithCombiners(GfxDevice& device, uint32_t key, const PropertySheet* sheet,
                                                          Shader* owner, TextureCombiners* combiners,
                                                          const ShaderChannelBinding* fallback)
{
    const ShaderChannelBinding* binding = ApplyToDevice(device, key, sheet, owner);
    // Asked after the pass is applied, because the answer depends on the programs just set.
    // Combiners are sent only when no fragment shader is active.
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(combiners, sheet);
    return binding != nullptr ? binding : fallback;
}

// Checks the pass against what the device can do, using only the first entry of the device states.
// Entries made later for other keys are not looked at.
bool PassState::IsSupported() const
{
    if (m_ProgramMissing)
        return false;
    // Without created states there is nothing to compare, so only a missing program counts against
    // the pass.
    if (m_DeviceStates.empty() || m_DeviceStates[0].blend == nullptr)
        return true;
    const GfxBlendState& b = m_DeviceStates[0].blend->sourceState;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((b.srcBlend == 3 || b.srcBlend == 6 || b.dstBlend == 2 || b.dstBlend == 4) && !caps.hasMixedBlendFactors)
        return false;
    // Without separate alpha blending the alpha factors and operation must equal the colour ones:
    // factors 5 and 6 for both pass, while 5 and 6 with alpha 1 and 0 fail.
    if (!caps.hasSeparateAlphaBlend &&
        (b.srcBlendAlpha != b.srcBlend || b.dstBlendAlpha != b.dstBlend || b.blendOpAlpha != b.blendOp))
        return false;
    const auto isSubtract = [](int op) { return op == 1 || op == 2; };
    const auto isMinMax = [](int op) { return op == 3 || op == 4; };
    if ((isSubtract(b.blendOp) || isSubtract(b.blendOpAlpha)) && !caps.hasBlendSubtract)
        return false;
    if ((isMinMax(b.blendOp) || isMinMax(b.blendOpAlpha)) && !caps.hasBlendMinMax)
        return false;
    // Looks at the colour operation alone. The upper bound is the limit that CreateDeviceStates
    // clamps to.
    if (b.blendOp >= 5 && b.blendOp <= 20 && !caps.hasBlendLogicOps)
        return false;
    return true;
}

void PassState::ReleasePrograms()
{
    // The warm selection points at variants of the programs released below, so it must not be used
    // again.
    m_Warm.valid = false;
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        // Cleared slots make a second call do nothing, as when the destructor follows an earlier
        // release.
        program = nullptr;
    }
}

// One attached program with shadow variants is enough; empty slots are skipped.
bool PassState::HasShadowVariantProgram() const
{
    for (const Program* program : m_Programs)
        if (program != nullptr && program->UsesShadowVariants())
            return true;
    return false;
}
}
