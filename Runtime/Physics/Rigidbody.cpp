// Rigidbody: its actor's life cycle between the main and the holding scene,
// the serialized properties pushed into the actor, the pose following the
// transform, and the registrations the fixed step walks.
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps a kit actor for the body and carries its properties and pose into it. Create builds the
// actor in the main scene for an active body and in the holding scene otherwise; changing scenes
// means saving the state, releasing the actor and building another. Property setters store the
// field and pass the value on if there is an actor, and the matching getters ask the actor first.
// Transform messages push poses into the actor, while PhysicsManager writes simulated ones back
// through the depth and interpolation lists, which hold the body only while its actor is in the
// main scene.
Rigidbody* RigidbodyOfActor(const NxActor* actor)
{
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_DepthNode(this)
    , m_InterpolationStorage(this)
{
}

Rigidbody::~Rigidbody()
{
    // The colliders are cleaned up with the actor and not created again, as the body is going
    // away.
    ReleaseActor(false);
    m_DepthNode.Unlink();
}

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
IMPLEMENT_ENGINE_CLASS(Rigidbody)

void Rigidbody::InitializeClass()
{
    RegisterMessageCallback(
        kClassRigidbody, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            // The receiver is an Object pointer passed as void, so it is cast to Object first;
            // going straight to Rigidbody would skip any offset between the two.
            static_cast<Rigidbody*>(static_cast<Object*>(receiver))->TransformChanged(int(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassRigidbody, kOnAnimatorMoveBuiltin,
        [](void* receiver, int, MessageArgs& args) {
            static_cast<Rigidbody*>(static_cast<Object*>(receiver))
                ->AnimatorMoveBuiltin(*reinterpret_cast<RootMotionData*>(args.data));
        },
        kMessageParamRootMotion);
}

Transform* Rigidbody::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

// ---- Actor life cycle ----

void Rigidbody::Create(bool active)
{
    // An actor already in the right scene is kept. With no actor the work goes on, so a creation
    // that failed is tried again on the next call.
    if (m_Actor != nullptr && active == m_InMainScene)
        return;
    NxScene* scene = active ? GetDynamicsScene() : GetHoldingScene();
    if (scene == nullptr)
        return;

    NxBodyDesc body;
    body.massLocalPose = NxMat34();
    body.massSpaceInertia = Vector3f(0.0f, 0.0f, 0.0f);
    body.mass = 0.0f;
    body.wakeUpCounter = 0.4f;
    body.linearDamping = 0.0f;
    body.angularDamping = 0.05f;
    body.maxAngularVelocity = -1.0f;
    body.CCDMotionThreshold = 0.0f;
    body.flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    body.sleepLinearVelocity = -1.0f;
    body.sleepAngularVelocity = -1.0f;
    body.solverIterationCount = uint32_t(GetPhysicsManager().GetSolverIterationCount());
    body.sleepEnergyThreshold = -1.0f;
    body.sleepDamping = 0.0f;
    body.contactReportThreshold = NX_MAX_REAL;

    if (m_Actor != nullptr)
    {
        // Moving between the scenes: the body's state goes along.
        m_Actor->saveBodyToDesc(body);
        // The state had to be saved first, since the actor is gone after this. Its colliders are
        // created again without this body, whose new actor does not exist yet.
        ReleaseActor(true);
    }
    else
    {
        // A new actor has no shapes to work out an inertia from, so it starts with a unit one and
        // the stored mass.
        body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        if (!m_UseGravity)
            body.flags |= NX_BF_DISABLE_GRAVITY;
        if (m_IsKinematic)
            body.flags |= NX_BF_KINEMATIC;
        // The constraint bits have the same values as the kit's freeze flags, so they go in
        // unshifted.
        body.flags |= uint32_t(m_Constraints & kConstraintsMask);
    }

    NxActorDesc actor;
    actor.body = &body;
    // RigidbodyOfActor reads this to get from an actor back to its body.
    actor.userData = this;
    m_Actor = scene->createActor(actor);
    m_InMainScene = active;
    // The new actor has no contact group yet; it is chosen from the messages the game object
    // handles.
    if (m_Actor != nullptr && active && GetGameObjectPtr() != nullptr)
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    // Also drops the record when the body has gone to the holding scene, which is not stepped.
    UpdateInterpolationRegistration();
}

void Rigidbody::ReleaseActor(bool reattach)
{
    if (m_Actor != nullptr)
    {
        // The colliders are gathered before any is cleaned up, because Cleanup takes shapes off
        // the actor and would change the array being walked.
        std::vector<Collider*> colliders;
        NxShape* const* shapes = m_Actor->getShapes();
        for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
            if (Collider* collider = ColliderOfShape(shapes[i]))
                colliders.push_back(collider);
        for (Collider* collider : colliders)
            collider->Cleanup();
        m_Actor->getScene().releaseActor(*m_Actor);
        m_Actor = nullptr;
        if (reattach)
            for (Collider* collider : colliders)
                collider->CreateIgnoringRigidbody(this);
    }
    // Done even without an actor, so that the destructor leaves no node of this body in the
    // manager's list.
    DropInterpolationRecord();
    // With no shapes left to update, the stored mode counts as applied, and
    // SetCollisionDetectionMode does nothing until it is given a different one.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_DepthNode.Unlink();
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    Create(active);
    // An actor made from data just loaded took the fields in Create. In other cases it may have
    // existed before with older values, so each field is pushed again.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationRegistration();
    // Must follow the setters: SetIsKinematic clears the flag that this sets for a kinematic body.
    if (active)
        SyncPoseFromTransform();
    // FixedUpdate skips bodies with this flag, so a dynamic body that kept it would never have its
    // simulated pose written to its transform.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_KinematicPoseFromTransform = false;
    if ((mode & kActivateAwakeFromLoad) != 0 && GetTransformPtr() != nullptr)
    {
        MessageArgs args;
        // Sent once the actor exists, so that colliders created again in response can attach to
        // it.
        GetTransformPtr()->BroadcastMessageAny(kForceRecreateCollider, args);
    }
    // Create may have released an actor and unlinked the depth node with it, so the body is
    // registered again last.
    UpdateDepthRegistration();
}

// With an actor the defaults go through the setters to reach it; without one, writing the fields
// is enough, since Create reads them later.
void Rigidbody::Reset()
{
    Super::Reset();
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        UpdateInterpolationRegistration();
        m_KinematicPoseFromTransform = false;
        SetUseGravity(true);
        m_Actor->wakeUp(0.4f);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        // Set along with the stored mode, so that the two agree and a later switch to another mode
        // is noticed.
        m_AppliedCollisionDetection = 0;
    }
    m_Interpolate = 0;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(m_Mass > 1e-7f))
        m_Mass = 1e-7f;
}

void Rigidbody::Deactivate(int operation)
{
    // The actor moves to the holding scene with its state instead of being destroyed, so
    // activating the body again carries on from there.
    if (operation != 3)
        Create(false);
    // Needed on its own because Create returns early, or is not called at all, in some cases.
    m_DepthNode.Unlink();
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    // Stay is tested first, so an object that handles both kinds of message gets group 2; one with
    // only enter or exit gets 1, and the others 0.
    m_Actor->setGroup((mask & kHasCollisionStay) != 0 ? 2 : (mask & kHasCollisionEnterExit) != 0 ? 1 : 0);
}

// Can be called at any time: a body already registered keeps its record and saved pose, so
// blending is not disturbed.
void Rigidbody::UpdateInterpolationRegistration()
{
    if (m_Interpolate == kRigidbodyInterpolateNone || m_Actor == nullptr || !m_InMainScene)
    {
        DropInterpolationRecord();
        return;
    }
    if (m_InterpolationRecord == nullptr)
    {
        // A new registration starts from a fresh record.
        m_InterpolationStorage.previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
        m_InterpolationStorage.previousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        // Keeps InterpolateBodies away until FixedUpdate has saved a real pose; the body would
        // otherwise be drawn coming from the origin.
        m_InterpolationStorage.suspended = true;
        m_InterpolationRecord = &m_InterpolationStorage;
        GetPhysicsManager().GetInterpolationRecords().PushBack(m_InterpolationRecord->node);
    }
}

// The record is stored inside the body, so it is only unlinked, never freed. Callers use this on
// bodies that are not registered too.
void Rigidbody::DropInterpolationRecord()
{
    m_InterpolationStorage.node.Unlink();
    m_InterpolationRecord = nullptr;
}

void Rigidbody::UpdateDepthRegistration()
{
    // Unlinked first, so that a body whose depth has changed moves to the new list.
    m_DepthNode.Unlink();
    Transform* transform = GetTransformPtr();
    if (m_Actor != nullptr && m_InMainScene && transform != nullptr)
        GetPhysicsManager().AddBodyAtDepth(transform->GetDepth(), m_DepthNode);
}

void Rigidbody::SyncPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const NxMat34 pose = physics::WorldPose(*transform);
    m_Actor->setGlobalPose(pose);
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // Setting the pose places the body at once; moving it there as well makes the same pose
        // its target, so the next step does not head for an older one.
        m_Actor->moveGlobalPose(pose);
        m_KinematicPoseFromTransform = true;
    }
}

// Stops the drawing blend until the next FixedUpdate saves a new previous pose.
void Rigidbody::Suspend()
{
    if (m_InterpolationRecord != nullptr)
        m_InterpolationRecord->suspended = true;
}

void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = m_Actor->readBodyFlag(NX_BF_KINEMATIC);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // With collider messages off, the change comes from the simulation's own write-back, and an
    // awake dynamic body already has that pose. Kinematic and sleeping bodies still follow their
    // transform.
    if (manager != nullptr && !manager->GetColliderTransformMessages() && !kinematic && !m_Actor->isSleeping())
        return;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    // A kinematic body moved by animation travels to the new pose during the next step and can
    // push others on its way; other changes place it there at once.
    const bool move = (mask & kAnimatedChange) != 0;
    const int positionAndRotation = kPositionChanged | kRotationChanged;
    bool moved = true;
    if ((mask & positionAndRotation) == positionAndRotation || (mask & kScaleChanged) != 0)
    {
        const NxMat34 pose = physics::WorldPose(*transform);
        if (!kinematic)
        {
            m_Actor->setGlobalPose(pose);
            // Without this a jump from x = 0 to x = 10 would be drawn at 5 halfway between steps,
            // blended from the pose before the jump.
            Suspend();
        }
        else if (move)
            m_Actor->moveGlobalPose(pose);
        else
            m_Actor->setGlobalPose(pose);
    }
    else if ((mask & kRotationChanged) != 0)
    {
        // Only the rotation goes to the actor. The transform's position may be one blended for
        // drawing, and writing it would overwrite the simulated one.
        const Quaternionf rotation = transform->GetRotation();
        if (!kinematic)
        {
            m_Actor->setGlobalOrientationQuat(rotation);
            Suspend();
        }
        else if (move)
            m_Actor->moveGlobalOrientationQuat(rotation);
        else
            m_Actor->setGlobalOrientationQuat(rotation);
    }
    else if ((mask & kPositionChanged) != 0)
    {
        const Vector3f position = transform->GetPosition();
        if (!kinematic)
        {
            m_Actor->setGlobalPosition(position);
            Suspend();
        }
        else if (move)
            m_Actor->moveGlobalPosition(position);
        else
            m_Actor->setGlobalPosition(position);
    }
    else
    {
        moved = false;
    }
    // From now on the transform leads, and FixedUpdate no longer writes this body's pose back.
    if (kinematic && moved)
        m_KinematicPoseFromTransform = true;
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // Looks for one shape that can carry mass; triggers and raycast colliders do not count.
    bool solid = false;
    NxShape* const* shapes = m_Actor->getShapes();
    for (uint32_t i = 0; i < m_Actor->getNbShapes() && !solid; ++i)
    {
        const Collider* collider = ColliderOfShape(shapes[i]);
        const bool ray = collider != nullptr && collider->QueryClassID() == kClassRaycastCollider;
        solid = !shapes[i]->getFlag(NX_TRIGGER_ENABLE) && !ray;
    }
    if (solid)
    {
        // A density of 0 makes the kit spread the given total mass over the shapes, which also
        // sets the center of mass and the inertia.
        m_Actor->updateMassFromShapes(0.0f, m_Mass);
        return;
    }
    // No shape gives a volume to work from, so the body turns about its origin with a unit
    // inertia.
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    m_Actor->setMassSpaceInertiaTensor(Vector3f(1.0f, 1.0f, 1.0f));
}

// ---- Properties ----

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // Spreading the mass again keeps the inertia in proportion to it; without automatic
    // distribution only the mass changes and the inertia stays as set.
    if (m_AutomaticMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(mass);
}

float Rigidbody::GetMass() const { return m_Actor != nullptr ? m_Actor->getMass() : m_Mass; }

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetDrag() const { return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag; }

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

float Rigidbody::GetAngularDrag() const { return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag; }

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor == nullptr)
        return;
    if (use)
    {
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        // A sleeping body would hang in place until something else woke it. Switching gravity off
        // needs no such call.
        m_Actor->wakeUp(0.4f);
    }
    else
    {
        m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    }
}

bool Rigidbody::GetUseGravity() const
{
    return m_Actor != nullptr ? !m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY) : m_UseGravity;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    if (kinematic)
        m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
    else
        m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
    UpdateInterpolationRegistration();
    // Until the transform next moves the body, FixedUpdate writes its pose back like that of a
    // dynamic one.
    m_KinematicPoseFromTransform = false;
}

bool Rigidbody::GetIsKinematic() const { return m_Actor != nullptr ? m_Actor->readBodyFlag(NX_BF_KINEMATIC) : m_IsKinematic; }

void Rigidbody::SetConstraints(int constraints)
{
    if (m_Actor != nullptr)
    {
        const int current = GetConstraints();
        // Wakes the body only if a constraint is lifted: going from X and Y frozen to X alone
        // leaves Y in this expression, while adding constraints leaves nothing. A sleeping body
        // would not react to its new freedom.
        if ((current & ~constraints & kConstraintsMask) != 0)
            m_Actor->wakeUp(0.4f);
        // All freeze flags are cleared before the wanted ones are raised, so none is left over
        // from earlier. Stepping by shifts needs the flags to be consecutive single bits.
        for (uint32_t bit = NX_BF_FROZEN_POS_X; bit <= NX_BF_FROZEN_ROT_Z; bit <<= 1)
            m_Actor->clearBodyFlag(NxBodyFlag(bit));
        for (uint32_t bit = NX_BF_FROZEN_POS_X; bit <= NX_BF_FROZEN_ROT_Z; bit <<= 1)
            if ((uint32_t(constraints) & bit) != 0)
                m_Actor->raiseBodyFlag(NxBodyFlag(bit));
    }
    m_Constraints = constraints & kConstraintsMask;
}

int Rigidbody::GetConstraints() const
{
    if (m_Actor == nullptr)
        return m_Constraints;
    int constraints = 0;
    for (uint32_t bit = NX_BF_FROZEN_POS_X; bit <= NX_BF_FROZEN_ROT_Z; bit <<= 1)
        if (m_Actor->readBodyFlag(NxBodyFlag(bit)))
            constraints |= int(bit);
    return constraints;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // Starting from the current constraints keeps the frozen positions as they are.
    const int current = GetConstraints();
    SetConstraints(freeze ? (current | kFreezeRotation) : (current & ~kFreezeRotation));
}

// True only when every bit of the rotation mask is set, so a body with just one of them frozen
// answers false.
bool Rigidbody::GetFreezeRotation() const { return (GetConstraints() & kFreezeRotation) == kFreezeRotation; }

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied mode, not the stored one: loading may already have written the
    // stored field, and AwakeFromLoad passes it in here so that the shapes catch up.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    // The list is a copy because ReCreate replaces shapes on the actor while the loop runs.
    std::vector<Collider*> colliders;
    NxShape* const* shapes = m_Actor->getShapes();
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = ColliderOfShape(shapes[i]))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = uint8_t(interpolation);
    // Switching between interpolating and extrapolating keeps the record; switching to none drops
    // it.
    UpdateInterpolationRegistration();
}
