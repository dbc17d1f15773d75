// OcclusionPortal: defaults, the stored form and the state reports to the scene.
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Holds a portal's open flag and reports it to its gate in the renderer scene. SetOpen and
// AwakeFromLoad send what IsOpenForCulling answers, while Deactivate sends open. A report needs
// both a gate index and an existing scene.
void OcclusionPortal::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Open = true;
}

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Open, "m_Open");
    // Pads after the small flag, before the vectors.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
IMPLEMENT_ENGINE_CLASS(OcclusionPortal)

bool OcclusionPortal::IsOpenForCulling() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject == nullptr || !gameObject->IsActive() || m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    // Stored before the report, because IsOpenForCulling reads it.
    m_Open = open;
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, IsOpenForCulling());
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, IsOpenForCulling());
}

void OcclusionPortal::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The gate opens but m_Open is kept, so a closed portal reports closed again when it next
    // awakes on an active object.
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalState(m_PortalIndex, true);
}
