// Material (class 21): binds a shader to property values. The saved properties
// are what persists; the runtime sheet, built lazily from the shader's defaults
// and the saved values, is what passes read. Everything that draws applies a
// material pass.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/NorvaPropertySheet.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
class ShaderChannelBinding;
class Texture;

namespace Tintscript
{
class RuntimePass;
}

class Material : public NamedObject, public Tintscript::PropertySheetOwner
{
    DECLARE_ENGINE_CLASS(Material, NamedObject)

public:
    // Device objects the device back-ends cache for one pass, released together.
    struct PassCacheRecord
    {
        std::vector<ThreadSharedObject*> objects;
        ThreadSharedObject* first = nullptr;
        ThreadSharedObject* second = nullptr;
    };

    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Keeps the shader and the keywords; forgets the saved values.
    void Reset() override;
    int GetMemorySize() const override;

    // A material from code: reset and awake, with a new instance ID.
    static Material* NewMaterial();
    // Named after the shader's declared name.
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    // The shader and saved values; not the keywords or the render queue.
    static Material* CreateCopy(const Material& source, int hideFlags);
    // A new shader from the text, then a material of it.
    static Material* CreateMaterialFromText(const std::string& text, int hideFlags);
    // The shared "Diffuse" material (the error shader's without that shader).
    static Material* GetDefaultMaterial();
    // The shared material without a shader, kept for the whole process.
    static Material* GetEmptyMaterial();
    // The renderer's own copy of a shared material ("renderer.material").
    static Material* GetInstantiatedMaterial(Material* shared, Object* renderer, bool allowInEditMode);

    void ReleasePropertySheet();
    // The shader, else the error shader.
    Shader* GetShader() const;
    InstanceID GetShaderReference() const { return m_Shader.GetInstanceID(); }
    // Null clears the reference only.
    void SetShader(Shader* shader);
    // The runtime sheet from the shader's defaults and the saved values.
    void BuildProperties();
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }

    void SetFloat(int nameID, float value);
    float GetFloat(int nameID);
    // Colours are given and read as the user sees them; colour properties are kept
    // in linear space in the sheet when the project renders in it.
    void SetColor(int nameID, const ColorRGBAf& color);
    ColorRGBAf GetColor(int nameID);
    void SetColorIndexed(int nameID, int component, float value);
    void SetMatrix(int nameID, const Matrix4x4f& matrix);
    // The identity unless the sheet holds 16 floats for the property.
    Matrix4x4f GetMatrix(int nameID);
    void SetTexture(int nameID, Texture* texture);
    // The saved entry's texture.
    Texture* GetTexture(int nameID) const;
    void SetTextureOffset(int nameID, const Vector2f& offset);
    void SetTextureScale(int nameID, const Vector2f& scale);
    void SetTexturePlacementComponent(int nameID, int index, float value);
    Vector2f GetTextureOffset(int nameID);
    Vector2f GetTextureScale(int nameID);
    void SetBuffer(int nameID, ComputeBufferID buffer);
    bool HasProperty(int nameID);
    // The shader tag's value (any sub-shader when searching fallbacks, else the
    // active one), or the default text.
    std::string GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const;
    // The other's saved values and a copy of its sheet.
    void CopyPropertiesFromMaterial(Material& other);
    // Interpolates this material's sheet from start to end (t clamped to [0, 1]).
    void Lerp(Material& start, Material& end, float t);

    void EnableKeyword(const std::string& name);
    void DisableKeyword(const std::string& name);
    void SetShaderKeywords(const std::vector<std::string>& names);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    void UpdateKeywordSet();
    const ShaderKeywordSet& GetKeywordSet() const { return m_KeywordSet; }

    // Each applies a pass with this material's values and answers the channel
    // binding the mesh code feeds (null when nothing was applied).
    const ShaderChannelBinding* SetPass(int passIndex, int subShaderIndex = 0);
    const ShaderChannelBinding* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    const ShaderChannelBinding* SetShadowCasterPass(int subShaderIndex);
    const ShaderChannelBinding* SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex);
    const ShaderChannelBinding* SetShadowCollectorPass(int subShaderIndex);
    const ShaderChannelBinding* SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex);
    // The pass count of the shader's active sub-shader.
    int GetPassCount() const;

    void ClearPassCache();
    void UpdateStateHashes();
    void UpdateStateHashesForProperty(int nameID);
    void OnPropertySheetChanged() override { m_PassCacheStale = true; }

    // The runtime sheet, built when missing; null when the shader has no runtime shader.
    Tintscript::PropertySheet* GetPropertySheet();
    bool HasPropertySheet() const { return m_PropertySheet != nullptr; }
    bool IsPassCacheStale() const { return m_PassCacheStale; }
    std::vector<PassCacheRecord>& GetPassCache() { return m_PassCache; }
    NorvaPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const NorvaPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    uint32_t GetStateHash() const { return m_StateHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    InstanceID GetOwnerRenderer() const { return m_OwnerRenderer; }

private:
    const ShaderChannelBinding* ApplyPass(Tintscript::RuntimePass* pass, Shader* shader);
    void EnsurePropertySheet()
    {
        if (m_PropertySheet == nullptr)
            BuildProperties();
    }
    void UpdateHashes(bool all, int nameID);
    // m_Shader resolved; the address is kept while no object has left the ID map.
    Shader* ResolveShader() const
    {
        if (m_ResolvedShader != nullptr && m_Shader.GetInstanceID() == m_ResolvedShaderID &&
            m_ResolvedAtRemovals == GetInstanceIDMapRemovals())
            return m_ResolvedShader;
        return ResolveShaderAgain();
    }
    Shader* ResolveShaderAgain() const;

    PPtr<Shader> m_Shader;
    mutable Shader* m_ResolvedShader = nullptr;
    mutable InstanceID m_ResolvedShaderID = 0;
    mutable uint64_t m_ResolvedAtRemovals = 0;
    Tintscript::PropertySheet* m_PropertySheet = nullptr;
    bool m_PassCacheStale = false;
    std::vector<PassCacheRecord> m_PassCache;
    int m_CustomRenderQueue = -1;
    InstanceID m_OwnerRenderer = 0;
    NorvaPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_KeywordSet;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateHash = 0;
};

// The procedural materials' module clones a procedural material (class 185)
// with its procedural state into a new object of its class; instancing does
// the rest. Without that module there are no procedural materials.
typedef Material* (*ProceduralMaterialCloner)(Material& shared);
HookSlot<ProceduralMaterialCloner>& ProceduralMaterialClonerSlot();

// The pass that scripts last applied for immediate drawing (its shader and channels).
struct ImmediatePass
{
    InstanceID shader = 0;
    const ShaderChannelBinding* channels = nullptr;
};
ImmediatePass& GetCurrentImmediatePass();
