// Joint2D and AnchoredJoint2D: the Box2D joint's life cycle, the bodies it
// joins, scaled anchors and the common serialized fields.
#include "Runtime/Physics2D/Joint2D.h"

#include <cmath>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/JointSupport.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{

// A missing object or transform counts as scale 1, which leaves the anchor unchanged.
Vector3f LossyScaleOf(GameObject* gameObject)
{
    Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
}
}

Joint2D::~Joint2D()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Joint != nullptr && world != nullptr)
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint2D::Reset()
{
    Super::Reset();
    // A virtual call, so a hinge drops its saved reference angle here too.
    DestroyJoint(true);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Fields a tool or a script changed take effect. AddComponent resets the new
    // component between its two awakes, which takes the first joint away again.
    if (mode == kDefaultAwakeFromLoad || (IsAddedToManager() && m_Joint == nullptr))
        RecreateJoint(false);
}

void Joint2D::Deactivate(int kind)
{
    // Kinds 2 and 3 also make a hinge forget its reference angle; for other kinds the angle is
    // carried to the next creation. The joint goes before the base class deactivates.
    DestroyJoint(kind == 2 || kind == 3);
    Super::Deactivate(kind);
}

void Joint2D::AddToManager() { RecreateJoint(false); }

// Keeps the reference angle, so that a hinge added to the manager again goes on from the same
// zero.
void Joint2D::RemoveFromManager() { DestroyJoint(false); }

// The common path for changes that a running Box2D joint cannot take: new bodies, anchors or
// collision flag. Destruction comes before the test, so a disabled component or an inactive object
// loses its joint and gets no new one.
void Joint2D::RecreateJoint(bool resetReferenceAngle)
{
    DestroyJoint(resetReferenceAngle);
    if (IsGameObjectActive() && GetEnabled())
        CreateJoint();
}

// The argument has no use at this level; HingeJoint2D overrides the method to save or drop its
// angle, then calls this one.
void Joint2D::DestroyJoint(bool)
{
    // The world owns the joint's memory. Once the world is gone there is nothing left to free, and
    // the pointer is simply cleared.
    b2World* world = GetPhysics2DWorld();
    if (m_Joint != nullptr && world != nullptr)
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint2D::SetConnectedBody(const PPtr<Rigidbody2D>& body)
{
    m_ConnectedRigidBody = body;
    // A reference angle measured against the former body means nothing for the new one, hence the
    // reset.
    RecreateJoint(true);
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    // Box2D takes this flag from the definition at creation, so a running joint has to be rebuilt.
    RecreateJoint(false);
}

b2Body* Joint2D::GetOwnBody()
{
    GameObject* gameObject = GetGameObjectPtr();
    Rigidbody2D* rigidbody =
        gameObject != nullptr ? static_cast<Rigidbody2D*>(gameObject->QueryComponentExactType(kClassRigidbody2D)) : nullptr;
    if (rigidbody == nullptr)
        return nullptr;
    // Made on demand, so a joint can be created before its rigid body has made its own body.
    if (rigidbody->GetBody() == nullptr)
        rigidbody->CreateBody();
    return rigidbody->GetBody();
}

b2Body* Joint2D::GetConnectedBodyOrGround()
{
    Rigidbody2D* connected = m_ConnectedRigidBody.Resolve();
    // No connected body and one that no longer resolves are treated alike: the joint is tied to
    // the ground.
    if (connected == nullptr)
        return GetPhysics2DGroundBody();
    if (connected->GetBody() == nullptr)
        connected->CreateBody();
    return connected->GetBody();
}

bool Joint2D::CanCreate(bool requireConnected)
{
    if (!IsGameObjectActive() || GetPhysics2DWorld() == nullptr)
        return false;
    Rigidbody2D* connected = m_ConnectedRigidBody.Resolve();
    if (connected == nullptr)
        return !requireConnected;
    GameObject* owner = connected->GetGameObjectPtr();
    // A connected body on an inactive object blocks the creation; it does not fall back to the
    // ground as a missing one does.
    return owner != nullptr && owner->IsActive();
}

void Joint2D::FinishCreateJoint(b2JointDef& definition)
{
    if (!IsGameObjectActive())
        return;
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBodyOrGround();
    // Without a Rigidbody2D on the joint's own object the creation ends here, with no message.
    if (own == nullptr || connected == nullptr)
        return;
    // Happens when m_ConnectedRigidBody names the Rigidbody2D on the same object. Box2D needs two
    // different bodies.
    if (own == connected)
    {
        GameObject* gameObject = GetGameObjectPtr();
        WarningStringObject(FormatString("Cannot create 2D joint on '%s' as it connects to itself.\n", gameObject->GetName()),
                            GetInstanceID());
        return;
    }
    // The own body has to be A and the connected one B, because the derived classes fill
    // localAnchorA and localAnchorB in that order.
    definition.bodyA = own;
    definition.bodyB = connected;
    definition.collideConnected = m_CollideConnected;
    // Leads from the Box2D joint back to this component.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = GetPhysics2DWorld()->CreateJoint(&definition);
    // Box2D does not wake bodies when a joint is created; a sleeping pair would ignore the new
    // constraint until something else woke it.
    own->SetAwake(true);
    connected->SetAwake(true);
}

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    // The bool takes one byte; aligning keeps the reference after it on its boundary. Field order
    // and alignment define the stored layout.
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

// Writing, reading, remapping and the type tree run through the same Transfer template, so their
// field order cannot drift apart.
INSTANTIATE_OBJECT_TRANSFER(Joint2D)

void Joint2D::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void Joint2D::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void Joint2D::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }
void Joint2D::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

IMPLEMENT_ENGINE_CLASS(Joint2D)

// ---- AnchoredJoint2D ----

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component discards the whole anchor: (NaN, 2) becomes (0, 0), not (0, 2).
    if (!std::isfinite(m_Anchor.x) || !std::isfinite(m_Anchor.y))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_ConnectedAnchor.x) || !std::isfinite(m_ConnectedAnchor.y))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Without a joint the anchor is just stored; rebuilding here would only repeat what the next
    // creation does.
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

// Anchors are stored unscaled and multiplied per axis at each creation: (0.5, 1) under scale (2,
// 3) becomes (1, 3), and a negative scale mirrors the anchor. With the ground as partner, the
// connected anchor is used as stored.
void AnchoredJoint2D::GetScaledAnchors(Vector2f& anchorA, Vector2f& anchorB)
{
    const Vector3f scaleA = LossyScaleOf(GetGameObjectPtr());
    Rigidbody2D* connected = m_ConnectedRigidBody.Resolve();
    const Vector3f scaleB = connected != nullptr ? LossyScaleOf(connected->GetGameObjectPtr()) : Vector3f(1.0f, 1.0f, 1.0f);
    anchorA = Vector2f(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    anchorB = Vector2f(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferFlowMapping(transfer, m_Anchor, "m_Anchor");
    TransferFlowMapping(transfer, m_ConnectedAnchor, "m_ConnectedAnchor");
}

INSTANTIATE_OBJECT_TRANSFER(AnchoredJoint2D)

void AnchoredJoint2D::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void AnchoredJoint2D::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void AnchoredJoint2D::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }
void AnchoredJoint2D::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

IMPLEMENT_ENGINE_CLASS(AnchoredJoint2D)

// ---- Reaction queries ----

Vector2f GetJointReactionForce(const b2Joint* joint, float timeStep)
{
    // The negated comparison also turns away a NaN step, and the lower bound keeps the division
    // below finite.
    if (joint == nullptr || !(timeStep >= kMinimumJointTimeStep))
        return Vector2f(0.0f, 0.0f);
    // Box2D stores impulses; times the inverse step they become a force, so the caller should pass
    // the step that was simulated.
    return FromB2(joint->GetReactionForce(1.0f / timeStep));
}

float GetJointReactionTorque(const b2Joint* joint, float timeStep)
{
    if (joint == nullptr || !(timeStep >= kMinimumJointTimeStep))
        return 0.0f;
    return joint->GetReactionTorque(1.0f / timeStep);
}
