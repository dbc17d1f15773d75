// The render state of a normal pass: blend, depth, cull and bias, stencil and
// alpha test as values resolved against the sheets when the pass is used, the
// fixed-function lighting, material, colour and fog values, the six program
// slots, and the device state objects cached per set of resolved values.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ShaderProperties/ShaderValues.h"

class GfxDevice;
class GfxThreadableDevice;
class GpuProgram;
class GpuProgramParameters;
class Shader;
class ShaderChannelBinding;
struct TextureCombiners;

namespace Tintscript
{
class PropertySheet;
class Program;
class SubProgram;

enum
{
    kProgramSlotCount = 6,
    kVertexProgramSlot = 1,
    kFragmentProgramSlot = 2
};

// Blend values in order.
enum PassBlendValue
{
    kBlendSrcColor = 0,
    kBlendDstColor,
    kBlendSrcAlpha,
    kBlendDstAlpha,
    kBlendColorOp,
    kBlendAlphaOp,
    kBlendWriteMask,
    kBlendAlphaTestFunc,
    kBlendAlphaToCoverage,
    kBlendValueCount
};

enum PassDepthValue
{
    kDepthWrite = 0,
    kDepthFunc,
    kDepthValueCount
};
enum PassRasterValue
{
    kRasterCull = 0,
    kRasterDepthBias,
    kRasterSlopeDepthBias,
    kRasterValueCount
};
enum PassStencilMask
{
    kStencilReadMask = 0,
    kStencilWriteMask,
    kStencilMaskCount
};
// Stencil blocks: both faces, front faces, back faces; each (compare, pass, fail, depth-fail).
enum PassStencilFace
{
    kStencilBothFaces = 0,
    kStencilFrontFaces,
    kStencilBackFaces,
    kStencilFaceCount
};
enum PassStencilOp
{
    kStencilCompare = 0,
    kStencilPass,
    kStencilFail,
    kStencilDepthFail,
    kStencilOpCount
};

// The device state objects made for one set of resolved values.
struct PassDeviceStates
{
    uint32_t key = 0;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
};

class PassState
{
public:
    PassState();
    // Releases the programs.
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Makes and caches the four state objects for a key not cached yet, from the
    // values resolved against the sheet; answers the cache position.
    int CreateDeviceStates(uint32_t key, const PropertySheet* sheet);
    // Lists the ordinary properties the blend, depth, raster and stencil values
    // read (resolved per draw when the shader's defaults lack one of them) and
    // appends the new ones to the shader's list.
    void CollectPropertyUse(const PropertySheet* defaults, std::vector<int>& shaderPropertyIDs);
    // Stores a supported program in the slot with a reference of its own and
    // answers the vertex channels it needs; an unsupported one marks the state
    // as missing a program (0). Null gives 0.
    uint32_t AttachProgram(int slot, Program* program);
    // The variant of each slot's program for the keywords in force. A pass whose
    // programs cannot serve them draws with the error shader's first pass, and
    // the owning shader is queued for demotion.
    void SelectPrograms(Shader* owner, SubProgram* out[kProgramSlotCount]) const;
    // Fog, programs, fixed-function state, colour and device states to the device;
    // answers the vertex program's channel binding, or null.
    const ShaderChannelBinding* Apply(uint32_t key, const PropertySheet* sheet, Shader* owner);
    // The same on the given device (the current one).
    const ShaderChannelBinding* Apply(GfxDevice& device, uint32_t key, const PropertySheet* sheet, Shader* owner);
    // Apply, then the texture combiners when the device runs no fragment program;
    // answers the fallback binding where Apply answers null.
    const ShaderChannelBinding* ApplyWithCombiners(GfxDevice& device, uint32_t key, const PropertySheet* sheet, Shader* owner,
                                                   TextureCombiners* combiners, const ShaderChannelBinding* fallback);
    // False when a program is missing or the device cannot blend as asked.
    bool IsSupported() const;
    void ReleasePrograms();
    bool HasShadowVariantProgram() const;
    // The device state objects are the device's: forget them (device reset).
    void ReleaseDeviceStates()
    {
        m_DeviceStates.clear();
        m_Warm.valid = false;
        m_Constants.taken = false;
    }

    const std::vector<PassDeviceStates>& GetDeviceStates() const { return m_DeviceStates; }
    const std::vector<int>& GetStatePropertyIDs() const { return m_StatePropertyIDs; }
    bool ResolvesPerDraw() const { return m_ResolvePerDraw; }
    Program* GetProgram(int slot) const { return m_Programs[slot]; }
    bool IsProgramMissing() const { return m_ProgramMissing; }

    // The values, filled by the build from the parse.
    FloatValue alphaTestReference;
    FloatValue shininess;
    VectorValue constantColor;
    VectorValue diffuse;
    VectorValue ambient;
    VectorValue specular;
    VectorValue emission;
    FloatValue stencilReference;
    bool lightingOn = false;
    bool separateSpecular = false;
    FloatValue fogStart;
    FloatValue fogEnd;
    FloatValue fogDensity;
    VectorValue fogColor;
    int fogMode = -1; // -1: the global fog mode
    int colorMaterialMode = 0;
    FloatValue blend[kBlendValueCount];
    FloatValue depth[kDepthValueCount];
    FloatValue raster[kRasterValueCount];
    FloatValue stencilMasks[kStencilMaskCount];
    FloatValue stencil[kStencilFaceCount][kStencilOpCount];

private:
    // What the next draw under the same keywords, variant and device reuses: the
    // chosen variants with the device's parameter sets for them.
    struct WarmPrograms
    {
        bool valid = false;
        const GfxDevice* device = nullptr;
        GfxThreadableDevice* threadable = nullptr;
        uint64_t keywords = 0;
        int variant = 0;
        SubProgram* selected[kProgramSlotCount] = {};
        GpuProgram* programs[kShaderTypeCount] = {};
        GpuProgramParameters* parameters[kShaderTypeCount] = {};
        // The slots that have parameters, in slot order.
        int parameterSlots[kShaderTypeCount] = {};
        int parameterSlotCount = 0;
        // The same with where each slot's values go in the pass's value buffer
        // and how many bytes fit there; the values handed to the device.
        struct Slot
        {
            int slot = 0;
            GpuProgramParameters* parameters = nullptr;
            uint32_t offset = 0;
            uint32_t capacity = 0;
        };
        Slot slots[kShaderTypeCount];
        const uint8_t* values[kShaderTypeCount] = {};
    };
    // The fixed-function values resolved once when none of them reads a property
    // (taken with the first device states, as the state values are).
    struct ConstantValues
    {
        bool taken = false;
        bool material = false;
        bool color = false;
        bool alphaReference = false;
        bool stencilReference = false;
        Vector4f ambientValue, diffuseValue, specularValue, emissionValue, colorValue;
        float shininessValue = 0.0f;
        float alphaReferenceValue = 0.0f;
        int stencilReferenceValue = 0;
    };
    // Each slot's variant for the keywords; false when one is missing or a
    // fragment program stands alone (the error shader must draw).
    bool SelectVariants(uint64_t keywords, SubProgram* out[kProgramSlotCount]) const;
    // Fills the warm programs for the keywords and variant; false when the error
    // shader must draw instead.
    bool PrepareWarmPrograms(GfxDevice& device, uint64_t keywords, int variant);
    const ShaderChannelBinding* ApplyToDevice(GfxDevice& device, uint32_t key, const PropertySheet* sheet, Shader* owner);
    // Selects and sends the programs when the warm ones do not serve (preparing
    // them anew when possible); answers the vertex variant.
    SubProgram* ApplyPrograms(GfxDevice& device, const PropertySheet* sheet, Shader* owner);
    // The warm programs with their values resolved into the value buffer; false
    // (nothing sent) when a list has grown past its place there.
    bool SetWarmPrograms(GfxThreadableDevice& threadable, const PropertySheet* sheet);
    void TakeConstantValues();

    std::vector<PassDeviceStates> m_DeviceStates;
    // Where the last draw's key was found in m_DeviceStates.
    size_t m_LastStates = 0;
    WarmPrograms m_Warm;
    // The warm programs' values, resolved there at every draw (16-byte aligned).
    uint8_t* m_WarmValues = nullptr;
    size_t m_WarmValueBytes = 0;
    ConstantValues m_Constants;
    Program* m_Programs[kProgramSlotCount];
    bool m_ProgramMissing = false;
    std::vector<int> m_StatePropertyIDs;
    bool m_ResolvePerDraw = false;
};

// The fog mode passes with fog mode -1 use (set by the render settings).
void SetGlobalFogMode(int mode);
int GetGlobalFogMode();
// While suspended, passes leave the stencil state alone (the deferred lighting
// loop uses the stencil buffer itself).
void SetPassStencilStatesSuspended(bool suspended);
bool ArePassStencilStatesSuspended();
}
