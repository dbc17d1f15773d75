// MeshFilter: the serialized mesh reference, the hand-over to the mesh renderer
// and the filter's own mesh instance.
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Keeps a game object's mesh reference and pushes it to the mesh renderer on the same object. The
// filter holds the reference and the renderer gets a copy, so each path that may leave them apart
// (loading, setting a mesh, adding a component) ends in a hand-over. Asking for an instance goes
// through InstantiateMeshIfNeeded, which uses the mesh's owner ID to tell a private copy from a
// shared mesh.
const uint32_t kStrongPPtrMetaFlag = 0x800;

// The lookup is by exact class, so other kinds of renderer are not handed the mesh.
MeshRenderer* FindMeshRenderer(GameObject& gameObject)
{
    return static_cast<MeshRenderer*>(gameObject.QueryComponentExactType(kClassMeshRenderer));
}
}

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
{
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before the lookups, so a filter without a game object or renderer keeps the mesh for
    // a later AssignMeshToRenderer.
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (MeshRenderer* renderer = FindMeshRenderer(*gameObject))
        renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MeshRenderer* renderer = FindMeshRenderer(*gameObject);
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = InstantiateMeshIfNeeded(m_Mesh.Resolve(), *this);
    // Differs only when a new mesh was just made; once it is stored, later calls find it owned by
    // this filter and return it again.
    if (PPtr<Mesh>(instance) != m_Mesh)
        SetSharedMesh(PPtr<Mesh>(instance));
    return instance;
}

// Ownership is not changed here: a mesh that this filter does not own is still copied by the next
// GetInstantiatedMesh.
void MeshFilter::SetInstantiatedMesh(Mesh* mesh) { SetSharedMesh(PPtr<Mesh>(mesh)); }

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kStrongPPtrMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
IMPLEMENT_ENGINE_CLASS(MeshFilter)

void MeshFilter::InitializeClass()
{
    RegisterFieldNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterMessageCallback(
        kClassMeshFilter, kOnDidAddComponent,
        [](void* receiver, int, MessageArgs&) {
            // The pointer goes back to Object first and is then cast down, so that any base-class
            // offset is applied.
            static_cast<MeshFilter*>(static_cast<Object*>(receiver))->AssignMeshToRenderer();
        },
        0);
}

Mesh* InstantiateMeshIfNeeded(Mesh* mesh, Object& owner)
{
    const InstanceID ownerID = owner.GetInstanceID();
    if (mesh != nullptr && mesh->GetOwner() == ownerID)
        return mesh;
    // This only reports; the instance is still made.
    if (!IsWorldPlaying())
        ErrorStringObject(
            "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please "
            "use MeshFilter.sharedMesh instead.",
            ownerID);
    // A shared mesh is copied even when it has no vertices: it may be used
    // elsewhere and must stay as it is.
    if (mesh != nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(CloneObject(*mesh));
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->SetOwner(ownerID);
        return copy;
    }
    mesh = static_cast<Mesh*>(NewObjectForFactory<Mesh>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->SetName(owner.GetName());
    // Setting the owner is what makes the next call return this mesh instead of making another.
    mesh->SetOwner(ownerID);
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return mesh;
}
