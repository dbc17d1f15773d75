// MeshCollider: the kit mesh of its Mesh at the transform's scale and the
// convex or triangle-mesh shape made from it.
#include "Runtime/Physics/MeshCollider.h"

#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_SmoothSphereCollisions(false)
    , m_Convex(false)
    , m_MeshUser(this)
{
}

// The kit mesh has to be released at this level, because the base destructor runs when the
// MeshCollider part is already gone.
MeshCollider::~MeshCollider() { Cleanup(); }

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
IMPLEMENT_ENGINE_CLASS(MeshCollider)

void MeshCollider::InitializeClass()
{
    // The receiver is read as an Object before it is narrowed to MeshCollider, so the pointer is
    // adjusted correctly. Cleanup takes down the shape, which may be using a kit mesh that belongs
    // to the Mesh.
    RegisterMessageCallback(
        kClassMeshCollider, kOnDidModifyMeshDelete,
        [](void* receiver, int, MessageArgs&) { static_cast<MeshCollider*>(static_cast<Object*>(receiver))->Cleanup(); },
        kOnDidModifyMeshDelete.parameterType);
}

void MeshCollider::Reset()
{
    Super::Reset();
    // The mesh filter's mesh is taken when a filter class is built; none is in this player yet.
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // Loading overwrites the fields but not the shape, so the shape is asked what it was built
        // as. Create works from the newly loaded fields and may leave no shape, hence the second
        // null test.
        if (m_Convex != m_Shape->is(NX_SHAPE_CONVEX))
            Create(nullptr);
        if (m_Shape != nullptr)
        {
            uint32_t meshFlags = 0;
            if (NxConvexShape* convex = m_Shape->isConvexMesh())
            {
                NxConvexShapeDesc desc;
                convex->saveToDesc(desc);
                meshFlags = desc.meshFlags;
            }
            else if (NxTriangleMeshShape* triangles = m_Shape->isTriangleMesh())
            {
                NxTriangleMeshShapeDesc desc;
                triangles->saveToDesc(desc);
                meshFlags = desc.meshFlags;
            }
            if (((meshFlags & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0) != m_SmoothSphereCollisions)
                Create(nullptr);
        }
        // m_BuiltFromMeshID still names the mesh the shape was made from, so a changed reference
        // is noticed even though m_Mesh already holds the new one.
        SetSharedMesh(m_Mesh);
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // Must come before m_SharedMesh is set anew: ReleaseKitMesh reads that flag to decide whether
    // the old kit mesh is this collider's to release.
    if (m_Shape != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh == nullptr)
    {
        m_BuiltFromMeshID = 0;
        return;
    }
    m_BuiltFromMeshID = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Matrix4x4f scale;
    const int scaleKind = GetTransform().GetWorldScaleMatrix(scale);
    // Unscaled, the mesh's own kit mesh serves every collider on it while it still
    // matches the mesh data; a scaled or edited mesh is cooked for this collider alone.
    MeshCollisionCache& cache = mesh->GetCollisionCache();
    m_SharedMesh = (scaleKind & (kUniformScaleTransformType | kNonUniformScaleTransformType)) == 0 && !cache.IsDirty();
    void* kitMesh = nullptr;
    if (!m_SharedMesh)
        kitMesh = CreateNxMesh(*mesh, m_Convex, scale, scaleKind);
    else if (m_Convex)
        kitMesh = cache.GetConvexMesh(*mesh);
    else
        kitMesh = cache.GetTriangleMesh(*mesh);
    if (kitMesh == nullptr)
        return;
    // Linked before the shape is made, because CreateShapeFromMesh unlinks again when no shape
    // results. In the other order a failed attempt would leave the link behind.
    mesh->AddObjectUser(m_MeshUser);
    CreateShapeFromMesh(kitMesh, ignoreRigidbody);
}

void MeshCollider::CreateShapeFromMesh(void* kitMesh, const Rigidbody* ignoreRigidbody)
{
    // Set from the field each time, so AwakeFromLoad can later read the flag back from the shape
    // and compare.
    const uint32_t meshFlags = m_SmoothSphereCollisions ? NX_MESH_SMOOTH_SPHERE_COLLISIONS : 0u;
    if (m_Convex)
    {
        NxConvexShapeDesc desc;
        desc.meshData = static_cast<NxConvexMesh*>(kitMesh);
        desc.meshFlags = meshFlags;
        CreateShape(desc, true, ignoreRigidbody);
    }
    else
    {
        NxTriangleMeshShapeDesc desc;
        desc.meshData = static_cast<NxTriangleMesh*>(kitMesh);
        desc.meshFlags = meshFlags;
        CreateShape(desc, true, ignoreRigidbody);
    }
    // No shape: the private kit mesh has no owner left.
    if (m_Shape == nullptr)
    {
        m_MeshUser.Unlink();
        ReleaseKitMesh(kitMesh, m_Convex);
    }
}

void MeshCollider::ReleaseKitMesh(void* kitMesh, bool convex)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    // A shared kit mesh belongs to the Mesh's collision cache and may serve other colliders, so it
    // is left alone.
    if (m_SharedMesh || sdk == nullptr || kitMesh == nullptr)
        return;
    if (convex)
        sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(kitMesh));
    else
        sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(kitMesh));
}

void MeshCollider::Cleanup()
{
    m_MeshUser.Unlink();
    if (m_Shape == nullptr)
        return;
    // The kind is taken from the shape and not from m_Convex, since SetConvex changes that field
    // before the old shape is gone.
    const bool convex = m_Shape->is(NX_SHAPE_CONVEX);
    void* kitMesh = convex ? static_cast<void*>(&m_Shape->isConvexMesh()->getConvexMesh())
                           : static_cast<void*>(&m_Shape->isTriangleMesh()->getTriangleMesh());
    // The kit mesh pointer is fetched before this call, while the shape still exists, and released
    // after it, when the shape no longer uses it.
    Collider::Cleanup();
    ReleaseKitMesh(kitMesh, convex);
}

void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    void* kitMesh = m_Shape->is(NX_SHAPE_CONVEX) ? static_cast<void*>(&m_Shape->isConvexMesh()->getConvexMesh())
                                                 : static_cast<void*>(&m_Shape->isTriangleMesh()->getTriangleMesh());
    // The base version is called by name so that the kit mesh and the link to the Mesh survive.
    // The new shape takes over both and nothing is cooked again.
    Collider::Cleanup();
    CreateShapeFromMesh(kitMesh, nullptr);
}

// The scale is part of the cooked kit mesh, so a new pose is not enough. Create also decides
// afresh between the shared and a private kit mesh.
void MeshCollider::ScaleChanged() { Create(nullptr); }

void MeshCollider::TransformChanged(int mask)
{
    CheckParentChange(mask);
    // An earlier attempt may have ended without a shape, for instance on an empty mesh, so an
    // active collider tries again here. Create already uses the current transform, so no pose
    // update follows.
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    UpdatePose(mask, false);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    // Without a shape the flag is only stored, and the next Create picks it up.
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_BuiltFromMeshID)
        return;
    m_Mesh = mesh;
    if (IsActiveAndEnabled())
        Create(nullptr);
}
