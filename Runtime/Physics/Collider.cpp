// Collider: the shape's life cycle (where it lives, when it is made and
// released), its trigger flag, material and group, its pose, and the queries
// of one collider.
#include "Runtime/Physics/Collider.h"

#include <cmath>
#include <string>
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
const char* const kIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

// The receiver arrives as an Object pointer in a void*, so it is cast back to Object first.
// Casting straight to Collider would skip any pointer adjustment between the two types.
Collider& ColliderOf(void* receiver) { return *static_cast<Collider*>(static_cast<Object*>(receiver)); }
}

Rigidbody* RigidbodyOfShape(const NxShape* shape)
{
    // Only a Rigidbody's actor carries user data; the static actor that CreateShape makes leaves
    // it null. The rest of the class relies on that to tell the two apart.
    return shape != nullptr ? static_cast<Rigidbody*>(shape->getActor().userData) : nullptr;
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
{
}

// The call is qualified because overrides of the subclasses can no longer run here, their part of
// the object being gone already.
Collider::~Collider() { Collider::Cleanup(); }

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Kinds without material support neither write nor expect this field, so changing the answer
    // of SupportsMaterial changes the serialized layout of that kind.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    // Two bools were just transferred, so the stream is padded before whatever a subclass
    // transfers next.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider)
INSTANTIATE_OBJECT_TRANSFER(Collider)
IMPLEMENT_ENGINE_CLASS(Collider)

void Collider::InitializeClass()
{
    RegisterMessageCallback(
        kClassCollider, kOnLayersChanged,
        [](void* receiver, int, MessageArgs&) { ColliderOf(receiver).SetShapeGroupFromLayer(); }, 0);
    RegisterMessageCallback(
        kClassCollider, kForceRecreateCollider,
        [](void* receiver, int, MessageArgs&) {
            Collider& collider = ColliderOf(receiver);
            // A collider that is off must stay without a shape, so a forced recreate passes it by.
            if (collider.IsActiveAndEnabled())
                collider.Create(nullptr);
        },
        0);
    RegisterMessageCallback(
        kClassCollider, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) { ColliderOf(receiver).TransformChanged(int(args.data)); }, kMessageParamInt);
}

Transform& Collider::GetTransform() const { return *static_cast<Transform*>(GetGameObject().QueryTransform()); }

bool Collider::IsActiveAndEnabled() const
{
    GameObject* gameObject = GetGameObjectPtr();
    // A component not attached to a game object counts as inactive, which keeps the callers below
    // from creating a shape for it.
    return gameObject != nullptr && gameObject->IsActive() && m_Enabled;
}

void Collider::SetShapeGroupFromLayer()
{
    if (m_Shape != nullptr)
        m_Shape->setGroup(uint16_t(GetGameObject().GetLayer()));
}

// ---- Life cycle ----

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The loaded data may have switched the collider off, so a shape left from before is released
    // here.
    if (!IsActiveAndEnabled())
    {
        Cleanup();
        return;
    }
    // A shape that survived the load still has the old settings. Both setters store the value they
    // are given and push it into the shape, so passing the members back in brings the shape up to
    // date.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
}

void Collider::Deactivate(int) { Cleanup(); }

Rigidbody* Collider::FindRigidbody(const Rigidbody* ignoreRigidbody) const
{
    // The search starts at the own game object and climbs, so the nearest active body wins. With a
    // body on an inactive parent and another on an active grandparent, the grandparent's is
    // returned. The ignored body is passed over as if it were not there.
    GameObject& own = GetGameObject();
    Rigidbody* body = static_cast<Rigidbody*>(own.QueryComponentImplementation(kClassRigidbody));
    if (body != nullptr && body != ignoreRigidbody && own.IsActive())
        return body;
    for (Transform* parent = GetTransform().GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* gameObject = parent->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        body = static_cast<Rigidbody*>(gameObject->QueryComponentImplementation(kClassRigidbody));
        if (body != nullptr && body != ignoreRigidbody && gameObject->IsActive())
            return body;
    }
    return nullptr;
}

void Collider::CreateShape(NxShapeDesc& desc, bool applyMaterial, const Rigidbody* ignoreRigidbody)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // These flags must match what SetIsTrigger sets on a living shape, or a recreated collider
    // would behave differently from a switched one.
    if (m_IsTrigger)
    {
        desc.shapeFlags |= NX_TRIGGER_ENABLE;
        if (!GetPhysicsManager().GetRaycastsHitTriggers())
            desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    }
    Rigidbody* body = FindRigidbody(ignoreRigidbody);
    // ColliderOfShape reads this pointer to get from a kit shape back to its collider.
    desc.userData = this;
    if (applyMaterial)
        desc.materialIndex = GetMaterialIndex();
    // The mask keeps the group within 0 to 31: layer 5 gives group 5, while 33 would wrap to 1.
    desc.group = uint16_t(GetGameObject().GetLayer() & 31);
    if (!desc.isValid())
    {
        ErrorStringObject(kIllegalParameters, GetInstanceID());
        return;
    }

    // No body was found, so the shape gets a static actor of its own. That actor's user data stays
    // unset, which is how Cleanup knows to release the whole actor.
    if (body == nullptr)
    {
        NxActorDesc actorDesc;
        actorDesc.shapes.push_back(&desc);
        NxActor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            return;
        }
        // Exactly one shape went into the actor descriptor, so the first one is this collider's.
        m_Shape = actor->getShapes()[0];
        // The call is virtual, so a kind with a centre offset can place the shape its own way.
        ApplyWorldPose();
        // This needs m_Shape to be set already, since it returns early without one.
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
        return;
    }

    // Only bodies with a continuous mode need a skeleton. Kinds that do not override
    // CreateCCDSkeleton get null here and go on without one.
    if (body->GetCollisionDetectionMode() != kCollisionDetectionDiscrete)
    {
        desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
        if (body->GetCollisionDetectionMode() == kCollisionDetectionContinuousDynamic)
            desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
    }
    // The shape is attached to the body's actor, so the body is asked to create it before GetActor
    // is read.
    body->Create(true);
    NxActor* actor = body->GetActor();
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        if (desc.ccdSkeleton != nullptr)
            GetDynamicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
        return;
    }
    NxMat34 pose;
    Transform& bodyTransform = *static_cast<Transform*>(body->GetGameObject().QueryTransform());
    // A pose with an infinite or NaN entry creates no shape; the skeleton made above is then
    // released below, because no shape holds it for a later Cleanup.
    if (ComputeLocalPose(GetTransform(), bodyTransform, pose))
    {
        desc.localPose = pose;
        m_Shape = actor->createShape(desc);
    }
    if (m_Shape == nullptr && desc.ccdSkeleton != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
    // Mass properties follow the shapes, keeping the body's total mass.
    if (!m_IsTrigger && QueryClassID() != kClassRaycastCollider)
        actor->updateMassFromShapes(0.0f, body->GetMass());
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    // The skeleton and the actor are reached through the shape, so both are read before the
    // release makes it unusable.
    NxCCDSkeleton* skeleton = m_Shape->getCCDSkeleton();
    NxActor& actor = m_Shape->getActor();
    // User data means the actor belongs to a Rigidbody, which may have other shapes, so only this
    // shape goes. A static actor was made for this shape alone and goes with it.
    if (actor.userData != nullptr)
        actor.releaseShape(*m_Shape);
    else
        actor.getScene().releaseActor(actor);
    // The kit does not release the skeleton with the shape, so it is given back once nothing uses
    // it.
    if (skeleton != nullptr && GetDynamicsSDK() != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*skeleton);
    m_Shape = nullptr;
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
}

void Collider::CreateIgnoringRigidbody(const Rigidbody* body)
{
    if (IsActiveAndEnabled())
        Create(body);
}

void Collider::ReCreate()
{
    // Without a shape there is nothing to refresh, so an inactive or disabled collider is not
    // brought to life here.
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

// ---- Flags and material ----

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // The flag is stored before CreateIfNeeded, which reads it. Switching off therefore ends after
    // Cleanup, and switching on creates a shape only while the game object is active.
    m_Enabled = enabled;
    Cleanup();
    CreateIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    // The value is kept even without a shape, and CreateShape applies it later.
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlag(NX_TRIGGER_ENABLE, trigger);
    m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING, trigger && !GetPhysicsManager().GetRaycastsHitTriggers());
    // CreateShape leaves the mass alone for triggers, so a change of the flag has the body work
    // out its mass distribution again.
    UpdateRigidbodyMass();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
    {
        ErrorStringObject(std::string("Setting the Material property is not supported for Colliders of type ") + GetClassName() +
                              ".",
                          GetInstanceID());
        return;
    }
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial(GetMaterialIndex());
}

uint16_t Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material.Resolve();
    // A missing material and a negative index both give 0. Without the check, -1 would turn into
    // 65535 in the cast.
    return material != nullptr && material->GetMaterialIndex() >= 0 ? uint16_t(material->GetMaterialIndex()) : uint16_t(0);
}

Rigidbody* Collider::GetAttachedRigidbody() const { return RigidbodyOfShape(m_Shape); }

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Shape == nullptr || m_Shape->getActor().userData != nullptr)
        return;
    // The stay bit outranks enter and exit: a mask with both gives 2, enter and exit alone gives
    // 1, neither gives 0. Actors of a Rigidbody were turned away above.
    const uint16_t group = (mask & kHasCollisionStay) != 0 ? 2 : (mask & kHasCollisionEnterExit) != 0 ? 1 : 0;
    m_Shape->getActor().setGroup(group);
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

void Collider::UpdateCCDSkeleton()
{
    Rigidbody* body = GetAttachedRigidbody();
    // A non-null body also proves that m_Shape is set, so it is used below without a check.
    if (body == nullptr || body->GetCollisionDetectionMode() == kCollisionDetectionDiscrete)
        return;
    NxCCDSkeleton* previous = m_Shape->getCCDSkeleton();
    // The new skeleton goes in before the old one is released, so the shape never refers to a
    // released one. The scale is the one CreateShape uses.
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5f));
    if (previous != nullptr)
        GetDynamicsSDK()->releaseCCDSkeleton(*previous);
}

NxCCDSkeleton* Collider::MakeCCDSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t* triangles, int triangleCount)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = uint32_t(vertexCount);
    mesh.numTriangles = uint32_t(triangleCount);
    mesh.pointStrideBytes = sizeof(Vector3f);
    mesh.triangleStrideBytes = sizeof(uint32_t) * 3;
    mesh.points = vertices;
    mesh.triangles = triangles;
    // No flag for 16-bit indices is set, which matches the stride of three 32-bit indices, 12
    // bytes per triangle.
    mesh.flags = 0;
    return sdk->createCCDSkeleton(mesh);
}

// ---- Poses ----

bool Collider::CheckPose(const NxMat34& pose)
{
    if (pose.IsFinite())
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

bool Collider::ComputeRelativePose(Transform& bodyTransform, const NxMat34& world, NxMat34& pose)
{
    // The inverse of the body's pose takes the world pose into the body's space: with an unrotated
    // body at x = 10 and a shape at x = 12, the local x is 2. The result is written even when the
    // check fails, so callers must look at the return value.
    pose = physics::WorldPose(bodyTransform).GetInverseRT() * world;
    return CheckPose(pose);
}

bool Collider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose)
{
    if (&colliderTransform == &bodyTransform)
    {
        // On the body's own game object the offset is the identity, with no rounding from an
        // inverse.
        pose = NxMat34();
        return true;
    }
    return ComputeRelativePose(bodyTransform, physics::WorldPose(colliderTransform), pose);
}

bool Collider::ComputeLocalPoseWithCenter(Transform& colliderTransform, Transform& bodyTransform, const Vector3f& center,
                                          NxMat34& pose)
{
    // There is no shortcut for a shared transform here, because the centre can still move the
    // shape away from the body's origin.
    return ComputeRelativePose(bodyTransform, physics::WorldPoseAt(colliderTransform, colliderTransform.TransformPoint(center)),
                               pose);
}

void Collider::ApplyWorldPose()
{
    if (m_Shape != nullptr)
        m_Shape->setGlobalPose(physics::WorldPose(GetTransform()));
}

void Collider::ApplyWorldPoseWithCenter(const Vector3f& center)
{
    if (m_Shape == nullptr)
        return;
    Transform& transform = GetTransform();
    const NxMat34 pose = physics::WorldPoseAt(transform, transform.TransformPoint(center));
    if (CheckPose(pose))
        m_Shape->setGlobalPose(pose);
}

void Collider::CheckParentChange(int mask)
{
    if (m_Shape == nullptr || (mask & kColliderParentChanged) == 0)
        return;
    // A new parent matters only if it leads to a different body. Moving within the hierarchy of
    // the same body keeps the shape, and UpdatePose then corrects its place.
    if (RigidbodyOfShape(m_Shape) != FindRigidbody(nullptr))
        ReCreate();
}

void Collider::UpdatePose(int mask, bool massOnInternalChange)
{
    if (m_Shape == nullptr)
        return;
    if (Rigidbody* body = RigidbodyOfShape(m_Shape))
    {
        NxMat34 pose;
        Transform& bodyTransform = *static_cast<Transform*>(body->GetGameObject().QueryTransform());
        if (ComputeLocalPose(GetTransform(), bodyTransform, pose))
            m_Shape->setLocalPose(pose);
        // Moving the body's own game object leaves the shape where it was relative to the body, so
        // a mask of 0x1 there skips the mass. 0x9 includes the scale bit and updates it, as does
        // any change to a collider on another game object.
        if (&body->GetGameObject() != &GetGameObject() || (massOnInternalChange && (mask & kColliderInternalChange) != 0) ||
            (mask & kColliderScaleChanged) != 0)
            UpdateRigidbodyMass();
    }
    else
    {
        ApplyWorldPose();
    }
    if ((mask & kColliderScaleChanged) != 0)
        ScaleChanged();
}

void Collider::TransformChanged(int mask)
{
    // The parent check comes first because it may replace the shape; UpdatePose then reads m_Shape
    // afresh and works on the new one.
    CheckParentChange(mask);
    UpdatePose(mask, true);
}

// ---- Queries ----

AABB Collider::GetBounds()
{
    if (m_Shape == nullptr)
        return AABB(GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    NxBounds3 bounds;
    m_Shape->getWorldBounds(bounds);
    // AABB takes a centre and half sizes: min -1 and max 3 on an axis give centre 1 and extent 2.
    return AABB((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
}

void Collider::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance)
{
    sqrDistance = kInfinity;
    if (m_Shape == nullptr)
    {
        closest = GetTransform().GetPosition();
        sqrDistance = SqrMagnitude(point - closest);
        return;
    }
    // The qualified call uses the shape's own world bounds even where a subclass overrides
    // GetBounds.
    ClosestPointOnAABB(point, Collider::GetBounds(), closest, sqrDistance);
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    // The kit gets its largest finite number in place of infinity.
    const float distance = std::isinf(maxDistance) ? NX_MAX_REAL : maxDistance;
    NxRaycastHit kitHit;
    if (!m_Shape->raycast(NxRay(origin, direction), distance, 0xFFFFFFFF, kitHit, false))
        return false;
    KitHitToRaycastHit(kitHit, hit);
    return true;
}
