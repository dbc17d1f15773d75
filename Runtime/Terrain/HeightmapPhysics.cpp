// The heightmap's physics height field: its description and samples (height,
// the default physic material's low seven bits in both triangles, the
// tessellation flag), made through the physics module, reloaded in place and
// released with the heightmap. A reload the kit refuses leaves no shape on
// the old samples.
#include "Platform/PhysicsKit/NxHeightField.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

int Heightmap::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial.Resolve();
    return material != nullptr && material->GetMaterialIndex() >= 0 ? material->GetMaterialIndex() : 0;
}

void Heightmap::BuildHeightFieldDesc(NxHeightFieldDesc& desc, std::vector<uint32_t>& samples) const
{
    const int material = GetMaterialIndex();
    samples.resize(m_Heights.size());
    for (size_t i = 0; i < m_Heights.size(); ++i)
        samples[i] = EncodeSample(m_Heights[i], material);
    desc = NxHeightFieldDesc();
    desc.nbRows = uint32_t(m_Width);
    desc.nbColumns = uint32_t(m_Height);
    desc.format = NX_HF_S16_TM;
    desc.sampleStride = 4;
    desc.samples = samples.data();
    desc.verticalExtent = 0.0f;
    desc.thickness = 0.0f;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
}

void Heightmap::UpdateNxHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (m_HeightField != nullptr)
    {
        ReloadNxHeightField();
        return;
    }
    NxHeightFieldDesc desc;
    std::vector<uint32_t> samples;
    BuildHeightFieldDesc(desc, samples);
    m_HeightField = physics->CreateNxHeightField(desc);
}

void Heightmap::ReloadNxHeightField()
{
    if (m_HeightField == nullptr)
        return;
    NxHeightFieldDesc desc;
    std::vector<uint32_t> samples;
    BuildHeightFieldDesc(desc, samples);
    if (m_HeightField->loadFromDesc(desc))
        return;
    // The shapes would stand on samples the field no longer matches.
    ErrorStringObject("The physics height field of the terrain data could not be reloaded; its colliders have no shape.",
                      OwnerInstanceID());
    std::vector<TerrainCollider*> colliders;
    for (HeightmapUserLink* node = m_Users.next; node != &m_Users; node = node->next)
        colliders.push_back(node->collider);
    for (TerrainCollider* collider : colliders)
        collider->Cleanup();
    CleanupNx();
}

NxHeightField* Heightmap::GetNxHeightField()
{
    if (m_HeightField == nullptr)
        UpdateNxHeightField();
    return m_HeightField;
}

void Heightmap::CleanupNx()
{
    if (m_HeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseNxHeightField(*m_HeightField);
    m_HeightField = nullptr;
}
