// Rigidbody2D: the body's life cycle, the mass rule, settings, one-step moves,
// forces, conversions, transform teleports and the serialized form.
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/GameObjectQueries.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Upper bound for the clamped settings, also used negated where a negative value makes sense, as
// for the gravity scale, positions and rotations.
const float kMaximumValue = 1000000.0f;
// Box2D replaces a mass of 0 or less with 1, so the mass is kept above zero. SetInertia uses the
// same floor.
const float kMinimumMass = 0.0001f;
const float kDefaultFixedDeltaTime = 0.02f;

// Length of one physics step in seconds. MovePosition and MoveRotation divide by it, so the
// fallback without a time manager must not be zero: 0.02 means 50 steps a second.
float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
}

bool IsStatic(const b2Body* body) { return body->GetType() == b2_staticBody; }
}

// The serialized settings get no value here or in the class body. Reset or a load has to fill them
// before CreateBody reads them.
Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_DepthNode(this)
    , m_InterpolationNode(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    // Destroyed without a deactivation (an unload): the body goes now.
    DestroyBody(3, false);
    // DestroyBody returns early when there is no body, so the contacts are dropped here as well.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbodyContacts(*this);
}

// Sets fields and leaves a live body alone. The new values reach the body through AwakeFromLoad or
// the setters.
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kRigidbodyInterpolationNone;
    m_SleepingMode = kRigidbodyStartAwake;
    m_CollisionDetection = kCollisionDetectionDiscrete;
}

// Brings loaded or edited fields into range before a body is built from them: a mass of 0 becomes
// 0.0001 and a drag of -5 becomes 0.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampRange(m_Mass, kMinimumMass, kMaximumValue);
    m_LinearDrag = ClampRange(m_LinearDrag, 0.0f, kMaximumValue);
    m_AngularDrag = ClampRange(m_AngularDrag, 0.0f, kMaximumValue);
    m_GravityScale = ClampRange(m_GravityScale, -kMaximumValue, kMaximumValue);
    // The three modes are unsigned bytes, so an upper bound is the whole check. An unknown value
    // falls back to the same default that Reset uses.
    if (m_Interpolate >= 3)
        m_Interpolate = kRigidbodyInterpolationNone;
    if (m_SleepingMode >= 3)
        m_SleepingMode = kRigidbodyStartAwake;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = kCollisionDetectionDiscrete;
}

Transform* Rigidbody2D::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

bool Rigidbody2D::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// ---- Life cycle ----

void Rigidbody2D::CreateBody()
{
    // Calling this again while a body exists does nothing, so callers need not check first.
    b2World* world = GetPhysics2DWorld();
    // A body exists only while the game object is active (its deactivation destroys it).
    if (m_Body != nullptr || world == nullptr || !IsGameObjectActive())
        return;

    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    // The origin is a fallback. The transform's pose replaces it below when the game object has a
    // transform.
    def.position.Set(0.0f, 0.0f);
    def.angle = 0.0f;
    def.linearVelocity.Set(0.0f, 0.0f);
    def.angularVelocity = 0.0f;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    // Never-sleep forbids sleep altogether, while start-asleep affects just the state the body is
    // created in.
    def.allowSleep = m_SleepingMode != kRigidbodyNeverSleep;
    def.awake = m_SleepingMode != kRigidbodyStartAsleep;
    def.fixedRotation = m_FixedAngle;
    def.bullet = m_CollisionDetection == kCollisionDetectionContinuous;
    def.enabled = true;
    // The way back from a Box2D body to its component. It is a raw pointer, so the body must not
    // outlive this object.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.gravityScale = m_GravityScale;
    if (Transform* transform = GetTransformPtr())
    {
        Pose2D pose;
        transform->GetPositionAndRotation(pose.position, pose.rotation);
        // Gives TransformChanged a pose to compare with before the manager has written one.
        m_LastWrittenPose = pose;
        def.position.Set(pose.position.x, pose.position.y);
        def.angle = ZAngleOfRotation(pose.rotation);
    }
    m_Body = world->CreateBody(&def);
    // No fixtures are attached yet, so this sets m_Mass with the centre at the origin and, unless
    // the angle is fixed, an inertia of 1.
    ResetMassData();
    m_PreviousPoseValid = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
}

void Rigidbody2D::ForgetBody()
{
    m_Body = nullptr;
    m_DepthNode.Unlink();
    m_InterpolationNode.Unlink();
}

// Takes the body apart from the outside in: colliders, contacts, joints, then the body itself.
// Box2D frees the remaining fixtures and joints along with a body, so a Collider2D or Joint2D
// still attached at that point would be left holding a dangling pointer.
void Rigidbody2D::DestroyBody(int kind, bool reattach)
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body == nullptr || world == nullptr)
        return;

    // Colliders are gathered before any is touched, because removing shapes changes the fixture
    // list being walked. One collider can own several fixtures, and the search keeps it from being
    // handled twice.
    std::vector<Collider2D*> colliders;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = ColliderOf(fixture);
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    // Only this component goes away: its colliders move to the next body up or to the ground.
    const bool moveColliders = reattach && IsGameObjectActive();
    for (Collider2D* collider : colliders)
    {
        if (moveColliders)
            collider->RecreateShapes(false, this);
        else
            collider->DestroyShapes(false);
    }

    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr)
        manager->RemoveRigidbodyContacts(*this);

    // Joints are gathered first for the same reason: destroying one unlinks its edge from this
    // list. The flag passed on is true when the component or its game object is being destroyed,
    // false for a plain deactivation.
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = JointOf(edge->joint))
            joints.push_back(joint);
    for (Joint2D* joint : joints)
        joint->DestroyJoint(kind == 2 || kind == 3);

    world->DestroyBody(m_Body);
    // Cleared before the manager is called, so GetBody no longer returns the freed body.
    m_Body = nullptr;
    if (manager != nullptr)
        manager->RemoveRigidbody(*this);
    m_DepthNode.Unlink();
    m_InterpolationNode.Unlink();
}

// Asks for the colliders to be moved, but DestroyBody does so just when the game object is still
// active. Otherwise their shapes are destroyed.
void Rigidbody2D::Deactivate(int kind)
{
    Super::Deactivate(kind);
    DestroyBody(kind, true);
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Covers a component that becomes active without a body. CreateBody reads the fields itself,
    // so a new body already matches them.
    if (m_Body == nullptr && IsGameObjectActive())
        CreateBody();

    // With neither flag set, the fields may have changed under a live body, so each setting is
    // clamped again where it has a range and pushed to Box2D.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrStateChangeAwake)) == 0)
    {
        m_Mass = ClampRange(m_Mass, kMinimumMass, kMaximumValue);
        ResetMassData();
        m_LinearDrag = ClampRange(m_LinearDrag, 0.0f, kMaximumValue);
        // During a pending move the body's damping is held at 0. EndMovePosition applies the field
        // later.
        if (m_Body != nullptr && !m_MovePositionPending)
            m_Body->SetLinearDamping(m_LinearDrag);
        m_AngularDrag = ClampRange(m_AngularDrag, 0.0f, kMaximumValue);
        if (m_Body != nullptr && !m_MoveRotationPending)
            m_Body->SetAngularDamping(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body != nullptr)
        {
            m_Body->SetFixedRotation(m_FixedAngle);
            // SetFixedRotation makes Box2D recompute the mass from the fixtures when the flag
            // changes, so the mass rule has to run again after it.
            ResetMassData();
        }
        m_PreviousPoseValid = false;
        if (m_Body != nullptr)
            m_Body->SetBullet(m_CollisionDetection == kCollisionDetectionContinuous);
        SetSleepMode(m_SleepingMode);
    }

    // Just added to its game object: the colliders there and below move onto the new body.
    if ((mode & kInstantiateOrStateChangeAwake) != 0)
        RecreateColliders();
}

void Rigidbody2D::RecreateColliders()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    std::vector<Component*> colliders;
    GetComponentsInChildren(*gameObject, false, kClassCollider2D, colliders);
    for (Component* component : colliders)
    {
        Collider2D* collider = static_cast<Collider2D*>(component);
        // Disabled colliders have no shapes to move, so they are left as they are.
        if (collider->GetEnabled())
            collider->RecreateShapes(false, nullptr);
    }
}

void Rigidbody2D::RefreshJoints()
{
    if (m_Body == nullptr)
        return;
    // While the world is not playing, a joint takes its reference angle afresh from the current
    // poses. In play it keeps the angle it had.
    const bool resetReferenceAngle = !IsWorldPlaying();
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr;)
    {
        // RecreateJoint destroys the joint that holds this edge, so the next edge is read first.
        // Box2D puts new joints at the front of the list, so the walk does not meet the re-created
        // ones.
        b2JointEdge* next = edge->next;
        if (Joint2D* joint = JointOf(edge->joint))
            joint->RecreateJoint(resetReferenceAngle);
        edge = next;
    }
}

// ---- The mass rule ----

void Rigidbody2D::ResetMassData()
{
    // Static and kinematic bodies keep Box2D's zeros with the centre at the origin.
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;

    // Sums over the solid fixtures: mass, mass times centre, and inertia. ComputeMass gives the
    // inertia about the body origin, so the parts can simply be added.
    float totalMass = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    float originInertia = 0.0f;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0.0f)
            continue;
        const Collider2D* collider = ColliderOf(fixture);
        // Triggers detect overlaps without being solid, so they do not shape the centre or the
        // inertia.
        if (collider != nullptr && collider->GetIsTrigger())
            continue;
        b2MassData part;
        fixture->GetShape()->ComputeMass(&part, fixture->GetDensity());
        totalMass += part.mass;
        weighted += part.mass * part.center;
        originInertia += part.I;
    }
    b2Vec2 center(0.0f, 0.0f);
    if (totalMass > 0.0f)
        center = (1.0f / totalMass) * weighted;
    // The 1 keeps the mass ratio below defined when no fixture contributed any mass.
    const float shapeMass = totalMass > 0.0f ? totalMass : 1.0f;

    float inertia = 0.0f;
    b2Vec2 localCenter = center;
    // With a fixed angle the inertia stays 0, which Box2D takes as a body that cannot turn. The
    // explicit inertia and centre are read just inside this branch, and need a collider that
    // contributes inertia.
    if (!m_FixedAngle)
    {
        if (originInertia > 0.0f)
        {
            // Parallel axis rule: moves the inertia from the body origin to the centre of mass. A
            // 2 by 1 box of density 1 centred at (1, 0) has mass 2 and origin inertia 2.833, so
            // its central inertia is 0.833. With m_Mass 4 it is scaled by 4 / 2 to 1.667.
            const float centralInertia = originInertia - totalMass * b2Dot(center, center);
            // The colliders give the inertia's shape, m_Mass its size.
            inertia = m_HasExplicitInertia ? m_ExplicitInertia : centralInertia * (m_Mass / shapeMass);
            if (m_HasExplicitCenterOfMass)
                localCenter = ToB2(m_ExplicitCenterOfMass);
        }
        else
        {
            // No collider gives a shape to the inertia, so 1 is used and torque can still turn the
            // body.
            inertia = 1.0f;
        }
    }

    // Continuing the box example, data.I is 1.667 + 4 * 1 = 5.667. Box2D subtracts the same 4
    // again, so the centre used here must be the one stored in data.center.
    b2MassData data;
    data.mass = m_Mass;
    data.center = localCenter;
    // Box2D takes the inertia about the body origin.
    data.I = inertia > 0.0f ? inertia + m_Mass * b2Dot(localCenter, localCenter) : 0.0f;
    // Box2D refuses new mass data while the world is stepping, so the mass rule must run outside
    // its callbacks.
    m_Body->SetMassData(&data);
}

// ---- Settings ----

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampRange(mass, kMinimumMass, kMaximumValue);
    // The inertia follows the mass: doubling m_Mass doubles it, unless an explicit inertia is set.
    ResetMassData();
}

void Rigidbody2D::SetDrag(float drag)
{
    m_LinearDrag = ClampRange(drag, 0.0f, kMaximumValue);
    // A pending MovePosition needs zero damping. The new value waits in the field until
    // EndMovePosition applies it.
    if (m_Body != nullptr && !m_MovePositionPending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampRange(drag, 0.0f, kMaximumValue);
    if (m_Body != nullptr && !m_MoveRotationPending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampRange(scale, -kMaximumValue, kMaximumValue);
    // The same delay as for the drag: a pending move runs without gravity.
    if (m_Body == nullptr || m_MovePositionPending)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body would not start to fall under its new gravity. A scale of 0 gives no reason
    // to wake it.
    if (m_GravityScale != 0.0f)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // Box2D recomputes the mass from the fixtures when the type changes, so a body turned dynamic
    // would otherwise lose m_Mass.
    ResetMassData();
    m_Body->SetAwake(true);
    if (!kinematic)
        return;
    // A body turned kinematic comes to rest. During a pending move its live velocity belongs to
    // the move, so the saved one is cleared instead: the move finishes and the body stops
    // afterwards.
    if (m_MovePositionPending || m_MoveRotationPending)
    {
        m_SavedVelocity = Vector2f(0.0f, 0.0f);
        m_SavedAngularVelocity = 0.0f;
    }
    else
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body == nullptr)
        return;
    m_Body->SetFixedRotation(fixedAngle);
    ResetMassData();
}

void Rigidbody2D::SetInterpolation(int mode)
{
    m_Interpolate = static_cast<uint8_t>(mode);
    // Drops the older pose, so that blending under the new mode does not start from one saved
    // under the old mode.
    m_PreviousPoseValid = false;
}

void Rigidbody2D::SetCollisionDetectionMode(int mode)
{
    m_CollisionDetection = static_cast<uint8_t>(mode);
    if (m_Body != nullptr)
        m_Body->SetBullet(mode == kCollisionDetectionContinuous);
}

// On a live body, never-sleep forbids sleep and wakes it. The two start modes act alike here,
// since they differ just when CreateBody runs.
void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = static_cast<uint8_t>(mode);
    if (m_Body != nullptr)
        m_Body->SetSleepingAllowed(mode != kRigidbodyNeverSleep);
}

// No field remembers this, so a body created later starts enabled again.
void Rigidbody2D::SetSimulated(bool simulated)
{
    if (m_Body != nullptr)
        m_Body->SetEnabled(simulated);
}

bool Rigidbody2D::IsSimulated() const { return m_Body != nullptr && m_Body->IsEnabled(); }

// False without a body, which makes IsAwake true in that case.
bool Rigidbody2D::IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }

void Rigidbody2D::SetSleeping(bool sleep)
{
    // Putting a Box2D body to sleep also clears its velocities and its accumulated force and
    // torque.
    if (m_Body != nullptr)
        m_Body->SetAwake(!sleep);
}

// ---- Kinematics ----

Vector2f Rigidbody2D::GetPosition() const
{
    // The body's position counts while there is one. The transform answers just when there is
    // none.
    if (m_Body != nullptr)
        return FromB2(m_Body->GetPosition());
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return Vector2f();
    const Vector3f position = transform->GetPosition();
    return Vector2f(position.x, position.y);
}

void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr)
        return;
    const b2Vec2 clamped(ClampRange(position.x, -kMaximumValue, kMaximumValue),
                         ClampRange(position.y, -kMaximumValue, kMaximumValue));
    m_Body->SetTransform(clamped, m_Body->GetAngle());
    m_Body->SetAwake(true);
    // A teleport cancels a pending move. Otherwise the velocity aimed at the old target would
    // carry the body away from its new position.
    EndMovePosition();
    m_PreviousPoseValid = false;
}

float Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kRadiansToDegrees;
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? ZAngleOfRotation(transform->GetRotation()) * kRadiansToDegrees : 0.0f;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr)
        return;
    const float angle = ClampRange(degrees, -kMaximumValue, kMaximumValue) * kDegreesToRadians;
    m_Body->SetTransform(m_Body->GetPosition(), angle);
    m_Body->SetAwake(true);
    EndMoveRotation();
    m_PreviousPoseValid = false;
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f();
    // Callers see the body's own velocity, not the temporary one that MovePosition set.
    return m_MovePositionPending ? m_SavedVelocity : FromB2(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr)
        return;
    // Changing the live velocity would make the move miss its target, so the new value is kept and
    // takes effect when the move ends.
    if (m_MovePositionPending)
    {
        m_SavedVelocity = velocity;
        return;
    }
    if (IsStatic(m_Body))
        return;
    if (velocity.x * velocity.x + velocity.y * velocity.y > 0.0f)
        m_Body->SetAwake(true);
    m_Body->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // Both values are in radians per second, so the conversion covers either choice.
    return (m_MoveRotationPending ? m_SavedAngularVelocity : m_Body->GetAngularVelocity()) * kRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr)
        return;
    const float radians = degreesPerSecond * kDegreesToRadians;
    if (m_MoveRotationPending)
    {
        m_SavedAngularVelocity = radians;
        return;
    }
    if (IsStatic(m_Body))
        return;
    if (radians * radians > 0.0f)
        m_Body->SetAwake(true);
    m_Body->SetAngularVelocity(radians);
}

// Reaches the target by velocity rather than by teleport, so the body can still collide on the
// way. The velocity, gravity and damping it overrides stay that way until EndMovePosition puts
// them back.
void Rigidbody2D::MovePosition(const Vector2f& target)
{
    if (m_Body == nullptr)
        return;
    const float dt = FixedDeltaTime();
    // Saved on the first call just once. A second call before the move ends would otherwise save
    // the first move's velocity as the body's own.
    if (!m_MovePositionPending)
        m_SavedVelocity = FromB2(m_Body->GetLinearVelocity());
    if (!IsStatic(m_Body))
    {
        const b2Vec2 origin = m_Body->GetPosition();
        // Distance over one step: from (0, 0) to (1, 0) with a step of 0.02 gives a velocity of
        // (50, 0).
        const float inverse = 1.0f / dt;
        const b2Vec2 velocity((target.x - origin.x) * inverse, (target.y - origin.y) * inverse);
        if (b2Dot(velocity, velocity) > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(velocity);
    }
    // Gravity or damping would change the velocity during the step and make the body miss the
    // target.
    m_Body->SetGravityScale(0.0f);
    m_Body->SetLinearDamping(0.0f);
    m_MovePositionPending = true;
}

void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_Body == nullptr)
        return;
    const float angle = degrees * kDegreesToRadians;
    const float dt = FixedDeltaTime();
    // Box2D angles are not wrapped and can grow past a full turn, so the plain difference could
    // ask for several turns.
    const float current = m_Body->GetAngle();
    // The shorter turn, in (-pi, pi].
    const float delta = std::atan2(std::sin(angle - current), std::cos(angle - current));
    if (!m_MoveRotationPending)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (!IsStatic(m_Body))
    {
        // Turning from 350 to 10 degrees gives a delta of +20 rather than -340. With a step of
        // 0.02 that is 1000 degrees, or about 17.45 radians, a second.
        const float omega = delta * (1.0f / dt);
        if (omega * omega > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(omega);
    }
    m_Body->SetAngularDamping(0.0f);
    m_MoveRotationPending = true;
}

// Puts back the saved velocity, discarding whatever the body picked up during the move. Gravity
// and damping come from the fields, so changes made in the meantime take effect here. Does nothing
// when no move is pending.
void Rigidbody2D::EndMovePosition()
{
    if (!m_MovePositionPending)
        return;
    m_MovePositionPending = false;
    if (m_Body == nullptr)
        return;
    if (!IsStatic(m_Body))
    {
        if (m_SavedVelocity.x * m_SavedVelocity.x + m_SavedVelocity.y * m_SavedVelocity.y > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(ToB2(m_SavedVelocity));
    }
    m_Body->SetGravityScale(m_GravityScale);
    m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::EndMoveRotation()
{
    if (!m_MoveRotationPending)
        return;
    m_MoveRotationPending = false;
    if (m_Body == nullptr)
        return;
    if (!IsStatic(m_Body))
    {
        if (m_SavedAngularVelocity * m_SavedAngularVelocity > 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

// Must run before SetCurrentPose stores a newer pose, or both ends of the blend would be the same.
void Rigidbody2D::SavePreviousPose()
{
    m_PreviousPose = m_CurrentPose;
    m_PreviousPoseValid = true;
}

void Rigidbody2D::ResetPose()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (!IsStatic(m_Body))
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
    RefreshJoints();
}

// ---- Forces ----

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr)
        return;
    // Applied at the centre of mass, so it causes no spin. Box2D ignores forces and impulses on
    // bodies that are not dynamic.
    if (mode == kForceMode2DForce)
        m_Body->ApplyForceToCenter(ToB2(force), true);
    else
        m_Body->ApplyLinearImpulse(ToB2(force), m_Body->GetWorldCenter(), true);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr)
        return;
    // Turns the force from the body's axes to the world's: on a body at 90 degrees, (1, 0) becomes
    // (0, 1).
    AddForce(FromB2(m_Body->GetWorldVector(ToB2(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode)
{
    if (m_Body == nullptr)
        return;
    // The position is in world space. Off the centre of mass the force also turns the body: (0,
    // 10) applied 2 units to the right of it gives a torque of 20.
    if (mode == kForceMode2DForce)
        m_Body->ApplyForce(ToB2(force), ToB2(position), true);
    else
        m_Body->ApplyLinearImpulse(ToB2(force), ToB2(position), true);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (m_Body == nullptr)
        return;
    // Torque is not converted from degrees. An impulse of 2 on an inertia of 0.5 adds 4 radians a
    // second, which GetAngularVelocity reports as about 229 degrees.
    if (mode == kForceMode2DForce)
        m_Body->ApplyTorque(torque, true);
    else
        m_Body->ApplyAngularImpulse(torque, true);
}

// ---- Mass properties ----

Vector2f Rigidbody2D::GetCenterOfMass() const { return m_Body != nullptr ? FromB2(m_Body->GetLocalCenter()) : Vector2f(); }

Vector2f Rigidbody2D::GetWorldCenterOfMass() const { return m_Body != nullptr ? FromB2(m_Body->GetWorldCenter()) : Vector2f(); }

// The centre is in body space. It is kept for later mass updates, even on a new body, but is not
// part of the serialized form.
void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr)
        return;
    m_ExplicitCenterOfMass = center;
    m_HasExplicitCenterOfMass = true;
    ResetMassData();
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0.0f;
    if (m_HasExplicitInertia)
        return m_ExplicitInertia;
    // Box2D answers about the origin; the centre's share comes off again.
    const b2Vec2 center = m_Body->GetLocalCenter();
    // Undoes the shift made in ResetMassData: for the box example there, 5.667 - 4 * 1 = 1.667.
    return m_Body->GetInertia() - m_Body->GetMass() * b2Dot(center, center);
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr)
        return;
    // Zero would mean a body that cannot turn, so the floor keeps an explicit inertia above it.
    m_ExplicitInertia = ClampRange(inertia, kMinimumMass, kMaximumValue);
    m_HasExplicitInertia = true;
    ResetMassData();
}

// ---- Conversions ----

Vector2f Rigidbody2D::GetPoint(const Vector2f& worldPoint) const
{
    // World to body space, and GetRelativePoint goes the other way. For a body at (5, 0) turned by
    // 90 degrees, the world point (5, 1) is the local point (1, 0).
    return m_Body != nullptr ? FromB2(m_Body->GetLocalPoint(ToB2(worldPoint))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldPoint(ToB2(localPoint))) : Vector2f();
}

Vector2f Rigidbody2D::GetVector(const Vector2f& worldVector) const
{
    // Directions are rotated but not shifted by the body's position.
    return m_Body != nullptr ? FromB2(m_Body->GetLocalVector(ToB2(worldVector))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& localVector) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldVector(ToB2(localVector))) : Vector2f();
}

Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& worldPoint) const
{
    // Adds the spin's share to the linear velocity: at 2 radians a second, a point 3 units right
    // of the centre of mass gains (0, 6). It reads the live velocity, so a pending move shows up
    // here, unlike in GetVelocity.
    return m_Body != nullptr ? FromB2(m_Body->GetLinearVelocityFromWorldPoint(ToB2(worldPoint))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetLinearVelocityFromLocalPoint(ToB2(localPoint))) : Vector2f();
}

// ---- Transform changes ----

void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    const bool managerWriting = manager != nullptr && !manager->GetColliderTransformMessagesEnabled();
    // The manager's own write-back, or a parent's write-back moving an awake dynamic child.
    if (managerWriting && (m_WritingPose || (!m_IsKinematic && m_Body->IsAwake())))
        return;
    if ((mask & kParentChanged) != 0 && manager != nullptr)
        manager->AddRigidbody(*this);

    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    const bool positionChanged = (mask & kPositionChanged) != 0;
    const bool rotationChanged = (mask & kRotationChanged) != 0;
    if (positionChanged || rotationChanged)
    {
        Pose2D pose;
        transform->GetPositionAndRotation(pose.position, pose.rotation);
        // Teleport means a real jump in position, which breaks interpolation. A position within
        // 0.0001 of the last written one does not count, so x going from 2 to 2.00005 leaves the
        // blend running.
        bool teleport = positionChanged;
        // An interpolated body set back to where it was last written stays interpolated.
        if (m_PreviousPoseValid && m_Interpolate == kRigidbodyInterpolationInterpolate &&
            std::fabs(pose.position.x - m_LastWrittenPose.position.x) < 0.0001f &&
            std::fabs(pose.position.y - m_LastWrittenPose.position.y) < 0.0001f)
            teleport = false;
        m_LastWrittenPose = pose;

        // Starts from the body's own pose, so a change of position alone keeps the body's angle
        // and a change of rotation alone keeps its position.
        b2Vec2 position = m_Body->GetPosition();
        float angle = m_Body->GetAngle();
        if (positionChanged)
            position.Set(pose.position.x, pose.position.y);
        if (rotationChanged)
            angle = ZAngleOfRotation(pose.rotation);
        if (rotationChanged || teleport)
        {
            m_Body->SetTransform(position, angle);
            m_Body->SetAwake(true);
            m_CurrentPose = pose;
        }
        // While the manager writes poses, pending moves and the interpolation history must
        // survive. A change from elsewhere ends the move it overrides.
        if (!managerWriting)
        {
            if (teleport)
                m_PreviousPoseValid = false;
            if (positionChanged)
                EndMovePosition();
            if (rotationChanged)
                EndMoveRotation();
        }
        RefreshJoints();
    }
    else if ((mask & kScaleChanged) != 0)
    {
        // Scale does not move the body, but the joints are still rebuilt for it.
        RefreshJoints();
    }
}

void Rigidbody2D::InitializeClass()
{
    RegisterMessageCallback(
        kClassRigidbody2D, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            // The receiver arrives as a void pointer to an Object, so it is cast to Object first
            // and then down to this class.
            static_cast<Rigidbody2D*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassRigidbody2D, kOnAnimatorMoveBuiltin,
        [](void* receiver, int, MessageArgs& args) {
            static_cast<Rigidbody2D*>(static_cast<Object*>(receiver))
                ->ApplyRootMotion(*reinterpret_cast<RootMotionData*>(args.data));
        },
        kMessageParamRootMotion);
}

// A kinematic body goes where the motion leads; a dynamic one takes the
// motion as velocity along its transform's axes, keeping the gravity weight's
// share of its own vertical velocity and cancelling the rest of gravity.
void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    // The motion is shared between receivers, and didApply keeps it from being applied twice.
    if (m_Body == nullptr || motion.didApply)
        return;
    if (m_IsKinematic)
    {
        const b2Vec2 origin = m_Body->GetPosition();
        // The position is a step to add, while the rotation is an absolute target. The formula
        // reads the turn about z: z = w = 0.7071 gives 90 degrees.
        const Quaternionf& r = motion.targetRotation;
        m_Body->SetTransform(b2Vec2(origin.x + motion.deltaPosition.x, origin.y + motion.deltaPosition.y),
                             2.0f * std::atan2(r.z, r.w));
        motion.didApply = true;
        return;
    }
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(transform->GetRotation(), rotation);
    // The transpose of a rotation matrix is its inverse. It takes world vectors to the transform's
    // axes.
    Matrix3x3f inverse = rotation;
    inverse.Transpose();
    // Turns the frame's displacement into a velocity. Without a time manager it is 0, so the
    // motion adds no speed.
    const float k = GetTimeManagerPtr() != nullptr ? SafeInverse(GetTimeManager().GetDeltaTime()) : 0.0f;
    const Vector2f v = m_MovePositionPending ? m_SavedVelocity : FromB2(m_Body->GetLinearVelocity());
    const float w = motion.gravityWeight;
    const Vector3f a = inverse.MultiplyVector3(motion.deltaPosition * k);
    const Vector3f p = inverse.MultiplyVector3(Vector3f(v.x, v.y, 0.0f));
    // The weight w blends the vertical part: 1 keeps the body's own speed, 0 takes the motion's.
    // With w = 0.25, a.y = 2 and p.y = -4 the result is 1.5 - 1 = 0.5.
    const Vector3f local(a.x, (1.0f - w) * a.y + w * p.y, a.z);
    if (m_GravityScale > 0.0f)
    {
        const Vector2f& g = GetPhysics2DSettings().GetGravity();
        // Cancels the 1 - w part of gravity. With mass 2, scale 1, w = 0.25 and g.y = -9.81 the
        // share is -1.5 and the force +14.715, against a weight of -19.62, which leaves a quarter.
        const float share = -(1.0f - w) * m_Mass * m_GravityScale;
        AddForce(Vector2f(g.x * share, g.y * share), kForceMode2DForce);
    }
    if (m_Body->GetType() != b2_staticBody)
    {
        const Vector3f velocity = rotation.MultiplyVector3(local);
        m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            m_Body->SetAwake(true);
    }
    motion.didApply = true;
}

// ---- Serialized form ----

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names and their order form the stored format, so changing either affects data already
    // saved. The explicit inertia and centre, the poses and any pending move are not stored.
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // The five fields before this take one byte each, so the stream is padded before whatever
    // follows.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)
IMPLEMENT_ENGINE_CLASS(Rigidbody2D)

Rigidbody2D* FindRigidbody2DInHierarchy(GameObject& gameObject, const Rigidbody2D* excluded)
{
    // The test shared by the object itself and its ancestors. Skipping the excluded body lets a
    // search made while that body is going away find the next one up.
    auto usable = [excluded](GameObject& owner) -> Rigidbody2D* {
        Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(owner.QueryComponentExactType(kClassRigidbody2D));
        if (rigidbody == nullptr || rigidbody == excluded || !owner.IsActive())
            return nullptr;
        return rigidbody;
    };
    if (Rigidbody2D* own = usable(gameObject))
        return own;
    Transform* transform = static_cast<Transform*>(gameObject.QueryTransform());
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        // An ancestor without a game object is passed over, and the search goes on above it.
        if (owner == nullptr)
            continue;
        if (Rigidbody2D* found = usable(*owner))
            return found;
    }
    return nullptr;
}
