// The runnable form of a parsed shader: sub-shaders, each a list of passes, the
// property defaults, fallback and dependencies; the choice of the active
// sub-shader under the LOD limit, render queues and tags, pass light modes and
// support tests, pass application and grab passes, and the state hashes that
// materials key their cached device states with.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/ShaderTags.h"

class Shader;

namespace Tintscript
{
class PropertySheet;
class RuntimeShader;
class TexEnv;

enum PassKind
{
    kPassNormal = 0,
    kPassUse = 1, // a UsePass placeholder, never drawn
    kPassGrab = 2,
};

// Light modes of the "LIGHTMODE" tag.
enum PassLightMode
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeCount
};
// "ALWAYS" ... "SHADOWCOLLECTOR"; null outside the table.
const char* GetLightModeName(int lightMode);

// Render queues of the "QUEUE" tag.
enum RenderQueue
{
    kQueueBackground = 1000,
    kQueueGeometry = 2000,
    kQueueAlphaTest = 2450,
    kQueueTransparent = 3000,
    kQueueOverlay = 4000,
};
// A "QUEUE" value: a queue name (any letter case) as a prefix, exactly or followed by
// a signed integer added to it ("Geometry+1" 2001). False when nothing fits.
bool ParseRenderQueue(const char* text, int& queue);

// Render-path bits of a sub-shader: 0 vertex-lit, 1 lightmapped vertex-lit, 2
// forward, 3 deferred lighting.
enum
{
    kRenderPathCount = 4
};

// The sorted property IDs a pass reads, with their byte total.
struct PassPropertyUse
{
    std::vector<int> ids;
    int byteTotal = 0;
};

class RuntimePass
{
public:
    explicit RuntimePass(int kind);
    RuntimePass(const RuntimePass&) = delete;
    RuntimePass& operator=(const RuntimePass&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the pass with its last reference.
    void Release();

    // Light-mode code in bits 16 and up, the "REQUIREOPTIONS" bits below
    // (bit 0 "SOFTVEGETATION"); also stored in the pass.
    uint32_t ComputeLightMode();
    int GetLightModeCode() const { return int(lightMode >> 16); }
    // Whether the device can draw the pass; creates its texture combiners. The
    // messages name the shader being built.
    bool IsSupported(const PropertySheet* defaults);
    // Applies the pass for a draw and answers the channel binding the mesh code
    // feeds; grab passes copy the screen into their texture and answer null.
    const ShaderChannelBinding* ApplyPass(uint32_t stateHash, const PropertySheet* sheet, Shader* owner)
    {
        if (kind != kPassNormal)
            return ApplyOtherPass(stateHash, sheet, owner);
        return ApplyNormalPass(stateHash, sheet, owner);
    }
    // The vertex channels the pass needs (its binding's sources and the extra flags).
    uint32_t UpdateChannelMask(const PropertySheet* sheet);
    // The device objects made for the pass go (graphics device reset).
    void ReleaseDeviceResources();
    // The tag's value ID, -1 when absent.
    int GetTag(int tagNameID) const;

    PassState state;
    ShaderChannelBinding channels;
    uint32_t extraChannelFlags = 0;
    // Source channel bound to every stage whose texture generates no coordinates
    // (-1 none), for passes with a fragment program only.
    int texCoordSource = -1;
    std::string name;
    int kind;
    std::vector<TextureCombinerStage> stages;
    TextureCombiners* combiners = nullptr;
    uint32_t lightMode = 0;
    ShaderTagMap tags;
    int grabTextureID = -1;
    PassPropertyUse propertyUse;

private:
    ~RuntimePass();
    const ShaderChannelBinding* ApplyNormalPass(uint32_t stateHash, const PropertySheet* sheet, Shader* owner)
    {
        return state.ApplyWithCombiners(GetGfxDevice(), stateHash, sheet, owner, combiners, &channels);
    }
    const ShaderChannelBinding* ApplyOtherPass(uint32_t stateHash, const PropertySheet* sheet, Shader* owner);
    const ShaderChannelBinding* ExecuteGrab();

    std::atomic<int> m_RefCount;
};

class RuntimeSubShader
{
public:
    RuntimeSubShader() = default;
    // Releases one reference of every pass.
    ~RuntimeSubShader();
    RuntimeSubShader(const RuntimeSubShader&) = delete;
    RuntimeSubShader& operator=(const RuntimeSubShader&) = delete;

    int GetPassCount() const { return int(passes.size()); }
    RuntimePass& GetPass(int index) const { return *passes[size_t(index)]; }
    int GetTag(int tagNameID) const;

    // Each pass holds one reference for this sub-shader.
    std::vector<RuntimePass*> passes;
    // Passes that lookups and drawing use: shadow passes the device cannot run stay
    // listed but are not counted.
    int validPassCount = 0;
    ShaderTagMap tags;
    uint32_t vertexChannels = 0;
    std::vector<int> propertyIDs;
    int lod = 0;
    uint32_t renderPaths = 0;
    bool hasForwardAdd = false;
    bool forwardAddShadows = false;
    bool needsDefaultPass = false;
    bool castsShadows = true;
    int shadowCasterPass = -1;
    int shadowCollectorPass = -1;
    int renderQueue = -1; // -1: the shader's
};

class RuntimeShader
{
public:
    RuntimeShader();
    // Releases the defaults and destroys the sub-shaders.
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Stores this shader's limit (-1: the global one) and re-chooses when it changed.
    void SetMaximumLOD(int lod);
    int GetMaximumLOD() const { return m_MaximumLOD; }
    // Analyses every sub-shader and chooses the active one, the path sub-shaders,
    // the render queue and the projector flag.
    void Update();
    // The tag's value ID: of the active sub-shader only, or of the first sub-shader
    // that has it; -1 when none does.
    int GetTag(int tagNameID, bool activeOnly) const;
    // The shader name of a dependency, null when there is none.
    const char* FindDependency(const char* dependencyName) const;
    int GetSubShaderRenderQueue(int subShaderIndex) const;
    // A copy of the property defaults for a material.
    PropertySheet* CreateMaterialSheet() const;
    // Appends clones of the fallback shader's sub-shaders, or reports it missing;
    // the shader being built names itself in the message.
    void ResolveFallback(const char* shaderName, std::vector<PPtr<Shader>>& dependencies, bool baked);
    // Reports missing dependencies, removes the sub-shaders the device cannot run
    // and gathers the channels and state properties of the rest.
    void ResolveDependencies(const char* shaderName, std::vector<PPtr<Shader>>& dependencies, bool baked);
    void CreateDeviceStates(uint32_t stateHash, const PropertySheet* sheet);
    void ReleaseDeviceResources();

    int GetSubShaderCount() const { return int(subShaders.size()); }
    RuntimeSubShader& GetSubShader(int index) const { return *subShaders[size_t(index)]; }
    RuntimeSubShader& GetActiveSubShader() const { return *subShaders[size_t(m_ActiveSubShader)]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    int GetPathSubShaderIndex(int path) const { return m_PathSubShaders[path]; }
    int GetRenderQueue() const { return m_RenderQueue; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    const std::vector<int>& GetStatePropertyIDs() const { return m_StatePropertyIDs; }
    const PropertySheet& GetPropertyDefaults() const { return *m_Defaults; }
    PropertySheet& GetPropertyDefaults() { return *m_Defaults; }

    // Owned, in source order with fallback sub-shaders appended.
    std::vector<RuntimeSubShader*> subShaders;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;

private:
    int m_PathSubShaders[kRenderPathCount];
    int m_ActiveSubShader = 0;
    int m_RenderQueue = kQueueGeometry;
    int m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    std::vector<int> m_StatePropertyIDs;
    PropertySheet* m_Defaults;
};

// Render-path bits, shadow pass indices, forward-add flags, shadow casting and
// the sub-shader's own queue, from its passes and tags.
void AnalyseSubShaderPasses(RuntimeSubShader& subShader);
// The first counted pass whose "LIGHTMODE" names the light mode (any letter case); -1 none.
int FindPassByLightMode(const RuntimeSubShader& subShader, int lightMode);
// A new sub-shader sharing the passes.
RuntimeSubShader* CloneSubShader(const RuntimeSubShader& subShader);
// Puts the pass first (with a reference of its own) and counts it.
void InsertDefaultPass(RuntimeSubShader& subShader, RuntimePass& pass);
// Drops the passes the device cannot run; false when the sub-shader cannot be used.
bool RemoveUnsupportedPasses(RuntimeSubShader& subShader, const PropertySheet* defaults);

// The process-wide LOD limit of shaders whose own limit is -1.
int GetGlobalMaximumLOD();
void SetGlobalMaximumLODValue(int lod);

// The grab textures taken since the last release go back to the pool.
void ReleaseGrabTextures();
// Forgets them without releasing (engine start).
void ResetGrabTextures();

// MurmurHash2A (seed 0x9747B28C) of the pass's programs' parameter values for the
// keyword set, as the sheet resolves them.
uint32_t ComputeProgramStateHash(const RuntimePass& pass, uint64_t keywords, const PropertySheet* sheet);
// MurmurHash2A (seed 0x9747B28C) of the listed properties' resolved floats; 0 for none.
uint32_t ComputeStatePropertyHash(const std::vector<int>& propertyIDs, const PropertySheet* sheet);
// The environment a device binds for a program texture, and a property's bound
// dimension and generation mode ((-1, -1) when absent).
TexEnv* ResolveTexEnvForDevice(int nameID, const PropertySheet* sheet);
void ResolveTextureForDevice(int nameID, const PropertySheet* sheet, int& dimension, int& texGen);
}
