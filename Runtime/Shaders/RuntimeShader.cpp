// Runtime shaders, sub-shaders and passes: the active sub-shader under the LOD
// limit, queues and tags, light modes and device support, fallbacks and
// dependencies, pass application, grab passes and the materials' state hashes.
#include "Runtime/Shaders/RuntimeShader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "Runtime/Core/Files/MurmurHash.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace Tintscript
{
namespace
{
// Ordered by light mode value: ComputeLightMode uses a name's position here as the code, and
// GetLightModeName indexes the table with one. A new mode must take the same place in both the
// enumeration and this table.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

struct QueueName
{
    const char* name;
    int value;
};
// ParseRenderQueue compares a prefix of the text with these, after raising the text to upper case,
// so the names must stay in upper case.
const QueueName kQueueNames[] = {
    {"BACKGROUND", kQueueBackground},   {"GEOMETRY", kQueueGeometry}, {"ALPHATEST", kQueueAlphaTest},
    {"TRANSPARENT", kQueueTransparent}, {"OVERLAY", kQueueOverlay},
};

const uint32_t kHashSeed = 0x9747B28Cu;
// Hash blocks up to this size stay on the stack.
enum
{
    kStackHashBytes = 1984
};

int s_GlobalMaximumLOD = INT_MAX;
// The buffer of the latest unnamed grab. Each unnamed grab pass gives it back before taking
// another, so at most one is held at a time.
RenderTexture* s_GrabTexture = nullptr;
// One buffer per grab texture name ID. A name found here is not grabbed again until
// ReleaseGrabTextures or ResetGrabTextures empties the list.
std::vector<std::pair<int, RenderTexture*>> s_NamedGrabTextures;

int TagID(const char* text) { return GetShaderTagID(text); }

// Tags map a name ID to a value ID, so the value's text takes a second lookup. Null means the tag
// is absent, which callers treat differently from an unknown value.
const char* TagValueOf(const ShaderTagMap& tags, const char* name)
{
    ShaderTagMap::const_iterator found = tags.find(TagID(name));
    return found != tags.end() ? GetShaderTagName(found->second) : nullptr;
}

bool IsShadowPass(const RuntimePass& pass)
{
    const char* mode = TagValueOf(pass.tags, "LIGHTMODE");
    return mode != nullptr && (StrICmp(mode, "SHADOWCASTER") == 0 || StrICmp(mode, "SHADOWCOLLECTOR") == 0);
}

// Vertex channels a texture's coordinate generation needs (see ShaderChannelBinding).
void BindForTexGen(ShaderChannelBinding& channels, int texGen, int stage)
{
    // Modes 1, 4 and 5 are fed by the normal and mode 2 needs no extra channel. Anything else,
    // including the -1 that callers start from, reads the first texture coordinate into target 5 +
    // stage, so stage 2 binds target 7.
    switch (texGen)
    {
    case 1:
    case 4:
    case 5:
        channels.Bind(kShaderChannelNormal, 3);
        break;
    case 2:
        break;
    default:
        channels.Bind(kShaderChannelTexCoord0, 5 + stage);
        break;
    }
}

// A scratch block for a hash: on the stack when small, else temporary memory.
class HashBlock
{
public:
    explicit HashBlock(size_t size)
        : m_Data(size <= kStackHashBytes ? m_Stack : static_cast<uint8_t*>(NORVA_MALLOC(kMemTempAlloc, size)))
        , m_Size(size)
    {
    }
    // Only a block that did not fit on the stack was allocated, and it must go back under the same
    // memory label it was taken with.
    ~HashBlock()
    {
        if (m_Data != m_Stack)
            NORVA_FREE(kMemTempAlloc, m_Data);
    }
    uint8_t* Data() { return m_Data; }
    // Hashes the full size given at construction, not just what was written, so callers must fill
    // every byte or equal inputs could hash differently.
    uint32_t Hash() const { return ComputeMurmurHash2A(m_Data, int(m_Size), kHashSeed); }

private:
    alignas(16) uint8_t m_Stack[kStackHashBytes];
    uint8_t* m_Data;
    size_t m_Size;
};
}

const char* GetLightModeName(int lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeNames[lightMode] : nullptr;
}

// Accepts a queue name alone or with a signed offset, ignoring case: "Geometry+10" gives
// kQueueGeometry + 10 and "Transparent-5" gives kQueueTransparent - 5. On failure the result is
// false and the queue keeps the caller's value.
bool ParseRenderQueue(const char* text, int& queue)
{
    const std::string upper = ToUpperCopy(text);
    for (const QueueName& q : kQueueNames)
    {
        const size_t length = std::strlen(q.name);
        if (upper.compare(0, length, q.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = q.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // strtol leaves end at rest when it reads no digits, so a name followed by other text, as
        // in "GEOMETRYX", is not taken as offset 0 but falls through to the remaining names and
        // then to false.
        if (end != rest)
        {
            queue = q.value + int(offset);
            return true;
        }
    }
    return false;
}

int GetGlobalMaximumLOD() { return s_GlobalMaximumLOD; }
// Only stores the limit. A shader without a limit of its own takes it into account at its next
// Update.
void SetGlobalMaximumLODValue(int lod) { s_GlobalMaximumLOD = lod; }

NORVA_DEFINE_HOOK_SLOT(GrabPassServicesSlot, GrabPassServices*, "GrabPassServices", "rendertextures")

void ReleaseGrabTextures()
{
    // Without the services there is nobody to give the buffers back to, so the pointers are just
    // dropped below.
    if (GrabPassServices* services = GrabPassServicesSlot().Table())
    {
        if (s_GrabTexture != nullptr)
            services->ReleaseTempBuffer(s_GrabTexture);
        for (const auto& named : s_NamedGrabTextures)
            services->ReleaseTempBuffer(named.second);
    }
    s_GrabTexture = nullptr;
    s_NamedGrabTextures.clear();
}

// Unlike ReleaseGrabTextures, gives nothing back to the services: the pointers are forgotten and
// the next grab passes take new buffers.
void ResetGrabTextures()
{
    s_GrabTexture = nullptr;
    s_NamedGrabTextures.clear();
}

// ---- passes ----

RuntimePass::RuntimePass(int passKind)
    : kind(passKind)
    , m_RefCount(1)
{
}

RuntimePass::~RuntimePass()
{
    // The combiners belong to the device, so they can only be deleted while one exists.
    if (combiners != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteTextureCombiners(combiners);
}

void RuntimePass::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes writes by earlier holders visible before the pass is
    // deleted. Sub-shaders cloned for a fallback share passes through this count.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int RuntimePass::GetTag(int tagNameID) const
{
    ShaderTagMap::const_iterator found = tags.find(tagNameID);
    return found != tags.end() ? found->second : -1;
}

// Packs the mode into the upper 16 bits and the option flags into the lower ones, and stores the
// result in the pass. FORWARDBASE has code 4, so with SOFTVEGETATION required the result is
// 0x00040001. AnalyseSubShaderPasses shifts right by 16 to get the mode back.
uint32_t RuntimePass::ComputeLightMode()
{
    // Without a LIGHTMODE tag the mode follows from whether the pass has fixed-function lighting
    // on.
    int code = state.lightingOn ? kLightModeVertex : kLightModeAlways;
    if (const char* value = TagValueOf(tags, "LIGHTMODE"))
    {
        // -1 means not found yet and also ends the search at the first match. An unknown name is
        // reported and then treated as ALWAYS.
        code = -1;
        for (int i = 0; i < kLightModeCount && code < 0; ++i)
            if (StrICmp(value, kLightModeNames[i]) == 0)
                code = i;
        if (code < 0)
        {
            ErrorString(std::string("Invalid lightMode: ") + value);
            code = kLightModeAlways;
        }
    }
    uint32_t options = 0;
    if (const char* value = TagValueOf(tags, "REQUIREOPTIONS"))
        if (ToUpperCopy(value).find("SOFTVEGETATION") != std::string::npos)
            options |= 1;
    lightMode = (uint32_t(code) << 16) | options;
    return lightMode;
}

// Besides answering, this creates the texture combiners the first time a normal pass gets that
// far, so a supported pass has them ready when there is a device. RemoveUnsupportedPasses calls it
// for each pass it looks at and decides what an unsupported one means for the sub-shader.
bool RuntimePass::IsSupported(const PropertySheet* defaults)
{
    const char* shaderName = GetCurrentShaderName();
    if (kind == kPassUse)
        return false;
    if (kind == kPassGrab)
    {
        GrabPassServices* services = GrabPassServicesSlot().Table();
        return services != nullptr && services->AreRenderTexturesEnabled() && GetGraphicsCaps().hasRenderToTexture;
    }
    const bool hasPrograms = state.GetProgram(kVertexProgramSlot) != nullptr && state.GetProgram(kFragmentProgramSlot) != nullptr;
    // A device without fixed function needs both the vertex and the fragment program; one of the
    // two is not enough.
    if (!GetGraphicsCaps().hasFixedFunction && !hasPrograms)
    {
        PrintShaderWarning("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n", shaderName,
                           name.c_str());
        return false;
    }
    if (!state.IsSupported())
    {
        PrintShaderWarning("Unsupported: '%s' - Pass '%s' shader state not supported\n", shaderName, name.c_str());
        return false;
    }
    // Made once and kept until ReleaseDeviceResources or the destructor. With no device the step
    // is skipped and the pass still counts as supported.
    if (combiners == nullptr && IsGfxDevice())
    {
        combiners = GetGfxDevice().CreateTextureCombiners(int(stages.size()), stages.data(), defaults);
        if (combiners == nullptr)
        {
            PrintShaderWarning("Unsupported: '%s' - Invalid texture combiner\n", shaderName);
            return false;
        }
    }
    return true;
}

// Handles every pass kind. Grab passes do their work but answer null, as ExecuteGrab has no
// channels to bind; only a normal pass can give a binding.
const ShaderChannelBinding* RuntimePass::ApplyOtherPass(uint32_t stateHash, const PropertySheet* sheet, Shader* owner)
{
    if (kind == kPassUse)
        return nullptr;
    if (kind == kPassGrab)
        return ExecuteGrab();
    return ApplyNormalPass(stateHash, sheet, owner);
}

// Takes a buffer of the target's size, copies the camera's rectangle into it unless that name was
// already grabbed, then publishes it as a global texture with a projection matrix. Answers null on
// every path, so the result says nothing about success.
const ShaderChannelBinding* RuntimePass::ExecuteGrab()
{
    GrabPassServices* services = GrabPassServicesSlot().Table();
    if (services == nullptr || !services->HasCurrentCamera())
        return nullptr;
    int width = 0, height = 0;
    // With no active render texture the camera's pixel size is used, rounded to the nearest whole
    // pixel: 639.6 + 0.5 truncates to 640.
    if (!services->GetActiveRenderTextureSize(width, height))
    {
        float w = 0.0f, h = 0.0f;
        services->GetCameraPixelSize(w, h);
        width = int(w + 0.5f);
        height = int(h + 0.5f);
    }
    const int colorFormat = services->IsCameraHDR() ? 9 : 7;
    RenderTexture* texture = nullptr;
    bool grab = true;
    if (grabTextureID == -1)
    {
        if (s_GrabTexture != nullptr)
            services->ReleaseTempBuffer(s_GrabTexture);
        s_GrabTexture = texture = services->GetTempBuffer(width, height, 2, colorFormat, 0, 0, 1);
    }
    else
    {
        // A buffer already grabbed under this name is reused and no pixels are copied. The filter
        // mode, global property and matrix below are still set again.
        for (const auto& named : s_NamedGrabTextures)
            if (named.first == grabTextureID)
            {
                texture = named.second;
                grab = false;
            }
        if (grab)
        {
            texture = services->GetTempBuffer(width, height, 2, colorFormat, 0, 0, 1);
            // A failed request is not recorded, so the next pass with this name tries again
            // instead of finding a null entry.
            if (texture != nullptr)
                s_NamedGrabTextures.emplace_back(grabTextureID, texture);
        }
    }
    if (texture == nullptr)
        return nullptr;
    if (grab)
    {
        int x = 0, y = 0, w = 0, h = 0;
        services->GetCameraRenderRectangle(x, y, w, h);
        services->GrabPixels(texture, x, y, w, h);
        if (!services->KeepsRenderTexturesUpright())
            services->SetFlipped(texture, true);
    }
    services->SetFilterMode(texture, 1);
    static const int kGrabTexture = GetFastPropertyNameID("_GrabTexture");
    TexEnv* env = services->SetGlobalProperty(texture, grabTextureID != -1 ? grabTextureID : kGrabTexture);
    if (env != nullptr)
    {
        const bool upright =
            (IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix()) || services->KeepsRenderTexturesUpright();
        Matrix4x4f scaleBias;
        // Maps projected coordinates from -1..1 to 0..1: x = -1 gives -0.5 + 0.5 = 0 and x = 1
        // gives 1. When the image is not upright, y is negated as well, so y = 1 lands on 0 rather
        // than 1.
        scaleBias.SetIdentity();
        scaleBias.Get(0, 0) = 0.5f;
        scaleBias.Get(0, 3) = 0.5f;
        scaleBias.Get(1, 1) = upright ? 0.5f : -0.5f;
        scaleBias.Get(1, 3) = 0.5f;
        scaleBias.Get(2, 2) = 0.5f;
        scaleBias.Get(2, 3) = 0.5f;
        Matrix4x4f matrix = scaleBias;
        matrix *= services->GetCameraProjectionMatrix();
        env->SetMatrix(matrix.GetPtr());
        env->SetTexGen(3);
    }
    return nullptr;
}

// Works out which vertex channels the pass reads and answers them as a mask of sources together
// with the pass's extra flags. ResolveDependencies joins the masks of all passes into the
// sub-shader's vertexChannels, so a channel left out here is missing there too.
uint32_t RuntimePass::UpdateChannelMask(const PropertySheet* sheet)
{
    Program* vertexProgram = state.GetProgram(kVertexProgramSlot);
    Program* fragmentProgram = state.GetProgram(kFragmentProgramSlot);
    // No targets bound means the pass has no binding to start from, so one is derived from its
    // lighting, colour material and texture stages. Otherwise the existing binding is kept and
    // only adjusted.
    if (channels.GetTargetMap() == 0)
    {
        ShaderChannelBinding binding;
        binding.Bind(kShaderChannelVertex, 1);
        if (state.lightingOn)
            binding.Bind(kShaderChannelNormal, 3);
        if (state.colorMaterialMode != 0)
            binding.Bind(kShaderChannelColor, 2);
        for (size_t i = 0; i < stages.size(); ++i)
        {
            int dimension = -1, texGen = -1;
            ResolveTextureForDevice(stages[i].textureNameID, sheet, dimension, texGen);
            BindForTexGen(binding, texGen, int(i));
        }
        // A fragment program without a vertex program still depends on the fixed vertex stage for
        // its coordinates, so it adds the channels its own textures need.
        if (fragmentProgram != nullptr && vertexProgram == nullptr)
            fragmentProgram->BindTextureChannels(binding, sheet);
        channels = binding;
    }
    else
    {
        if (vertexProgram != nullptr)
            channels.Unbind(4);
        else
        {
            // Stages whose texture generates no coordinates (texGen 0 or below) read
            // texCoordSource instead; stages with a generation mode keep the binding they have.
            if (texCoordSource != -1)
                for (size_t i = 0; i < stages.size(); ++i)
                {
                    int dimension = -1, texGen = -1;
                    ResolveTextureForDevice(stages[i].textureNameID, sheet, dimension, texGen);
                    if (texGen <= 0)
                        channels.Bind(texCoordSource, 5 + int(i));
                }
            channels.Unbind(4);
        }
        channels.Bind(kShaderChannelVertex, 1);
    }
    return channels.GetSourceMap() | extraChannelFlags;
}

void RuntimePass::ReleaseDeviceResources()
{
    state.ReleaseDeviceStates();
    if (combiners != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteTextureCombiners(combiners);
    // Cleared even when there was no device to delete them on. The destructor then does not delete
    // them a second time, and the next IsSupported makes new ones.
    combiners = nullptr;
}

// ---- sub-shaders ----

RuntimeSubShader::~RuntimeSubShader()
{
    // Gives back this sub-shader's references only; passes shared with a clone live on until the
    // clone releases them too.
    for (RuntimePass* pass : passes)
        pass->Release();
}

int RuntimeSubShader::GetTag(int tagNameID) const
{
    ShaderTagMap::const_iterator found = tags.find(tagNameID);
    return found != tags.end() ? found->second : -1;
}

// Derives the sub-shader's render paths, shadow passes and queue from its tags and passes.
// RuntimeShader::Update runs it on every sub-shader before choosing among them, since that choice
// reads renderPaths.
void AnalyseSubShaderPasses(RuntimeSubShader& subShader)
{
    subShader.renderPaths = 0;
    subShader.forwardAddShadows = false;
    bool hasAlways = false;
    const int shadowSupport = TagID("SHADOWSUPPORT");
    for (RuntimePass* pass : subShader.passes)
    {
        // Each bit of renderPaths stands for one path index, which Update tests with 1u << path: 1
        // is path 0, 2 is path 1, 4 is path 2 and 8 is path 3. Forward-add and shadow passes set
        // no bit, so they do not make a path available by themselves.
        switch (int(pass->ComputeLightMode() >> 16))
        {
        case kLightModeAlways:
            hasAlways = true;
            break;
        case kLightModeVertex:
            subShader.renderPaths |= 1;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            subShader.renderPaths |= 2;
            break;
        case kLightModeForwardBase:
            subShader.renderPaths |= 4;
            break;
        case kLightModePrepassBase:
        case kLightModePrepassFinal:
            subShader.renderPaths |= 8;
            break;
        case kLightModeForwardAdd:
            subShader.hasForwardAdd = true;
            subShader.forwardAddShadows =
                subShader.forwardAddShadows || pass->state.HasShadowVariantProgram() || pass->GetTag(shadowSupport) != -1;
            break;
        default:
            break;
        }
    }
    // A sub-shader whose passes name no path but include an ALWAYS pass serves paths 0 and 2,
    // since 5 = 1 + 4.
    if (subShader.renderPaths == 0 && hasAlways)
        subShader.renderPaths = 5;
    subShader.shadowCasterPass = FindPassByLightMode(subShader, kLightModeShadowCaster);
    subShader.shadowCollectorPass = FindPassByLightMode(subShader, kLightModeShadowCollector);
    if (const int noShadows = subShader.GetTag(TagID("ForceNoShadowCasting")); noShadows != -1 && noShadows == TagID("true"))
        subShader.castsShadows = false;
    // -1 stands for no queue of its own; GetSubShaderRenderQueue then answers the shader's queue.
    subShader.renderQueue = -1;
    if (const int queue = subShader.GetTag(TagID("QUEUE")); queue != -1)
    {
        const char* text = GetShaderTagName(queue);
        if (!ParseRenderQueue(text, subShader.renderQueue))
        {
            ErrorString(std::string("Undefined Queue: '") + text + "'");
            subShader.renderQueue = -1;
        }
    }
}

// Answers the first pass whose LIGHTMODE tag has this name, or -1. Passes without the tag never
// match, not even for ALWAYS or VERTEX, although ComputeLightMode gives them such a mode.
int FindPassByLightMode(const RuntimeSubShader& subShader, int lightMode)
{
    const char* name = GetLightModeName(lightMode);
    if (name == nullptr)
        return -1;
    // Passes at or beyond validPassCount are not considered. The smaller of the two counts also
    // keeps the index inside the list.
    const int count = std::min(subShader.validPassCount, subShader.GetPassCount());
    for (int i = 0; i < count; ++i)
        if (const char* value = TagValueOf(subShader.GetPass(i).tags, "LIGHTMODE"); value != nullptr && StrICmp(value, name) == 0)
            return i;
    return -1;
}

// The clone is a new sub-shader owned by the caller, but it shares the passes, so a change to a
// pass shows in both. Render paths and queue are not copied; AnalyseSubShaderPasses sets them when
// the owning shader updates.
RuntimeSubShader* CloneSubShader(const RuntimeSubShader& subShader)
{
    RuntimeSubShader* clone = new RuntimeSubShader();
    clone->passes = subShader.passes;
    for (RuntimePass* pass : clone->passes)
        pass->Retain();
    clone->validPassCount = subShader.GetPassCount();
    clone->tags = subShader.tags;
    clone->vertexChannels = subShader.vertexChannels;
    clone->lod = subShader.lod;
    clone->castsShadows = subShader.castsShadows;
    clone->shadowCasterPass = subShader.shadowCasterPass;
    clone->shadowCollectorPass = subShader.shadowCollectorPass;
    return clone;
}

// The sub-shader takes its own reference, so the caller keeps and must still release its own.
// Inserting at the front moves the other passes up by one, so positions found before, such as
// shadowCasterPass, hold again only after AnalyseSubShaderPasses.
void InsertDefaultPass(RuntimeSubShader& subShader, RuntimePass& pass)
{
    pass.Retain();
    subShader.passes.insert(subShader.passes.begin(), &pass);
    ++subShader.validPassCount;
}

// Answers whether the sub-shader can be kept; on false ResolveDependencies deletes it. Passes may
// already have been removed by then, so a rejected sub-shader is not left as it was.
bool RemoveUnsupportedPasses(RuntimeSubShader& subShader, const PropertySheet* defaults)
{
    if (subShader.passes.empty())
        return true;
    const bool fixedFunction = GetGraphicsCaps().hasFixedFunction;
    bool removed = false;
    for (size_t i = 0; i < subShader.passes.size();)
    {
        RuntimePass* pass = subShader.passes[i];
        if (pass->IsSupported(defaults))
        {
            ++i;
            continue;
        }
        // An unsupported shadow pass does not reject the sub-shader. It stays in the list while
        // validPassCount drops by one.
        if (IsShadowPass(*pass))
        {
            --subShader.validPassCount;
            ++i;
            continue;
        }
        // With fixed function, an unsupported pass rejects the whole sub-shader, except a
        // VertexLMRGBM one, which is dropped without setting removed and so does not count against
        // the sub-shader below.
        if (fixedFunction)
        {
            const char* mode = TagValueOf(pass->tags, "LIGHTMODE");
            if (mode == nullptr || StrICmp(mode, "VertexLMRGBM") != 0)
                return false;
            pass->Release();
            subShader.passes.erase(subShader.passes.begin() + std::ptrdiff_t(i));
            --subShader.validPassCount;
            continue;
        }
        PrintShaderWarning("Unsupported: '%s' - Pass '%s' removed.\n", GetCurrentShaderName(), pass->name.c_str());
        // The reference is given back before the entry is erased. The index is not advanced,
        // because the next pass moves into this position.
        pass->Release();
        subShader.passes.erase(subShader.passes.begin() + std::ptrdiff_t(i));
        --subShader.validPassCount;
        removed = true;
    }
    if (!removed)
        return true;
    if (subShader.passes.empty())
    {
        PrintShaderWarning("Unsupported: '%s' - All passes removed\n", GetCurrentShaderName());
        return false;
    }
    // Reached only after a pass was removed. If nothing but shadow passes remain, the sub-shader
    // is kept and marked as needing a default pass; if another kind remains, it is rejected rather
    // than drawn with some passes gone.
    bool allShadow = true;
    for (RuntimePass* pass : subShader.passes)
        allShadow = allShadow && IsShadowPass(*pass);
    if (allShadow)
    {
        subShader.needsDefaultPass = true;
        return true;
    }
    PrintShaderWarning("Unsupported: '%s' - Has unsupported passes\n", GetCurrentShaderName());
    return false;
}

// ---- shaders ----

RuntimeShader::RuntimeShader()
    : m_Defaults(new PropertySheet())
{
    for (int& index : m_PathSubShaders)
        index = -1;
}

RuntimeShader::~RuntimeShader()
{
    m_Defaults->Release();
    for (RuntimeSubShader* subShader : subShaders)
        delete subShader;
}

void RuntimeShader::SetMaximumLOD(int lod)
{
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    Update();
}

// Chooses the active sub-shader and one sub-shader per render path, then takes the queue and
// projector setting from the active one. It must run again after the sub-shaders or an LOD limit
// change; SetMaximumLOD does so itself.
void RuntimeShader::Update()
{
    for (RuntimeSubShader* subShader : subShaders)
        AnalyseSubShaderPasses(*subShader);
    const int limit = m_MaximumLOD == -1 ? s_GlobalMaximumLOD : m_MaximumLOD;
    int active = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_PathSubShaders[path] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
        {
            if (subShaders[i]->lod > limit)
                continue;
            // The first sub-shader within the limit becomes active whether or not it serves the
            // path being searched, so list order decides.
            if (active == -1)
                active = int(i);
            if (subShaders[i]->renderPaths & (1u << path))
            {
                m_PathSubShaders[path] = int(i);
                break;
            }
        }
    }
    // A later path's sub-shader that comes after one for a simpler path is not used.
    for (int path = 2; path < kRenderPathCount; ++path)
    {
        if (m_PathSubShaders[path] == -1)
            continue;
        // For example, if path 0 uses sub-shader 0 and path 3 uses sub-shader 1, path 3 is set to
        // -1, because 0 < 1. If both use sub-shader 0, both stay.
        for (int lower = 0; lower < path; ++lower)
            if (m_PathSubShaders[lower] != -1 && m_PathSubShaders[lower] < m_PathSubShaders[path])
            {
                m_PathSubShaders[path] = -1;
                break;
            }
    }
    // When every sub-shader is above the limit the first one is used anyway. With an empty list 0
    // is no valid index, hence the return before GetActiveSubShader.
    m_ActiveSubShader = active == -1 ? 0 : active;
    m_RenderQueue = kQueueGeometry;
    m_IgnoreProjector = false;
    if (subShaders.empty())
        return;
    const RuntimeSubShader& subShader = GetActiveSubShader();
    if (const int queue = subShader.GetTag(TagID("QUEUE")); queue != -1)
    {
        const char* text = GetShaderTagName(queue);
        int value = kQueueGeometry;
        if (ParseRenderQueue(text, value))
            m_RenderQueue = value;
        else
            ErrorString(std::string("Undefined Queue: '") + text + "'");
    }
    m_IgnoreProjector = subShader.GetTag(TagID("IGNOREPROJECTOR")) == TagID("true");
}

// With activeOnly false the sub-shaders are searched in order and the first one that has the tag
// decides. -1 means none has it.
int RuntimeShader::GetTag(int tagNameID, bool activeOnly) const
{
    if (subShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTag(tagNameID);
    for (const RuntimeSubShader* subShader : subShaders)
        if (const int value = subShader->GetTag(tagNameID); value != -1)
            return value;
    return -1;
}

// The text belongs to the stored dependency and is valid only while that entry is unchanged.
const char* RuntimeShader::FindDependency(const char* dependencyName) const
{
    for (const auto& dependency : dependencies)
        if (dependency.first == dependencyName)
            return dependency.second.c_str();
    return nullptr;
}

int RuntimeShader::GetSubShaderRenderQueue(int subShaderIndex) const
{
    const int queue = GetSubShader(subShaderIndex).renderQueue;
    return queue != -1 ? queue : m_RenderQueue;
}

// Answers a new copy of the defaults, so changes to a material's sheet do not reach the shader's
// own values.
PropertySheet* RuntimeShader::CreateMaterialSheet() const { return new PropertySheet(*m_Defaults); }

void RuntimeShader::ResolveFallback(const char* shaderName, std::vector<PPtr<Shader>>& dependencyList, bool baked)
{
    if (fallbackName.empty())
        return;
    Shader* fallback = FindShaderForDependency(fallbackName, dependencyList, baked);
    const RuntimeShader* runtime = fallback != nullptr ? fallback->GetRuntimeShaderIfParsed() : nullptr;
    if (runtime == nullptr)
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", shaderName, fallbackName.c_str());
        return;
    }
    // Clones go behind the shader's own sub-shaders. Update prefers lower positions, so a fallback
    // serves only where no earlier sub-shader within the limit does.
    for (const RuntimeSubShader* subShader : runtime->subShaders)
        subShaders.push_back(CloneSubShader(*subShader));
}

// A dependency that cannot be found is only reported. Unsupported sub-shaders are removed first,
// so the channel masks and the property list cover just those that remain.
void RuntimeShader::ResolveDependencies(const char* shaderName, std::vector<PPtr<Shader>>& dependencyList, bool baked)
{
    for (const auto& dependency : dependencies)
        if (FindShaderForDependency(dependency.second, dependencyList, baked) == nullptr)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName, dependency.first.c_str(),
                         dependency.second.c_str());
    // Runs from the back so that erasing an entry does not move those still to be checked.
    for (size_t i = subShaders.size(); i-- > 0;)
        if (!RemoveUnsupportedPasses(*subShaders[i], m_Defaults))
        {
            delete subShaders[i];
            subShaders.erase(subShaders.begin() + std::ptrdiff_t(i));
        }
    for (RuntimeSubShader* subShader : subShaders)
    {
        subShader->vertexChannels = 0;
        for (RuntimePass* pass : subShader->passes)
            subShader->vertexChannels |= pass->UpdateChannelMask(m_Defaults);
        const int count = std::min(subShader->validPassCount, subShader->GetPassCount());
        for (int i = 0; i < count; ++i)
            subShader->GetPass(i).state.CollectPropertyUse(m_Defaults, m_StatePropertyIDs);
    }
}

void RuntimeShader::CreateDeviceStates(uint32_t stateHash, const PropertySheet* sheet)
{
    for (RuntimeSubShader* subShader : subShaders)
        for (RuntimePass* pass : subShader->passes)
            if (pass->kind == kPassNormal)
                pass->state.CreateDeviceStates(stateHash, sheet);
}

void RuntimeShader::ReleaseDeviceResources()
{
    for (RuntimeSubShader* subShader : subShaders)
        for (RuntimePass* pass : subShader->passes)
            pass->ReleaseDeviceResources();
}

// ---- hashes and device lookups ----

uint32_t ComputeProgramStateHash(const RuntimePass& pass, uint64_t keywords, const PropertySheet* sheet)
{
    // The variants are chosen once and kept, so the size added up here and the values written
    // below come from the same ones. The block holds the pass's address, two keyword words and
    // then each variant's values.
    SubProgram* chosen[kProgramSlotCount] = {};
    size_t size = sizeof(const RuntimePass*) + 2 * sizeof(uint32_t);
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
        if (Program* program = pass.state.GetProgram(slot))
            if ((chosen[slot] = program->GetMatchingSubProgram(keywords)) != nullptr)
                size += size_t(chosen[slot]->GetParameters(0).GetValuesSize());
    HashBlock block(size);
    uint8_t* out = block.Data();
    // The address keeps different passes with equal keywords and values apart. It also means the
    // hash has no meaning outside this run of the program.
    const RuntimePass* identity = &pass;
    std::memcpy(out, &identity, sizeof(identity));
    out += sizeof(identity);
    const uint32_t words[2] = {uint32_t(keywords), uint32_t(keywords >> 32)};
    std::memcpy(out, words, sizeof(words));
    out += sizeof(words);
    for (SubProgram* subProgram : chosen)
        if (subProgram != nullptr)
        {
            // Texture records carry a matrix that need not be initialised past what is used.
            const int valuesSize = subProgram->GetParameters(0).GetValuesSize();
            std::memset(out, 0, size_t(valuesSize));
            out = subProgram->GetParameters(0).PrepareValues(sheet, out, block.Data(), nullptr);
        }
    return block.Hash();
}

// Hashes the resolved floats in list order, so the same properties in another order give another
// hash. Three properties make a 12-byte block. An empty list gives 0, as no value on the sheet can
// then change the result.
uint32_t ComputeStatePropertyHash(const std::vector<int>& propertyIDs, const PropertySheet* sheet)
{
    if (propertyIDs.empty())
        return 0;
    HashBlock block(propertyIDs.size() * sizeof(float));
    float* out = reinterpret_cast<float*>(block.Data());
    for (int nameID : propertyIDs)
    {
        PropertySource source;
        *out++ = ResolveFloatProperty(sheet, nameID, &source);
    }
    return block.Hash();
}

TexEnv* ResolveTexEnvForDevice(int nameID, const PropertySheet* sheet)
{
    PropertySource source;
    return ResolveTexEnvProperty(sheet, nameID, kTexDimAny, &source);
}

void ResolveTextureForDevice(int nameID, const PropertySheet* sheet, int& dimension, int& texGen)
{
    ResolveTextureInfo(sheet, nameID, dimension, texGen);
}
}
