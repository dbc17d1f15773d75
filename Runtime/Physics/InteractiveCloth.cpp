// InteractiveCloth: the kit cloth in the main scene, its settings, attachments
// and forces, and the end of its pressure once it tore.
#include "Runtime/Physics/InteractiveCloth.h"

#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Runs a kit cloth in the dynamics scene from serialized settings. Create releases the old cloth,
// prepares the mesh, fills a descriptor and attaches the listed colliders. The setters for the
// numeric settings refuse non-finite input, bring the value into range, store it and pass it to
// the live cloth; a new density, or switching tearing on or off, goes through Create instead.
// Fixed steps and render updates both look for a tear, after which the pressure stays off until
// the next Create.
constexpr float kWakeCounter = 0.4f;
}

InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode)
{
}

InteractiveCloth::~InteractiveCloth() = default;

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)
IMPLEMENT_ENGINE_CLASS(InteractiveCloth)

void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_TearFactor = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_AttachedColliders.clear();
}

void InteractiveCloth::Create()
{
    // Releasing first means that an early return below does not leave a cloth made from the former
    // mesh or settings.
    Release();
    // Recorded before the mesh is resolved, so it names the mesh last tried, even if no cloth came
    // of it. SetMesh and AwakeFromLoad compare against it.
    m_CreatedMesh = m_Mesh;
    if (m_Mesh.Resolve() == nullptr)
        return;
    m_IsTeared = false;
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || !SetupClothMesh(true, false, m_TearFactor > 0.0f ? 2 : 1))
        return;
    NxClothDesc desc;
    if (!FillClothDesc(desc, true))
        return;
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // The kit factor is the stored one plus 1: the default 0.5 becomes 1.5. The live setters add
    // the same 1, so both places must change together.
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    if (m_TearFactor > 0.0f)
        desc.tearFactor = m_TearFactor + 1.0f;
    if (m_Pressure > 0.0f)
        desc.flags |= NX_CLF_PRESSURE;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= NX_CLF_COLLISION_TWOWAY;
    if (m_TearFactor > 0.0f)
        desc.flags |= NX_CLF_TEARABLE;
    if (!CreateKitCloth(*scene, desc))
        return;
    // Attaching needs the kit cloth, so it comes last. An entry whose collider is null or has no
    // shape is skipped and the others still attach.
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.collider.Resolve(), attachment.tearable, attachment.twoWayInteraction);
}

void InteractiveCloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_KitCloth != nullptr)
    {
        if (m_Mesh != m_CreatedMesh)
            Create();
        // Loading writes the members directly, so each goes back through its setter to be brought
        // into range and handed to the kit. SetTearFactor and SetDensity may rebuild the cloth
        // here; the settings applied before them survive, since Create reads the members.
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AwakeFromLoad(mode);
}

void InteractiveCloth::CheckTear()
{
    // Tearing splits vertices, so more kit vertices than the mesh supplied means a tear: 101
    // against 100 counts, equal numbers do not.
    if (m_KitCloth == nullptr || m_KitVertexCount <= m_VertexCount)
        return;
    m_IsTeared = true;
    SetKitFlag(m_KitCloth, NX_CLF_PRESSURE, false);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    CheckTear();
}

void InteractiveCloth::UpdateRenderData()
{
    CheckTear();
    Super::UpdateRenderData();
}

void InteractiveCloth::Sleep()
{
    Super::Sleep();
    SetKitFlag(m_KitCloth, NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION, true);
}

void InteractiveCloth::Wake()
{
    Super::Wake();
    // Clears exactly the flags that Sleep sets. A flag added to one must be added to the other, or
    // it would outlast the pause.
    SetKitFlag(m_KitCloth, NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION, false);
}

// ---- Interaction ----

bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || collider->GetShape() == nullptr || m_KitCloth == nullptr)
        return false;
    m_KitCloth->attachToShape(collider->GetShape(), (twoWay ? uint32_t(NX_CLOTH_ATTACHMENT_TWOWAY) : 0u) |
                                                        (tearable ? uint32_t(NX_CLOTH_ATTACHMENT_TEARABLE) : 0u));
    m_NeedsWake = true;
    return true;
}

void InteractiveCloth::DetachFromCollider(Collider* collider)
{
    if (collider == nullptr || m_KitCloth == nullptr || collider->GetShape() == nullptr)
        return;
    // The collider also needs an active game object here; otherwise the call returns without
    // touching the kit attachment.
    GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    m_KitCloth->detachFromShape(collider->GetShape());
    m_NeedsWake = true;
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode)
{
    if (m_KitCloth == nullptr || !CheckFinite(force) || !CheckFinite(position) || !CheckFinite(radius))
        return;
    // A cloth paused by the engine is not woken by a force, though the force is still passed on.
    // The mode is cast directly, so callers must use the numeric values of NxForceMode.
    if (!m_PausedByEngine)
        m_KitCloth->wakeUp(kWakeCounter);
    m_KitCloth->addDirectedForceAtPos(position, force, radius, NxForceMode(mode));
}

Mesh* InteractiveCloth::GetMesh() const { return m_Mesh.Resolve(); }

void InteractiveCloth::SetMesh(Mesh* mesh)
{
    const PPtr<Mesh> reference(mesh);
    if (reference == m_CreatedMesh)
        return;
    m_Mesh = reference;
    Create();
}

// ---- Settings ----

void InteractiveCloth::SetFriction(float friction)
{
    if (!CheckFinite(friction))
        return;
    friction = ClampUnit(friction);
    StoreSetting(m_Friction, friction);
    if (m_KitCloth != nullptr)
        m_KitCloth->setFriction(friction);
}

void InteractiveCloth::SetDensity(float density)
{
    if (!CheckFinite(density))
        return;
    if (density <= 0.0f)
    {
        ErrorString("value must be greater than 0");
        density = 0.0f;
    }
    StoreSetting(m_Density, density);
    // Comparing with the kit's own density keeps AwakeFromLoad from rebuilding the cloth for an
    // unchanged value. The store has to come first, because Create reads m_Density.
    if (m_KitCloth != nullptr && m_KitCloth->getDensity() != density)
        Create();
}

void InteractiveCloth::SetPressure(float pressure)
{
    if (!CheckFinite(pressure))
        return;
    pressure = AtLeastZero(pressure);
    StoreSetting(m_Pressure, pressure);
    if (m_KitCloth == nullptr)
        return;
    // A torn cloth still stores the new pressure but does not inflate. Create clears m_IsTeared
    // and sets the flag from m_Pressure, so the stored value acts on the next cloth.
    if (pressure > 0.0f && !m_IsTeared)
    {
        m_KitCloth->setPressure(pressure);
        SetKitFlag(m_KitCloth, NX_CLF_PRESSURE, true);
    }
    else
    {
        SetKitFlag(m_KitCloth, NX_CLF_PRESSURE, false);
    }
}

void InteractiveCloth::SetCollisionResponse(float response)
{
    if (!CheckFinite(response))
        return;
    response = AtLeastZero(response);
    StoreSetting(m_CollisionResponse, response);
    if (m_KitCloth == nullptr)
        return;
    // At 0 only the flag is cleared, which is enough to end the two-way collision; the kit
    // coefficient keeps its last positive value.
    if (response > 0.0f)
        m_KitCloth->setCollisionResponseCoefficient(response);
    SetKitFlag(m_KitCloth, NX_CLF_COLLISION_TWOWAY, response > 0.0f);
}

void InteractiveCloth::SetTearFactor(float factor)
{
    if (!CheckFinite(factor))
        return;
    factor = AtLeastZero(factor);
    StoreSetting(m_TearFactor, factor);
    if (m_KitCloth == nullptr)
        return;
    // Compares the live cloth's tearable flag with the wanted state: going from 0 to 0.5 or back
    // rebuilds, 0.5 to 0.8 just sets 1.8, and 0 to 0 does nothing.
    if (((m_KitCloth->getFlags() & NX_CLF_TEARABLE) != 0) != (factor > 0.0f))
        Create();
    else if (factor > 0.0f)
        m_KitCloth->setTearFactor(factor + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float factor)
{
    if (!CheckFinite(factor))
        return;
    factor = AtLeastZero(factor);
    StoreSetting(m_AttachmentTearFactor, factor);
    if (m_KitCloth != nullptr && factor > 0.0f)
        m_KitCloth->setAttachmentTearFactor(factor + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float response)
{
    if (!CheckFinite(response))
        return;
    response = ClampUnit(response);
    StoreSetting(m_AttachmentResponse, response);
    if (m_KitCloth != nullptr)
        m_KitCloth->setAttachmentResponseCoefficient(response);
}
