// The splat materials: shader choice (template, its dependencies, the builtin
// terrain shaders, "Diffuse" as the last resort), the pass materials with their
// control maps, layer textures and tiling, and the base-map material.
#include "Runtime/Terrain/SplatMaterials.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Given to CreateMaterial for the pass materials and the base-map material alike; this class keeps
// the pointers to both kinds and destroys them in Cleanup.
const int kHideAndDontSave = 13;

// Also null while there is no script mapper, which sends SetupShaders on to its next choice of
// shader.
Shader* FindShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Indexed by a layer's place within its pass, i % 4: layer 6 uses entry 2 of both arrays, in the
// material of pass 1.
struct LayerProperties
{
    int splat[4];
    int normal[4];
};

const LayerProperties& GetLayerProperties()
{
    // Looked up once, on the first call, and shared by the materials of all terrains.
    static const LayerProperties properties = {{GetFastPropertyNameID("_Splat0"), GetFastPropertyNameID("_Splat1"),
                                                GetFastPropertyNameID("_Splat2"), GetFastPropertyNameID("_Splat3")},
                                               {GetFastPropertyNameID("_Normal0"), GetFastPropertyNameID("_Normal1"),
                                                GetFastPropertyNameID("_Normal2"), GetFastPropertyNameID("_Normal3")}};
    return properties;
}

int MainTexID()
{
    static const int id = GetFastPropertyNameID("_MainTex");
    return id;
}

int ControlID()
{
    static const int id = GetFastPropertyNameID("_Control");
    return id;
}
}

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData)
    : m_TerrainData(terrainData)
{
}

SplatMaterials::~SplatMaterials() { Cleanup(); }

// Runs on destruction and whenever SetupShaders meets another template. Pointers handed out
// earlier by GetSplatMaterials and GetBaseMaterial must not be used afterwards.
// m_WarnedAboutLayers is kept, so the layer warning is not repeated.
void SplatMaterials::Cleanup()
{
    m_BasemapShader = m_FirstPassShader = m_AddPassShader = nullptr;
    // By reference, so that the slot itself becomes null: GetSplatMaterials builds a material just
    // where it finds a null slot.
    for (Material*& material : m_PassMaterials)
    {
        if (material != nullptr)
            DestroyObject(material);
        material = nullptr;
    }
    if (m_BasemapMaterial != nullptr)
        DestroyObject(m_BasemapMaterial);
    m_BasemapMaterial = nullptr;
    m_MaterialTemplate = 0;
}

// Fills the three shader pointers before either getter builds a material. The result is cached by
// the template's instance ID alone, 0 standing for no template.
void SplatMaterials::SetupShaders(Material* materialTemplate)
{
    const InstanceID templateID = materialTemplate != nullptr ? materialTemplate->GetInstanceID() : 0;
    // A new object holds ID 0 too, so without the shader test a first call with no template would
    // return before looking anything up.
    if (templateID == m_MaterialTemplate && m_BasemapShader != nullptr)
        return;
    if (templateID != m_MaterialTemplate)
    {
        // The materials were built with the old template's shaders, so they go as well. Cleanup
        // zeroes the ID, which is why the new one is stored after it.
        Cleanup();
        m_MaterialTemplate = templateID;
    }
    if (materialTemplate != nullptr)
    {
        m_FirstPassShader = materialTemplate->GetShader();
        if (m_FirstPassShader != nullptr)
        {
            // A dependency that comes back null is filled from the builtin shaders below, each
            // pointer on its own.
            m_AddPassShader = m_FirstPassShader->GetDependency("AddPassShader");
            m_BasemapShader = m_FirstPassShader->GetDependency("BaseMapShader");
        }
    }
    if (m_BasemapShader == nullptr)
        m_BasemapShader = FindShader("Diffuse");
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    if (m_FirstPassShader == nullptr || m_AddPassShader == nullptr)
    {
        if (m_FirstPassShader == nullptr)
            m_FirstPassShader = FindShader("Diffuse");
        if (m_AddPassShader == nullptr)
            m_AddPassShader = FindShader("Diffuse");
        // Static, so the error is logged once for the whole program, not once per terrain.
        static bool s_Reported = false;
        if (!s_Reported)
        {
            s_Reported = true;
            ErrorString(
                "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                "Graphics settings.");
        }
    }
}

Material* SplatMaterials::GetBaseMaterial(Material* materialTemplate)
{
    SetupShaders(materialTemplate);
    TerrainData* data = m_TerrainData.Resolve();
    Texture2D* basemap = data != nullptr ? data->GetSplatDatabase().GetBasemap() : nullptr;
    // Without a template the texture is set at creation only, so a material made before the base
    // map existed would stay untextured. Rebuilding it picks up the current base map; until there
    // is one, each call replaces the material, so callers should fetch it anew.
    if (m_BasemapMaterial != nullptr && m_BasemapMaterial->GetTexture(MainTexID()) == nullptr)
    {
        DestroyObject(m_BasemapMaterial);
        m_BasemapMaterial = nullptr;
    }
    if (m_BasemapMaterial == nullptr)
    {
        m_BasemapMaterial = Material::CreateMaterial(m_BasemapShader, kHideAndDontSave);
        m_BasemapMaterial->SetTexture(MainTexID(), basemap);
    }
    if (materialTemplate != nullptr)
    {
        m_BasemapMaterial->CopyPropertiesFromMaterial(*materialTemplate);
        m_BasemapMaterial->SetShaderKeywords(materialTemplate->GetShaderKeywords());
        // Set again after the copy, which can bring in the template's own main texture.
        m_BasemapMaterial->SetTexture(MainTexID(), basemap);
    }
    return m_BasemapMaterial;
}

// Returns the member array itself, never null; entries from passCount onwards may be null or left
// over from a time with more layers. Materials are created once per slot, but their textures and
// tiling are written again on each call.
Material* const* SplatMaterials::GetSplatMaterials(Material* materialTemplate, int* passCount)
{
    SetupShaders(materialTemplate);
    TerrainData* data = m_TerrainData.Resolve();
    if (data == nullptr)
    {
        *passCount = 0;
        return m_PassMaterials;
    }
    SplatDatabase& splats = data->GetSplatDatabase();
    const std::vector<SplatPrototype>& layers = splats.GetSplatPrototypes();
    int layerCount = int(layers.size());
    // Layer 128 would fall in pass 32, one past the end of m_PassMaterials, so 130 layers are cut
    // to 128. The warning comes once per object.
    if (layerCount > kMaxPasses * 4)
    {
        if (!m_WarnedAboutLayers)
        {
            m_WarnedAboutLayers = true;
            WarningStringObject(
                FormatString("The terrain has %d splat layers; only the first %d are drawn.", layerCount, kMaxPasses * 4),
                data->GetInstanceID());
        }
        layerCount = kMaxPasses * 4;
    }
    const Vector3f size = data->GetHeightmap().GetSize();
    const LayerProperties& properties = GetLayerProperties();
    // At least one turn, so a terrain without layers still gets a first-pass material; that turn
    // takes the else branch below.
    const int drawn = std::max(1, layerCount);
    int passes = 0;
    for (int i = 0; i < drawn; ++i)
    {
        const int pass = i / 4;
        Material*& material = m_PassMaterials[pass];
        // The first layer of each four prepares the pass; the next three add their textures to the
        // same material.
        if (i % 4 == 0)
        {
            passes = pass + 1;
            if (material == nullptr)
            {
                Shader* shader = i < 4 ? m_FirstPassShader : m_AddPassShader;
                material = Material::CreateMaterial(shader, kHideAndDontSave);
                const Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
                // Adding the pass number keeps the passes in order: with a shader queue of 2000,
                // pass 2 gets 2002. Pass 0 normally keeps its shader's queue, so no custom one is
                // set.
                const int queue = (runtime != nullptr ? runtime->GetRenderQueue() : material->GetActualRenderQueue()) + pass;
                if (material->GetActualRenderQueue() != queue)
                    material->SetCustomRenderQueue(queue);
            }
            // Repeated on each call so that edits to the template show up, and done before the
            // textures are set, since the copy could replace them.
            if (materialTemplate != nullptr)
            {
                material->CopyPropertiesFromMaterial(*materialTemplate);
                material->SetShaderKeywords(materialTemplate->GetShaderKeywords());
            }
            if (material->HasProperty(MainTexID()))
                material->SetTexture(MainTexID(), splats.GetBasemap());
            // A shader that does not declare four splats has no use for control maps or layer
            // textures. The pass is already counted, so it is still drawn, but no later one is.
            if (material->GetTag("SplatCount", false, "") != "4")
                break;
            material->SetTexture(ControlID(), layerCount > 0 ? splats.GetAlphaTexture(pass) : nullptr);
        }
        const int channel = i % 4;
        if (i < layerCount)
        {
            const SplatPrototype& layer = layers[size_t(i)];
            if (material->HasProperty(properties.splat[channel]))
            {
                // How often the tile repeats across the terrain: 600 units at a tile size of 15
                // give 40. The offset becomes a fraction of a tile: 3 units give 40 x (3 / 600) =
                // 0.2. The tile's y runs along the terrain's z.
                const Vector2f scale(size.x / layer.tileSize.x, size.z / layer.tileSize.y);
                material->SetTexture(properties.splat[channel], layer.texture.Resolve());
                material->SetTextureScale(properties.splat[channel], scale);
                material->SetTextureOffset(properties.splat[channel], Vector2f(scale.x * (layer.tileOffset.x / size.x),
                                                                               scale.y * (layer.tileOffset.y / size.z)));
            }
            if (material->HasProperty(properties.normal[channel]))
                material->SetTexture(properties.normal[channel], layer.normalMap.Resolve());
        }
        else
        {
            if (material->HasProperty(properties.splat[channel]))
                material->SetTexture(properties.splat[channel], nullptr);
            if (material->HasProperty(properties.normal[channel]))
                material->SetTexture(properties.normal[channel], nullptr);
        }
    }
    *passCount = passes;
    return m_PassMaterials;
}
