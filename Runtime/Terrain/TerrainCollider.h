// TerrainCollider (class 154): the collider of a terrain, a height-field shape
// over its terrain data's heightmap at the game object's position (neither
// rotated nor scaled), and while the world plays one static capsule per tree
// whose prefab carries a capsule collider.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Terrain/Heightmap.h"

class TerrainData;

class TerrainCollider : public Collider
{
    DECLARE_ENGINE_CLASS(TerrainCollider, Collider)

public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();

    TerrainData* GetTerrainData() const;
    // Another asset: stored, and the shape built again.
    void SetTerrainData(PPtr<TerrainData> data);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }

    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override {}
    // The terrain shape, the tree capsules and the link into the heightmap's users.
    void Cleanup() override;
    bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose) override;
    void ApplyWorldPose() override;
    bool CalculateHitTextureCoordinate(const Vector3f& point, Vector2f& coordinate) const override;

    void CreateTrees();
    // Only the asset's end (exactly kTerrainDataDestroyed) releases the shapes.
    void OnTerrainChanged(int flags);

    const std::vector<NxShape*>& GetTreeShapes() const { return m_TreeShapes; }
    const Vector3f& GetInverseTerrainSize() const { return m_InverseTerrainSize; }
    bool IsUserOfHeightmap() const { return m_UserLink.IsLinked(); }

private:
    void ReleaseTrees();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
    HeightmapUserLink m_UserLink;
    std::vector<NxShape*> m_TreeShapes;
    Vector3f m_InverseTerrainSize = Vector3f(1.0f, 1.0f, 1.0f);
};
