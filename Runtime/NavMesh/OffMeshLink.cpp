// OffMeshLink: the owner, cost and activation of baked connections, and the life
// of a dynamic connection between two transforms.
#include "Runtime/NavMesh/OffMeshLink.h"

#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// The layer that nothing may walk on.
const uint32_t kNotWalkableLayer = 1;

// Looked up on every call and not kept, so a mesh that was loaded again is picked up; null when
// the scene has no settings.
DetourNavMesh* SceneMesh()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetDetourNavMesh() : nullptr;
}

void SetPolyActive(NavMeshPolyRef ref, bool active)
{
    if (DetourNavMesh* mesh = SceneMesh())
        mesh->SetOffMeshPolyActive(ref, active);
}

void SetPolyCost(NavMeshPolyRef ref, float cost)
{
    if (DetourNavMesh* mesh = SceneMesh())
        mesh->SetOffMeshPolyCost(ref, cost);
}
}

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

// Takes the link out of the manager as well, which would otherwise keep a pointer to a destroyed
// object.
OffMeshLink::~OffMeshLink() { RemoveConnection(true); }

// The order of the fields and the Align call are part of the stored layout. The dynamic
// connection, the pending flag and the manager index are not stored; they are built up again at
// run time.
template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", 1u);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}

IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)
IMPLEMENT_ENGINE_CLASS(OffMeshLink)

void OffMeshLink::Register()
{
    // An index of -1 means not registered, so repeated calls add the link once.
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (m_ManagerIndex == -1 && manager != nullptr)
        manager->RegisterOffMeshLink(*this);
}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Without a baked polygon, or with one that has to follow its transforms, the connection is
    // left to the next AutoUpdate.
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        m_NeedsUpdate = true;
        Register();
        return;
    }
    RemoveConnection(true);
    DetourNavMesh* mesh = SceneMesh();
    // Cost and activation are written only when the claim succeeds, so a polygon this link could
    // not claim keeps its own.
    if (mesh != nullptr && mesh->ClaimOffMeshConnection(m_DtPolyRef, GetInstanceID()))
    {
        mesh->SetOffMeshPolyCost(m_DtPolyRef, m_CostOverride);
        mesh->SetOffMeshPolyActive(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef != 0)
        SetPolyActive(m_DtPolyRef, m_Activated);
    else
        UpdatePositions();
}

void OffMeshLink::RemoveFromManager()
{
    if (m_DtPolyRef != 0)
        SetPolyActive(m_DtPolyRef, m_Activated);
    RemoveConnection(true);
}

// UpdatePositions passes false: the link is about to be connected again and has to stay with the
// manager to receive AutoUpdate.
void OffMeshLink::RemoveConnection(bool unregister)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (unregister && m_ManagerIndex != -1 && manager != nullptr)
        manager->UnregisterOffMeshLink(*this);
    if (m_ConnectionRef == 0)
        return;
    if (DetourNavMesh* mesh = SceneMesh())
        mesh->RemoveDynamicConnection(m_ConnectionRef);
    // Cleared even when the mesh is gone, since CreateConnection refuses to run while a reference
    // is set.
    m_ConnectionRef = 0;
}

void OffMeshLink::UpdatePositions()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Returns with m_NeedsUpdate still set, so a link on an inactive object is tried again by a
    // later AutoUpdate.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    SetPolyActive(m_DtPolyRef, false);
    RemoveConnection(false);
    CreateConnection();
    // Cleared even if no connection came about. With automatic updates EndpointsMoved then reports
    // true for the missing connection, which leads to another attempt.
    m_NeedsUpdate = false;
}

void OffMeshLink::CreateConnection()
{
    // Registers before the checks below, so a link that cannot connect yet still gets its updates.
    Register();
    Transform* start = m_Start.Resolve();
    Transform* end = m_End.Resolve();
    DetourNavMesh* mesh = SceneMesh();
    if (m_ConnectionRef != 0 || !m_Activated || end == nullptr || start == nullptr || m_NavMeshLayer == kNotWalkableLayer ||
        mesh == nullptr)
        return;
    m_ConnectionRef = mesh->AddDynamicConnection(start->GetPosition(), end->GetPosition(), GetInstanceID(), m_BiDirectional,
                                                 uint8_t(m_NavMeshLayer & 0xFF));
    // The cost is not an argument of AddDynamicConnection, so each new connection needs it set
    // again.
    if (m_ConnectionRef != 0)
        mesh->SetOffMeshPolyCost(m_ConnectionRef, m_CostOverride);
}

void OffMeshLink::AutoUpdate()
{
    // Transforms are compared only when no update is pending. A pending one is carried out even
    // without automatic updates, which is how a mesh change reaches those links.
    if (!m_NeedsUpdate && m_AutoUpdatePositions)
        m_NeedsUpdate = EndpointsMoved();
    if (m_NeedsUpdate)
        UpdatePositions();
}

bool OffMeshLink::EndpointsMoved() const
{
    Transform* start = m_Start.Resolve();
    Transform* end = m_End.Resolve();
    if (start == nullptr || end == nullptr)
        return false;
    if (m_ConnectionRef == 0)
        return true;
    DetourNavMesh* mesh = SceneMesh();
    if (mesh == nullptr)
        return false;
    Vector3f connectionStart, connectionEnd;
    float radius = 0.0f;
    if (!mesh->GetDynamicConnection(m_ConnectionRef, &connectionStart, &connectionEnd, &radius))
        return true;
    // The ends may drift by less than the connection's radius before it is remade: with radius 0.5
    // the limit is 0.25, so a move of 0.4 (0.16) is ignored and one of 0.5 is not. The comparison
    // is with the ends the mesh holds, so slow movement adds up.
    const float limit = radius * radius;
    return SqrMagnitude(start->GetPosition() - connectionStart) >= limit ||
           SqrMagnitude(end->GetPosition() - connectionEnd) >= limit;
}

void OffMeshLink::OnNavMeshChanged()
{
    // The reference is forgotten without asking the mesh to remove it; the flag makes the next
    // AutoUpdate connect again.
    m_ConnectionRef = 0;
    m_NeedsUpdate = true;
}

// A baked polygon is only switched. A dynamic connection is removed and the link unregistered, so
// no AutoUpdate revives it; activating goes through CreateConnection, which registers it again.
void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    m_Activated = activated;
    if (m_DtPolyRef != 0)
    {
        SetPolyActive(m_DtPolyRef, activated);
        return;
    }
    if (activated && m_ConnectionRef == 0)
        CreateConnection();
    else if (!activated && m_ConnectionRef != 0)
        RemoveConnection(true);
}

void OffMeshLink::SetCostOverride(float cost)
{
    if (cost == m_CostOverride)
        return;
    SetPolyCost(m_DtPolyRef != 0 ? m_DtPolyRef : m_ConnectionRef, cost);
    // Kept even when there is no connection, because CreateConnection and AwakeFromLoad apply it
    // later.
    m_CostOverride = cost;
}

void OffMeshLink::SetNavMeshLayer(uint32_t layer)
{
    if (layer == m_NavMeshLayer)
        return;
    m_NavMeshLayer = layer;
    // The layer is handed to the mesh only when a connection is added, so a change needs a new
    // one.
    UpdatePositions();
}

bool OffMeshLink::GetOccupied() const
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    CrowdSimulation* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    if (crowd == nullptr)
        return false;
    return crowd->IsLinkOccupied(m_DtPolyRef != 0 ? m_DtPolyRef : m_ConnectionRef);
}
