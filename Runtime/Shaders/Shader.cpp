// The shader asset: from text to a runtime shader with the messages of a shader
// that cannot run, the error and clear shaders, shadow passes, dependencies,
// LOD, demotion and reload.
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <climits>
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Turns shader source text into a runtime shader and keeps each asset's link to it. A load, a new
// text or a first use leads to ParseAndPostLoad, which frees the old runtime shader, parses, and
// hands the result to PostLoad; CacheShadowPasses must follow, because the cached passes point
// into the runtime shader. Shaders that cannot run share one runtime shader,
// s_DefaultRuntimeShader, and ownership is decided purely by comparing with that pointer. Parsing
// can lead to other shaders through FindShaderForDependency, so the parser's global current name
// is saved around such lookups.
Tintscript::RuntimeShader* s_DefaultRuntimeShader = nullptr;
PPtr<Shader> s_ErrorShader;
PPtr<Shader> s_ClearShader;
// Instance IDs rather than pointers: a shader destroyed while it waits here resolves to null and
// is skipped.
std::vector<InstanceID> s_UnsupportedQueue;

const char kErrorShaderName[] = "Internal-ErrorShader.shader";
const char kClearShaderName[] = "Internal-Clear.shader";

std::vector<Shader*> LiveShaders()
{
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassShader, &objects, true);
    std::vector<Shader*> shaders;
    shaders.reserve(objects.size());
    for (Object* object : objects)
        shaders.push_back(static_cast<Shader*>(object));
    return shaders;
}

void ClearAllMaterialPassCaches()
{
    std::vector<Object*> materials;
    FindAllDerivedObjects(kClassMaterial, &materials, true);
    for (Object* material : materials)
        static_cast<Material*>(material)->ClearPassCache();
}

// Saves the parser's current shader name and restores it: lookups inside a parse
// may parse other shaders.
class CurrentShaderNameScope
{
public:
    CurrentShaderNameScope()
        : m_Saved(Tintscript::GetCurrentShaderName())
    {
    }
    ~CurrentShaderNameScope() { Tintscript::SetCurrentShaderName(m_Saved.c_str()); }

private:
    // A copy of the characters, because a nested parse sets the parser's name anew before the
    // destructor puts this one back.
    std::string m_Saved;
};

void PrintParseErrors(const Tintscript::ShaderErrors& errors, const char* shaderName)
{
    for (const Tintscript::ShaderErrors::Entry& entry : errors.GetEntries())
    {
        const char* kind = entry.warning ? "warning" : "error";
        // A negative line marks a message without a position in the text.
        if (entry.line >= 0)
            PrintConsole("Shader %s in '%s': %s at line %d\n", kind, shaderName, entry.message.c_str(), entry.line);
        else
            PrintConsole("Shader %s in '%s': %s\n", kind, shaderName, entry.message.c_str());
    }
}
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode)
{
    // The default is read after this call, so one that the setup provides is picked up by the next
    // statement.
    if (s_DefaultRuntimeShader == nullptr)
        Tintscript::InitShaderGlobals();
    m_RuntimeShader = s_DefaultRuntimeShader;
    // A shader constructed off the main thread starts with null shadow passes; AwakeFromLoad finds
    // them after its parse.
    if (mode != kCreateObjectFromNonMainThread)
        CacheShadowPasses();
}

Shader::~Shader()
{
    // Leaves the shared default alone, so destroying the error shader itself does not pull the
    // runtime shader from under the others.
    DestroyOwnedRuntimeShader();
    if (s_ErrorShader.GetInstanceID() == GetInstanceID())
        s_ErrorShader = PPtr<Shader>();
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Dependencies);
    // Stored shaders resolve their names among their dependencies only.
    bool baked = m_ShaderIsBaked;
    // The flag goes through a local so that writing stores true without changing the live shader:
    // an unbaked one writes true and still resolves its names through the name map.
    if constexpr (TransferFunction::IsWriting())
        baked = true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    if constexpr (TransferFunction::IsReading())
        m_ShaderIsBaked = baked;
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)
IMPLEMENT_ENGINE_CLASS(Shader)

bool Shader::OwnsRuntimeShader() const { return m_RuntimeShader != nullptr && m_RuntimeShader != s_DefaultRuntimeShader; }

// The pointer ends null whether the runtime shader was deleted or merely shared. The cached shadow
// passes are not touched, so callers must clear or find them again.
void Shader::DestroyOwnedRuntimeShader()
{
    if (OwnsRuntimeShader())
        delete m_RuntimeShader;
    m_RuntimeShader = nullptr;
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The base class goes first; the parse below reads m_Script and the dependencies that the
    // transfer filled.
    Super::AwakeFromLoad(mode);
    ParseAndPostLoad(m_Script.c_str(), m_Script.size());
    CacheShadowPasses();
}

bool Shader::SetScriptText(const std::string& text)
{
    SetScriptUnchecked(text);
    // These point into the runtime shader that the parse is about to delete.
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    ParseAndPostLoad(m_Script.c_str(), m_Script.size());
    CacheShadowPasses();
    return m_RuntimeShader != s_DefaultRuntimeShader;
}

void Shader::ParseAndPostLoad(const char* text, size_t length)
{
    // Cleared before the parse, so that a dependency lookup leading back to this shader returns
    // from EnsureParsed at once instead of recursing.
    m_ParseDeferred = false;
    DestroyOwnedRuntimeShader();
    Tintscript::ParserShader* parserShader = nullptr;
    Tintscript::ShaderErrors errors;
    // Text can be parsed before a graphics device exists; the null renderer then stands for the
    // platform.
    const int platform = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    Tintscript::RuntimeShader* built =
        Tintscript::ParseAndBuildShader(text, length, m_Dependencies, m_ShaderIsBaked, parserShader, errors, platform, this);
    Tintscript::DestroyParserShader(parserShader);
    // Line numbers lead to the fault in the text.
    PrintParseErrors(errors, Tintscript::GetCurrentShaderName());
    // PostLoad takes the shader's name from the parser's global, so no other parse may come
    // between the build and this call.
    PostLoad(built);
}

// Takes ownership of the built shader. It ends as this shader's own, or is deleted when it has no
// sub-shaders; in that case, and for null, the shared default takes its place, which may itself
// still be null.
void Shader::PostLoad(Tintscript::RuntimeShader* built)
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    m_ShaderName = Tintscript::GetCurrentShaderName();
    m_RuntimeShader = built;
    // Both sides need a sub-shader before GetActiveSubShader is asked for one. While the first
    // error shader is loading there is no default yet, so nothing is inserted into it.
    if (!GetGraphicsCaps().hasFixedFunction && built != nullptr && s_DefaultRuntimeShader != nullptr &&
        built->GetSubShaderCount() > 0 && s_DefaultRuntimeShader->GetSubShaderCount() > 0)
    {
        Tintscript::RuntimeSubShader& active = built->GetActiveSubShader();
        Tintscript::RuntimeSubShader& fallback = s_DefaultRuntimeShader->GetActiveSubShader();
        if (active.needsDefaultPass && fallback.GetPassCount() > 0)
        {
            Tintscript::PrintShaderWarning("Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
            Tintscript::InsertDefaultPass(active, fallback.GetPass(0));
        }
    }
    if (built != nullptr && built->GetSubShaderCount() == 0)
    {
        Tintscript::PrintShaderError("%s - Has No SubShaders - Setting to default shader.\n", m_ShaderName.c_str());
        std::string message = FormatString("No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        // The message text is cut to 255 characters, however long the shader's name is.
        if (message.size() > 255)
            message.resize(255);
        ErrorStringObject(message, GetInstanceID());
        delete built;
        m_RuntimeShader = s_DefaultRuntimeShader;
    }
    else if (built == nullptr)
    {
        Tintscript::PrintShaderWarning("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        m_RuntimeShader = s_DefaultRuntimeShader;
    }
}

// Must run after each change of m_RuntimeShader, or the two pass pointers keep referring to the
// former one.
void Shader::CacheShadowPasses()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        return;
    }
    m_RuntimeShader->Update();
    m_ShadowCasterPass = FindPassWithLightMode(Tintscript::kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassWithLightMode(Tintscript::kLightModeShadowCollector);
}

// Compares tag names without regard to case, so "shadowcaster" matches "ShadowCaster". Sub-shaders
// are searched in order, not just the active one, and the first match wins.
Tintscript::RuntimePass* Shader::FindPassWithLightMode(int lightMode) const
{
    const char* modeName = Tintscript::GetLightModeName(lightMode);
    if (m_RuntimeShader == nullptr || modeName == nullptr)
        return nullptr;
    static const int kLightModeTag = Tintscript::GetShaderTagID("LIGHTMODE");
    for (Tintscript::RuntimeSubShader* subShader : m_RuntimeShader->subShaders)
    {
        // Passes beyond the valid count are passed over: with 3 passes of which 2 are valid,
        // indices 0 and 1 are looked at.
        const int count = std::min(subShader->validPassCount, subShader->GetPassCount());
        for (int i = 0; i < count; ++i)
        {
            Tintscript::RuntimePass& pass = subShader->GetPass(i);
            const int value = pass.GetTag(kLightModeTag);
            if (value != -1 && StrICmp(Tintscript::GetShaderTagName(value), modeName) == 0)
                return &pass;
        }
    }
    return nullptr;
}

void Shader::DeferParse()
{
    // A shader with a runtime shader of its own is already parsed and keeps it.
    if (m_RuntimeShader != s_DefaultRuntimeShader)
        return;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    m_ParseDeferred = true;
}

void Shader::EnsureParsed()
{
    if (!m_ParseDeferred)
        return;
    // This may run in the middle of another shader's parse, whose PostLoad still has to read its
    // own name.
    CurrentShaderNameScope keepName;
    ParseAndPostLoad(m_Script.c_str(), m_Script.size());
    CacheShadowPasses();
}

bool Shader::ReleaseDeviceResources()
{
    // The shared default is skipped, as it belongs to no single shader.
    if (OwnsRuntimeShader())
        m_RuntimeShader->ReleaseDeviceResources();
    return true;
}

bool Shader::IsSupported() const { return m_RuntimeShader != s_DefaultRuntimeShader; }

// A sub-shader that casts no shadows gives null. Otherwise its own caster pass is preferred, and
// -1 there falls back to the pass CacheShadowPasses found in any sub-shader.
Tintscript::RuntimePass* Shader::GetShadowCasterPass(int subShaderIndex)
{
    Tintscript::RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return nullptr;
    Tintscript::RuntimeSubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (!subShader.castsShadows)
        return nullptr;
    if (subShader.shadowCasterPass != -1)
        return &subShader.GetPass(subShader.shadowCasterPass);
    return m_ShadowCasterPass;
}

// Works like the caster lookup but does not ask castsShadows, so a sub-shader that casts none can
// still give a collector pass.
Tintscript::RuntimePass* Shader::GetShadowCollectorPass(int subShaderIndex)
{
    Tintscript::RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return nullptr;
    Tintscript::RuntimeSubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (subShader.shadowCollectorPass != -1)
        return &subShader.GetPass(subShader.shadowCollectorPass);
    return m_ShadowCollectorPass;
}

int Shader::FindSubShaderWithTag(int tagNameID, int tagValueID)
{
    Tintscript::RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr)
        return -1;
    for (int i = 0; i < runtime->GetSubShaderCount(); ++i)
        if (runtime->GetSubShader(i).GetTag(tagNameID) == tagValueID)
            return i;
    return -1;
}

Shader* Shader::GetDependency(const std::string& dependencyName)
{
    Tintscript::RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr)
        return nullptr;
    const char* shaderName = runtime->FindDependency(dependencyName.c_str());
    if (shaderName == nullptr || shaderName[0] == '\0')
        return nullptr;
    // For a shader that is not baked this can append the found shader to m_Dependencies.
    return FindShaderForDependency(shaderName, m_Dependencies, m_ShaderIsBaked);
}

int Shader::GetMaximumLOD()
{
    Tintscript::RuntimeShader* runtime = GetRuntimeShader();
    return runtime != nullptr ? runtime->GetMaximumLOD() : -1;
}

void Shader::SetMaximumLOD(int lod)
{
    Tintscript::RuntimeShader* runtime = GetRuntimeShader();
    if (runtime != nullptr && runtime->GetMaximumLOD() != lod)
        runtime->SetMaximumLOD(lod);
}

int Shader::GetGlobalMaximumLOD() { return Tintscript::GetGlobalMaximumLOD(); }

// Works on m_RuntimeShader directly, so shaders waiting for a parse are not parsed here; they
// choose their sub-shader when CacheShadowPasses runs after it.
void Shader::SetGlobalMaximumLOD(int lod)
{
    if (lod == Tintscript::GetGlobalMaximumLOD())
        return;
    Tintscript::SetGlobalMaximumLODValue(lod);
    for (Shader* shader : LiveShaders())
        if (shader->m_RuntimeShader != nullptr)
            shader->m_RuntimeShader->Update();
}

Shader* Shader::GetDefault()
{
    if (Shader* shader = s_ErrorShader.Resolve())
        return shader;
    Object* resource = GetBuiltinResourceManager().GetResource(kClassShader, kErrorShaderName);
    // Harmless when the loader has already registered the same shader: its runtime shader then
    // equals the default and neither branch of SetDefault applies.
    SetDefault(resource != nullptr ? static_cast<Shader*>(resource) : nullptr);
    return s_ErrorShader.Resolve();
}

void Shader::SetDefault(Shader* shader)
{
    s_ErrorShader = PPtr<Shader>(shader);
    if (shader == nullptr || shader->m_RuntimeShader == nullptr)
        return;
    // From here on the shader no longer counts as the owner, and its destructor leaves the runtime
    // shader alive.
    if (s_DefaultRuntimeShader == nullptr)
        s_DefaultRuntimeShader = shader->m_RuntimeShader;
    else if (shader->m_RuntimeShader != s_DefaultRuntimeShader)
    {
        // Shaders already share the default; a second one would leave them owners of it.
        delete shader->m_RuntimeShader;
        shader->m_RuntimeShader = s_DefaultRuntimeShader;
        // The old passes were deleted with their runtime shader, so the pointers are taken anew
        // from the default.
        shader->CacheShadowPasses();
    }
}

Shader* Shader::GetClearShader()
{
    if (Shader* shader = s_ClearShader.Resolve())
        return shader;
    Object* resource = GetBuiltinResourceManager().GetResource(kClassShader, kClearShaderName);
    // A missing resource stores a null reference, and the next call tries to load it again.
    s_ClearShader = PPtr<Shader>(resource != nullptr ? static_cast<Shader*>(resource) : nullptr);
    return s_ClearShader.Resolve();
}

void Shader::QueueUnsupported(Shader* shader)
{
    if (shader != nullptr)
        s_UnsupportedQueue.push_back(shader->GetInstanceID());
}

void Shader::ProcessUnsupportedQueue()
{
    if (s_UnsupportedQueue.empty())
        return;
    for (InstanceID id : s_UnsupportedQueue)
    {
        Shader* shader = PPtr<Shader>(id).Resolve();
        // Also covers a shader queued twice: the first round has put it on the default, so the
        // second finds nothing to do.
        if (shader == nullptr || shader->m_RuntimeShader == s_DefaultRuntimeShader)
            continue;
        shader->DestroyOwnedRuntimeShader();
        shader->m_RuntimeShader = s_DefaultRuntimeShader;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCollectorPass = nullptr;
    }
    s_UnsupportedQueue.clear();
    // The deleted runtime shaders took their passes with them, so cached passes must not outlive
    // this call.
    ClearAllMaterialPassCaches();
}

void Shader::ReloadAllShaders()
{
    const std::vector<Shader*> shaders = LiveShaders();
    // All owned runtime shaders go before the first parse, so no parse can draw on an old one. The
    // deferred mark lets a dependency lookup parse a shader the second loop has not reached.
    for (Shader* shader : shaders)
    {
        if (shader->m_RuntimeShader == s_DefaultRuntimeShader)
            continue;
        shader->DestroyOwnedRuntimeShader();
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCollectorPass = nullptr;
        shader->m_ParseDeferred = true;
    }
    ClearAllMaterialPassCaches();
    Shader* errorShader = s_ErrorShader.Resolve();
    // Shaders on the default are parsed again too and may get a runtime shader of their own. The
    // error shader is left out because its runtime shader is the shared default.
    for (Shader* shader : shaders)
    {
        if (shader == errorShader)
            continue;
        shader->ParseAndPostLoad(shader->m_Script.c_str(), shader->m_Script.size());
        shader->CacheShadowPasses();
    }
    // Comes last, when the shaders that the materials refer to have been parsed again.
    std::vector<Object*> materials;
    FindAllDerivedObjects(kClassMaterial, &materials, true);
    for (Object* material : materials)
        static_cast<Material*>(material)->UpdateStateHashes();
}

void Shader::DeleteDefaultRuntimeShader()
{
    if (s_DefaultRuntimeShader != nullptr)
    {
        // Every shader on it lets go, so that none later takes it for its own.
        for (Shader* shader : LiveShaders())
            if (shader->m_RuntimeShader == s_DefaultRuntimeShader)
            {
                shader->m_RuntimeShader = nullptr;
                shader->m_ShadowCasterPass = nullptr;
                shader->m_ShadowCollectorPass = nullptr;
            }
        delete s_DefaultRuntimeShader;
        s_DefaultRuntimeShader = nullptr;
    }
    s_UnsupportedQueue.clear();
    // The runtime shader is deleted before the globals are cleaned up.
    Tintscript::CleanupShaderGlobals();
}

Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    CurrentShaderNameScope keepName;
    Shader* result = nullptr;
    if (baked)
    {
        // An old name also matches a dependency that declares the new one: asking for " Glossy"
        // accepts "Specular".
        const char* legacy = GetLegacyShaderName(name.c_str());
        for (const PPtr<Shader>& reference : dependencies)
        {
            Shader* shader = reference.Resolve();
            if (shader == nullptr)
                continue;
            // The name is set by the parse, so it cannot be compared before.
            shader->EnsureParsed();
            if (shader->GetShaderName() == name || (legacy != nullptr && shader->GetShaderName() == legacy))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        result = mapper->FindShader(name);
    if (result == nullptr)
        return nullptr;
    result->EnsureParsed();
    // Each shader is listed once, and a baked list is never extended.
    if (!baked && std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(result)) == dependencies.end())
        dependencies.push_back(PPtr<Shader>(result));
    return result;
}
