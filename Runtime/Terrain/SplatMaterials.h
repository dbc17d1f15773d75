// The materials a terrain renderer draws its patches with: passes of four
// layers each (a first pass, then additive ones), each reading one alphamap as
// its control map, and one base-map material for distant patches. A material
// template's shader stands in for the first pass and names the others.
#pragma once

#include "Runtime/Objects/PPtr.h"

class Material;
class Shader;
class TerrainData;

class SplatMaterials
{
public:
    // At most 32 passes: 128 layers.
    static constexpr int kMaxPasses = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // The pass materials and how many of them to draw.
    Material* const* GetSplatMaterials(Material* materialTemplate, int* passCount);
    Material* GetBaseMaterial(Material* materialTemplate);
    // Forgets the shaders and the template and destroys every material.
    void Cleanup();

private:
    void SetupShaders(Material* materialTemplate);

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BasemapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Material* m_PassMaterials[kMaxPasses] = {};
    Material* m_BasemapMaterial = nullptr;
    InstanceID m_MaterialTemplate = 0;
    bool m_WarnedAboutLayers = false;
};
