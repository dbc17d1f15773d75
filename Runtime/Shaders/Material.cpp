// Materials: their creation, the runtime sheet and saved values, colour spaces,
// keywords, state hashes and pass application; their stored form.
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Held as a PPtr and resolved again on each GetDefaultMaterial call, so if the shared material has
// been destroyed the next call makes a new one.
PPtr<Material> s_DefaultMaterial;
// A plain pointer, set on the first GetEmptyMaterial call and not looked up again, so the object
// has to stay alive for as long as that method is used.
Material* s_EmptyMaterial = nullptr;
ImmediatePass s_ImmediatePass;

// The hide flags the shared default materials carry.
const int kSharedDefaultHideFlags = 13;

// Takes the pointer by reference so that the caller's slot itself becomes null; a second call on
// the same slot then does nothing.
void ReleaseObject(ThreadSharedObject*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// The runtime shader of the shader, or null.
Tintscript::RuntimeShader* RuntimeOf(Shader* shader) { return shader != nullptr ? shader->GetRuntimeShader() : nullptr; }
}

ImmediatePass& GetCurrentImmediatePass() { return s_ImmediatePass; }

// GetInstantiatedMaterial reads this slot. While it holds no function, a material of any class is
// instanced through NewMaterial.
NORVA_DEFINE_HOOK_SLOT(ProceduralMaterialClonerSlot, ProceduralMaterialCloner, "ProceduralMaterialCloner", "proceduralmaterials")

Material::Material(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

// The sheet goes first because releasing it also detaches this material as its owner; the cached
// device objects are then given back one reference each.
Material::~Material()
{
    ReleasePropertySheet();
    ClearPassCache();
}

// The stored form is the shader reference, keyword names, custom queue and saved values. The
// sheet, keyword set and hashes are derived from these after loading, and the owner renderer is
// not stored.
template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Shader);
    TRANSFER(m_ShaderKeywords);
    TRANSFER(m_CustomRenderQueue);
    TRANSFER(m_SavedProperties);
}

IMPLEMENT_OBJECT_SERIALIZE(Material)
INSTANTIATE_OBJECT_TRANSFER(Material)
IMPLEMENT_ENGINE_CLASS(Material)

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Has to come before BuildProperties: that ends by hashing the shadow passes with the keyword
    // mask, which would otherwise still describe the keywords from before the load.
    UpdateKeywordSet();
    ReleasePropertySheet();
    BuildProperties();
}

// Drops the sheet and the saved values, then rebuilds from whichever shader can be found. With
// neither an own nor a default shader there is nothing to build from, and the material is left
// without a sheet.
void Material::Reset()
{
    Super::Reset();
    // Negative means no custom queue, so GetActualRenderQueue falls back to the shader's queue.
    m_CustomRenderQueue = -1;
    ReleasePropertySheet();
    m_SavedProperties.Clear();
    if (ResolveShader() != nullptr || Shader::GetDefault() != nullptr)
    {
        UpdateKeywordSet();
        BuildProperties();
    }
}

int Material::GetMemorySize() const
{
    return int(sizeof(Material)) + (m_PropertySheet != nullptr ? m_PropertySheet->GetMemorySize() : 0);
}

Material* Material::NewMaterial()
{
    Material* material = static_cast<Material*>(ProduceObject(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return material;
}

// NewMaterial has already built a sheet, from the default shader if there is one, because no
// shader was assigned yet. The reference is therefore set first and BuildProperties then replaces
// that sheet. With a null shader the material keeps its name and takes the default shader's sheet.
Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = NewMaterial();
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetShaderName().c_str());
    material->m_Shader = PPtr<Shader>(shader);
    material->BuildProperties();
    return material;
}

// The values travel through the saved properties alone. Anything set only on the source's sheet,
// such as a matrix, is not carried over; GetInstantiatedMaterial copies the sheet as well.
Material* Material::CreateCopy(const Material& source, int hideFlags)
{
    Material* material = NewMaterial();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.MergeMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

// The shader goes through the same produce, reset and awake steps as NewMaterial, with the text
// set before the awake call. Shader and material get the same hide flags.
Material* Material::CreateMaterialFromText(const std::string& text, int hideFlags)
{
    Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetScriptText(text);
    shader->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return CreateMaterial(shader, hideFlags);
}

Material* Material::GetDefaultMaterial()
{
    if (Material* material = s_DefaultMaterial.Resolve())
        return material;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader("Diffuse");
    // Reached when there is no script mapper as well as when the mapper does not know the name.
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Material* material = CreateMaterial(shader, kSharedDefaultHideFlags);
    s_DefaultMaterial = PPtr<Material>(material);
    return material;
}

Material* Material::GetEmptyMaterial()
{
    if (s_EmptyMaterial == nullptr)
    {
        s_EmptyMaterial = NewMaterial();
        s_EmptyMaterial->SetHideFlags(kSharedDefaultHideFlags);
    }
    return s_EmptyMaterial;
}

// Returns the shared material itself when this renderer already owns it, and otherwise a copy
// marked with the renderer's instance ID. The copy takes over the live sheet as well as the saved
// values, so values that exist only on the sheet survive too. The caller has to store the result
// in the renderer, since nothing here does.
Material* Material::GetInstantiatedMaterial(Material* shared, Object* renderer, bool allowInEditMode)
{
    if (shared == nullptr)
        shared = GetDefaultMaterial();
    const InstanceID rendererID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    // Keeps repeated calls from piling up copies: if renderer 42 passes in the instance made for
    // it earlier, the owner is 42 and that instance comes straight back. A null renderer counts as
    // ID 0, which is also the owner of a material that was never instanced.
    if (shared->m_OwnerRenderer == rendererID)
        return shared;
    // Only reports the problem; the instance is still made and returned.
    if (!allowInEditMode && !IsWorldPlaying())
        ErrorStringObject(
            "Instantiating material due to calling renderer.material during edit mode. This will leak materials into "
            "the scene. You most likely want to use renderer.sharedMaterial instead.",
            rendererID);
    Material* instance = nullptr;
    const ProceduralMaterialCloner clone = ProceduralMaterialClonerSlot().Table();
    if (shared->GetClassID() == kClassProceduralMaterial && clone != nullptr)
        instance = clone(*shared);
    // Covers ordinary materials, a missing cloner and a cloner that answered null.
    if (instance == nullptr)
        instance = NewMaterial();
    instance->SetName((std::string(shared->GetName()) + " (Instance)").c_str());
    instance->m_Shader = shared->m_Shader;
    instance->m_OwnerRenderer = rendererID;
    if (shared->m_PropertySheet != nullptr)
    {
        // NewMaterial may already have built a sheet for the default shader; it has to be released
        // before the pointer is overwritten, or its reference would be lost.
        instance->ReleasePropertySheet();
        instance->m_PropertySheet = new Tintscript::PropertySheet(*shared->m_PropertySheet);
        // The copied sheet must report changes to the instance, so that the instance's pass cache
        // is the one marked stale.
        instance->m_PropertySheet->SetOwner(instance);
    }
    instance->m_CustomRenderQueue = shared->m_CustomRenderQueue;
    instance->m_SavedProperties = shared->m_SavedProperties;
    instance->m_ShaderKeywords = shared->m_ShaderKeywords;
    // The keyword set and the three hashes are copied rather than recomputed, as they follow from
    // the sheet, shader and keywords that were just taken over.
    instance->m_KeywordSet = shared->m_KeywordSet;
    instance->m_ShadowCasterHash = shared->m_ShadowCasterHash;
    instance->m_ShadowCollectorHash = shared->m_ShadowCollectorHash;
    instance->m_StateHash = shared->m_StateHash;
    return instance;
}

// Gives up this material's reference and marks the pass cache stale, since cached passes were made
// from the old sheet's values. Calling it without a sheet is allowed. The next EnsurePropertySheet
// builds a new one.
void Material::ReleasePropertySheet()
{
    if (m_PropertySheet != nullptr)
    {
        // The sheet is reference counted and may outlive this call, so the owner is cleared first;
        // otherwise a later change could notify a material that is gone.
        m_PropertySheet->SetOwner(nullptr);
        m_PropertySheet->Release();
    }
    m_PropertySheet = nullptr;
    m_PassCacheStale = true;
}

// The slow path of ResolveShader: does the real lookup and records the address with the ID and
// removal count it was found under. A null result is stored too, but ResolveShader does not accept
// null from the cache, so a missing shader is looked up again on each call.
Shader* Material::ResolveShaderAgain() const
{
    const InstanceID id = m_Shader.GetInstanceID();
    // Read before resolving on purpose. If an object leaves the map while the lookup runs, the
    // stored count is already out of date and the next call resolves again instead of trusting the
    // address.
    const uint64_t removals = GetInstanceIDMapRemovals();
    Shader* shader = m_Shader.Resolve();
    // Resolving may load; what is found stays right until something leaves the map.
    m_ResolvedShader = shader;
    m_ResolvedShaderID = id;
    m_ResolvedAtRemovals = removals;
    return shader;
}

Shader* Material::GetShader() const
{
    if (Shader* shader = ResolveShader())
        return shader;
    return Shader::GetDefault();
}

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    m_Shader = PPtr<Shader>(shader);
    // Also refreshes the state hashes for the new shader. The cache is then emptied at once, not
    // left stale until the next SetPass.
    BuildProperties();
    ClearPassCache();
}

// Replaces the sheet with a new one from the shader in use, the default shader included. Values
// that were set only on the old sheet are lost; those in the saved properties come back. Without a
// runtime shader the material ends up with no sheet, which is why the setters and getters test for
// null after EnsurePropertySheet.
void Material::BuildProperties()
{
    ReleasePropertySheet();
    Tintscript::RuntimeShader* runtime = RuntimeOf(GetShader());
    if (runtime == nullptr)
        return;
    m_PropertySheet = runtime->CreateMaterialSheet();
    m_PropertySheet->SetOwner(this);
    // The defaults are offered to the saved properties before these are written to the sheet, so
    // that properties new to this shader take part in the assignment below.
    m_SavedProperties.AddNewShaderProperties(runtime->GetPropertyDefaults());
    m_SavedProperties.AssignDefinedPropertiesTo(*m_PropertySheet);
    // Must come last, because the hashes are computed from the finished sheet.
    UpdateStateHashes();
}

Tintscript::PropertySheet* Material::GetPropertySheet()
{
    EnsurePropertySheet();
    return m_PropertySheet;
}

// Zero is a valid custom queue: 0 is returned as it is, while -1 leads to the shader's queue, or
// to the geometry queue when there is no runtime shader.
int Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Tintscript::RuntimeShader* runtime = RuntimeOf(GetShader());
    return runtime != nullptr ? runtime->GetRenderQueue() : Tintscript::kQueueGeometry;
}

// The pattern the other setters follow: change the saved entry if there is one, make sure a sheet
// exists, mark the pass cache stale, write the sheet, then refresh the hashes that depend on the
// property. No saved entry is created here, so a value without one lives only until the sheet is
// rebuilt.
void Material::SetFloat(int nameID, float value)
{
    if (auto saved = m_SavedProperties.m_Floats.find(nameID); saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetFloat(nameID, value);
    UpdateStateHashesForProperty(nameID);
}

float Material::GetFloat(int nameID)
{
    EnsurePropertySheet();
    return m_PropertySheet != nullptr ? m_PropertySheet->GetFloat(nameID) : 0.0f;
}

// The saved entry keeps the colour as given, while the sheet gets it converted to the active
// colour space if the shader declares the property as a colour. A plain vector is stored
// unconverted, and GetColor applies the same test in reverse.
void Material::SetColor(int nameID, const ColorRGBAf& color)
{
    if (auto saved = m_SavedProperties.m_Colors.find(nameID); saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
    {
        const ColorRGBAf value = m_PropertySheet->IsColorProperty(nameID) ? ColorToActiveSpace(color) : color;
        m_PropertySheet->SetVector(nameID, Vector4f(value.r, value.g, value.b, value.a));
    }
    UpdateStateHashesForProperty(nameID);
}

ColorRGBAf Material::GetColor(int nameID)
{
    EnsurePropertySheet();
    if (m_PropertySheet == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    // A property that the sheet does not hold reads as transparent black, the same answer as for a
    // material without a sheet.
    const Vector4f* value = m_PropertySheet->FindVector(nameID);
    if (value == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    const ColorRGBAf color(value->x, value->y, value->z, value->w);
    return m_PropertySheet->IsColorProperty(nameID) ? ColorFromActiveSpace(color) : color;
}

// Sets one channel, with 0 to 3 standing for r, g, b and a; other indices are ignored. As in
// SetColor, the saved entry takes the raw value and only the sheet's value is converted.
void Material::SetColorIndexed(int nameID, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    if (auto saved = m_SavedProperties.m_Colors.find(nameID); saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[component] = value;
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
    {
        // Animated channels convert whatever component they are, alpha too.
        const bool convert = m_PropertySheet->IsColorProperty(nameID) && IsLinearColorSpace();
        m_PropertySheet->SetVectorComponent(nameID, component, convert ? GammaToLinearSpace(value) : value);
    }
    UpdateStateHashesForProperty(nameID);
}

// Writes the sheet only, as an array of 16 floats. The saved properties are not touched, so a
// matrix has to be set again after the sheet is rebuilt.
void Material::SetMatrix(int nameID, const Matrix4x4f& matrix)
{
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetArray(nameID, 16, matrix.GetPtr());
    UpdateStateHashesForProperty(nameID);
}

Matrix4x4f Material::GetMatrix(int nameID)
{
    EnsurePropertySheet();
    int count = 0;
    const float* values = m_PropertySheet != nullptr ? m_PropertySheet->GetArray(nameID, count) : nullptr;
    if (values == nullptr || count != 16)
        return Matrix4x4f();
    return Matrix4x4f(values);
}

// The sheet is written only when the material's own shader resolves and has a runtime shader; the
// default shader does not count here, unlike in the other setters. The saved entry is updated
// either way.
void Material::SetTexture(int nameID, Texture* texture)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(nameID); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    Shader* shader = ResolveShader();
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
    {
        EnsurePropertySheet();
        m_PassCacheStale = true;
        if (m_PropertySheet != nullptr)
            m_PropertySheet->SetTexture(nameID, texture);
    }
    UpdateStateHashesForProperty(nameID);
}

// Reads the saved properties and not the sheet, so a texture set under a name without a saved
// entry is not found here.
Texture* Material::GetTexture(int nameID) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(nameID);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.Resolve() : nullptr;
}

void Material::SetTextureOffset(int nameID, const Vector2f& offset)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(nameID); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureOffset(nameID, offset.x, offset.y);
    UpdateStateHashesForProperty(nameID);
}

void Material::SetTextureScale(int nameID, const Vector2f& scale)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(nameID); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureScale(nameID, scale.x, scale.y);
    UpdateStateHashesForProperty(nameID);
}

// Indices 0 and 1 are the scale's x and y, 2 and 3 the offset's x and y. For example, index 2 with
// 0.5 sets the saved offset's x to 0.5 and leaves the other three numbers alone.
void Material::SetTexturePlacementComponent(int nameID, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    if (auto saved = m_SavedProperties.m_TexEnvs.find(nameID); saved != m_SavedProperties.m_TexEnvs.end())
    {
        float* placement[4] = {&saved->second.m_Scale.x, &saved->second.m_Scale.y, &saved->second.m_Offset.x,
                               &saved->second.m_Offset.y};
        *placement[index] = value;
    }
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTexturePlacementComponent(nameID, index, value);
    UpdateStateHashesForProperty(nameID);
}

// The sheet's value wins; the saved one is used when the sheet has no texture environment for the
// name, and zero when neither knows it.
Vector2f Material::GetTextureOffset(int nameID)
{
    EnsurePropertySheet();
    if (const Tintscript::TexEnv* env = m_PropertySheet != nullptr ? m_PropertySheet->GetTexEnv(nameID) : nullptr)
        return Vector2f(env->GetOffsetX(), env->GetOffsetY());
    if (auto saved = m_SavedProperties.m_TexEnvs.find(nameID); saved != m_SavedProperties.m_TexEnvs.end())
        return saved->second.m_Offset;
    return Vector2f(0.0f, 0.0f);
}

Vector2f Material::GetTextureScale(int nameID)
{
    EnsurePropertySheet();
    if (const Tintscript::TexEnv* env = m_PropertySheet != nullptr ? m_PropertySheet->GetTexEnv(nameID) : nullptr)
        return Vector2f(env->GetScaleX(), env->GetScaleY());
    if (auto saved = m_SavedProperties.m_TexEnvs.find(nameID); saved != m_SavedProperties.m_TexEnvs.end())
        return saved->second.m_Scale;
    // A scale of one leaves texture coordinates unchanged, so it is the neutral answer for an
    // unknown property.
    return Vector2f(1.0f, 1.0f);
}

void Material::SetBuffer(int nameID, ComputeBufferID buffer)
{
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetBuffer(nameID, buffer);
}

bool Material::HasProperty(int nameID)
{
    EnsurePropertySheet();
    return m_PropertySheet != nullptr && m_PropertySheet->HasProperty(nameID);
}

// Asks the material's own shader only, so a material whose shader is missing answers the default
// text and not the error shader's tags. A negative value from the runtime shader means that the
// tag was not found.
std::string Material::GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const
{
    Shader* shader = ResolveShader();
    Tintscript::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr)
        return defaultValue;
    const int value = runtime->GetTag(Tintscript::GetShaderTagID(tag.c_str()), !searchFallbacks);
    return value >= 0 ? Tintscript::GetShaderTagName(value) : defaultValue;
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    m_SavedProperties = other.m_SavedProperties;
    ReleasePropertySheet();
    // Builds the other material's sheet if it has none yet, which is why that material is not
    // const. The copy is deep enough to need its own owner, set below.
    if (Tintscript::PropertySheet* sheet = other.GetPropertySheet())
    {
        m_PropertySheet = new Tintscript::PropertySheet(*sheet);
        m_PropertySheet->SetOwner(this);
    }
    m_PassCacheStale = true;
    UpdateStateHashes();
}

// Both sources get their sheets built if needed. The result goes to this material's sheet alone:
// the saved values stay as they were, and a rebuild of the sheet drops the interpolated ones. A t
// of 1.5 is treated as 1.
void Material::Lerp(Material& start, Material& end, float t)
{
    Tintscript::PropertySheet* from = start.GetPropertySheet();
    Tintscript::PropertySheet* to = end.GetPropertySheet();
    EnsurePropertySheet();
    m_PassCacheStale = true;
    if (from != nullptr && to != nullptr && m_PropertySheet != nullptr)
        m_PropertySheet->LerpFrom(*from, *to, std::clamp(t, 0.0f, 1.0f));
}

void Material::EnableKeyword(const std::string& name)
{
    // Keeps the list free of duplicates, so that DisableKeyword, which erases a single entry,
    // really turns the keyword off.
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(name);
    UpdateKeywordSet();
    // The keyword mask is part of the shadow pass hashes, so they have to be recomputed after each
    // change to the set.
    UpdateStateHashes();
}

void Material::DisableKeyword(const std::string& name)
{
    auto found = std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name);
    if (found == m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.erase(found);
    UpdateKeywordSet();
    UpdateStateHashes();
}

void Material::SetShaderKeywords(const std::vector<std::string>& names)
{
    m_ShaderKeywords = names;
    UpdateKeywordSet();
    UpdateStateHashes();
}

// Rebuilds the bit set from the names, which are the stored truth. Whoever changes the names has
// to call this, and then refresh the hashes.
void Material::UpdateKeywordSet()
{
    m_KeywordSet.Reset();
    for (const std::string& name : m_ShaderKeywords)
        m_KeywordSet.Enable(GetShaderKeywordIndex(name.c_str()));
}

// Drops one reference for each object in each record and leaves an empty cache that counts as
// fresh.
void Material::ClearPassCache()
{
    for (PassCacheRecord& record : m_PassCache)
    {
        for (ThreadSharedObject*& object : record.objects)
            ReleaseObject(object);
        ReleaseObject(record.first);
        ReleaseObject(record.second);
    }
    m_PassCache.clear();
    m_PassCacheStale = false;
}

// The hashes are zeroed first because UpdateHashes can return early, or skip a shadow pass that
// the shader lacks; the old value would otherwise remain.
void Material::UpdateStateHashes()
{
    m_ShadowCasterHash = 0;
    m_ShadowCollectorHash = 0;
    m_StateHash = 0;
    UpdateHashes(true, -1);
}

void Material::UpdateStateHashesForProperty(int nameID) { UpdateHashes(false, nameID); }

// With all set, recomputes each hash that the shader has a use for and ignores nameID. Otherwise
// it redoes just the hashes whose pass or state reads nameID: a property used by neither shadow
// pass nor by the render state costs only the lookups. Hashes not recomputed keep their value.
void Material::UpdateHashes(bool all, int nameID)
{
    Shader* shader = ResolveShader();
    Tintscript::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || m_PropertySheet == nullptr)
        return;
    const uint64_t keywords = m_KeywordSet.GetMask();
    const auto reads = [nameID](const Tintscript::RuntimePass* pass) {
        const std::vector<int>& ids = pass->propertyUse.ids;
        // Binary search relies on the pass's property IDs being sorted. The state IDs below are
        // searched one by one and need no order.
        return std::binary_search(ids.begin(), ids.end(), nameID);
    };
    if (const Tintscript::RuntimePass* caster = shader->GetCachedShadowCasterPass(); caster != nullptr && (all || reads(caster)))
        m_ShadowCasterHash = Tintscript::ComputeProgramStateHash(*caster, keywords, m_PropertySheet);
    if (const Tintscript::RuntimePass* collector = shader->GetCachedShadowCollectorPass();
        collector != nullptr && (all || reads(collector)))
        m_ShadowCollectorHash = Tintscript::ComputeProgramStateHash(*collector, keywords, m_PropertySheet);
    const std::vector<int>& stateIDs = runtime->GetStatePropertyIDs();
    if (all || std::find(stateIDs.begin(), stateIDs.end(), nameID) != stateIDs.end())
    {
        m_StateHash = Tintscript::ComputeStatePropertyHash(stateIDs, m_PropertySheet);
        // The device states are requested under the new hash right away, as ApplyPass later hands
        // this same hash to the pass.
        runtime->CreateDeviceStates(m_StateHash, m_PropertySheet);
    }
}

// Material keywords take effect by being merged into the global set while the pass is applied.
// With global bits 001 and material bits 100, the pass sees 101, and the global set is 001 again
// afterwards.
const ShaderChannelBinding* Material::ApplyPass(Tintscript::RuntimePass* pass, Shader* shader)
{
    if (pass == nullptr)
        return nullptr;
    if ((m_KeywordSet.words[0] | m_KeywordSet.words[1]) == 0)
        return pass->ApplyPass(m_StateHash, m_PropertySheet, shader);
    ShaderKeywordSet& global = GetGlobalShaderKeywords();
    const ShaderKeywordSet saved = global;
    global.words[0] |= m_KeywordSet.words[0];
    global.words[1] |= m_KeywordSet.words[1];
    const ShaderChannelBinding* binding = pass->ApplyPass(m_StateHash, m_PropertySheet, shader);
    // Must run before returning, or this material's keywords would stay on for whatever is drawn
    // next.
    global = saved;
    return binding;
}

// Checks both indices against the shader and answers null when either is out of range. The sheet
// is ensured first because the pass reads it and the state hash comes with it.
const ShaderChannelBinding* Material::SetPass(int passIndex, int subShaderIndex)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Tintscript::RuntimeShader* runtime = RuntimeOf(shader);
    EnsurePropertySheet();
    // Setters only mark the cache stale; it is emptied here, once, however many values changed
    // since the last pass.
    if (m_PassCacheStale)
        ClearPassCache();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return nullptr;
    Tintscript::RuntimeSubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return nullptr;
    Tintscript::RuntimePass& pass = subShader.GetPass(passIndex);
    if ((m_KeywordSet.words[0] | m_KeywordSet.words[1]) == 0)
        return pass.ApplyPass(m_StateHash, m_PropertySheet, shader);
    return ApplyPass(&pass, shader);
}

// Applies another shader's pass with this material's sheet and state hash. If the shader is the
// material's own, SetPass does the work and also empties a stale pass cache, which the path below
// leaves alone.
const ShaderChannelBinding* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    if (shader == GetShader())
        return SetPass(passIndex, subShaderIndex);
    Tintscript::RuntimeShader* runtime = RuntimeOf(shader);
    EnsurePropertySheet();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return nullptr;
    Tintscript::RuntimeSubShader& subShader = runtime->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return nullptr;
    return ApplyPass(&subShader.GetPass(passIndex), shader);
}

// A shader without a caster pass gives null, which ApplyPass turns into a null binding. The other
// three shadow methods work the same way, and those that take a shader defer to the plain ones
// when it is the material's own.
const ShaderChannelBinding* Material::SetShadowCasterPass(int subShaderIndex)
{
    Shader* shader = GetShader();
    EnsurePropertySheet();
    return ApplyPass(shader != nullptr ? shader->GetShadowCasterPass(subShaderIndex) : nullptr, shader);
}

const ShaderChannelBinding* Material::SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex)
{
    if (shader == GetShader())
        return SetShadowCasterPass(subShaderIndex);
    EnsurePropertySheet();
    return ApplyPass(shader != nullptr ? shader->GetShadowCasterPass(subShaderIndex) : nullptr, shader);
}

const ShaderChannelBinding* Material::SetShadowCollectorPass(int subShaderIndex)
{
    Shader* shader = GetShader();
    EnsurePropertySheet();
    return ApplyPass(shader != nullptr ? shader->GetShadowCollectorPass(subShaderIndex) : nullptr, shader);
}

const ShaderChannelBinding* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex)
{
    if (shader == GetShader())
        return SetShadowCollectorPass(subShaderIndex);
    EnsurePropertySheet();
    return ApplyPass(shader != nullptr ? shader->GetShadowCollectorPass(subShaderIndex) : nullptr, shader);
}

int Material::GetPassCount() const
{
    Tintscript::RuntimeShader* runtime = RuntimeOf(GetShader());
    // The count is tested first so that the active sub-shader is not asked for when there is none.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetActiveSubShader().GetPassCount();
}
