// MeshCollider (class 64): a shape made from a Mesh, a triangle mesh (static
// geometry or kinematic bodies) or, when convex, the hull of its vertices. Under
// unit scale the shape takes the mesh's cached kit mesh, which the mesh owns;
// otherwise (or once the mesh data changed after that cooking) the kit mesh is
// cooked with the transform's scale baked in and released with the shape. The
// shape follows the mesh's destruction.
#pragma once

#include "Runtime/Filters/Mesh/MeshUsers.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/Collider.h"

class Mesh;

class MeshCollider : public Collider
{
    DECLARE_ENGINE_CLASS(MeshCollider, Collider)

public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    ~MeshCollider() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    bool GetConvex() const { return m_Convex; }
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    void SetSmoothSphereCollisions(bool smooth);
    // Nothing when the mesh is the one the current shape was built from.
    void SetSharedMesh(PPtr<Mesh> mesh);

    void Create(const Rigidbody* ignoreRigidbody) override;
    // A new scale cooks again.
    void ScaleChanged() override;
    // Unlinks from the mesh's users and releases a private kit mesh with the shape.
    void Cleanup() override;
    // A new shape over the same kit mesh; nothing is cooked.
    void ReCreate() override;
    void TransformChanged(int mask) override;

private:
    void CreateShapeFromMesh(void* kitMesh, const Rigidbody* ignoreRigidbody);
    void ReleaseKitMesh(void* kitMesh, bool convex);

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    PPtr<Mesh> m_Mesh;
    InstanceID m_BuiltFromMeshID = 0;
    MeshObjectUserNode m_MeshUser;
    // The kit mesh is the mesh's own cached one (kept), not a private copy (released).
    bool m_SharedMesh = false;
};
