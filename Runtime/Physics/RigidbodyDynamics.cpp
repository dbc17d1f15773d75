// Rigidbody's dynamics: forces and explosions, velocities, positions with the
// kinematic move protocol, mass properties, sleeping and tuning, bounds and
// sweeps, and the animator's root motion. Each goes straight to the actor and
// answers a neutral value without one.
#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/internal/PhysicsMath.h"

namespace
{
// Bridges the two rotation forms: the engine keeps quaternions, while some of the kit calls used
// below take a 3x3 matrix.
Matrix3x3f ToMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

// Gathers the hits the kit delivers in batches into one vector. It holds only a reference, so the
// vector must outlive the collector.
class SweepCollector : public NxUserEntityReport<NxSweepQueryHit>
{
public:
    explicit SweepCollector(std::vector<NxSweepQueryHit>& out)
        : m_Out(out)
    {
    }
    bool onEvent(uint32_t count, NxSweepQueryHit* hits) override
    {
        // Appends, since the kit may call more than once for one sweep, and copies the hits so
        // that they remain after the callback.
        m_Out.insert(m_Out.end(), hits, hits + count);
        // True asks the kit to go on with the next batch; false would end the report early.
        return true;
    }

private:
    std::vector<NxSweepQueryHit>& m_Out;
};
}

// ---- Forces ----

void Rigidbody::ApplyForce(const Vector3f& vector, int mode, bool torque, bool relative)
{
    // Forces mean nothing to a kinematic body, whose motion comes from its move targets, so the
    // call is dropped without a message.
    if (m_Actor == nullptr || m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        return;
    // A plain cast is enough because ForceMode uses the kit's numbers.
    const NxForceMode kitMode = NxForceMode(mode);
    // The last argument wakes a sleeping body, which would otherwise not react to the push.
    if (torque)
        relative ? m_Actor->addLocalTorque(vector, kitMode, true) : m_Actor->addTorque(vector, kitMode, true);
    else
        relative ? m_Actor->addLocalForce(vector, kitMode, true) : m_Actor->addForce(vector, kitMode, true);
}

void Rigidbody::AddForce(const Vector3f& force, int mode) { ApplyForce(force, mode, false, false); }

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode) { ApplyForce(force, mode, false, true); }

void Rigidbody::AddTorque(const Vector3f& torque, int mode) { ApplyForce(torque, mode, true, false); }

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode) { ApplyForce(torque, mode, true, true); }

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor == nullptr || m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        return;
    // Pushing away from the centre of mass also turns the body, so this cannot be built on
    // ApplyForce alone.
    m_Actor->addForceAtPos(force, position, NxForceMode(mode), true);
}

// Pushes the body at the point of its bounds nearest to the lowered centre, away from that centre,
// with a strength that fades linearly to zero at the radius. The lift changes the direction and
// the point of attack, not the fading.
void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    if (m_Actor == nullptr)
        return;
    Vector3f adjusted = position;
    // Lowering the centre makes the push point more upwards: a centre at height 0 with modifier 2
    // acts as if it were at -2.
    adjusted.y -= upwardsModifier;
    Vector3f closest;
    float sqrDistance = 0.0f;
    // Measured from the true centre, so the modifier does not weaken the blast.
    ClosestPointOnBounds(position, closest, sqrDistance);
    if (upwardsModifier != 0.0f)
    {
        float unused = 0.0f;
        // Replaces only the point of attack; the distance goes to a throwaway variable to keep the
        // one measured above.
        ClosestPointOnBounds(adjusted, closest, unused);
    }
    float falloff = 1.0f;
    // With radius 10 and a squared distance of 25, the factor is 1 - 5/10 = 0.5; from 10 units on
    // it is 0. A radius of practically zero skips this and applies the full force at any distance.
    if (radius > 1e-5f)
        falloff = 1.0f - std::min(1.0f, std::max(0.0f, std::sqrt(sqrDistance) / radius));
    Vector3f direction = closest - adjusted;
    const float length = Magnitude(direction);
    // If the centre lies on the nearest point there is no direction to normalize, so the push goes
    // straight up instead of dividing by zero.
    direction = length > 1e-5f ? direction / length : Vector3f(0.0f, 1.0f, 0.0f);
    if (!m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addForceAtPos(direction * falloff * force, closest, NxForceMode(mode), true);
}

// ---- State ----

Vector3f Rigidbody::GetVelocity() const { return m_Actor != nullptr ? m_Actor->getLinearVelocity() : Vector3f(); }

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(velocity);
}

Vector3f Rigidbody::GetAngularVelocity() const { return m_Actor != nullptr ? m_Actor->getAngularVelocity() : Vector3f(); }

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(velocity);
}

void Rigidbody::SetDensity(float density)
{
    // The zero total mass tells the kit to go by the density.
    if (m_Actor != nullptr)
        m_Actor->updateMassFromShapes(density, 0.0f);
}

Vector3f Rigidbody::GetPosition() const { return m_Actor != nullptr ? m_Actor->getGlobalPosition() : Vector3f(); }

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? m_Actor->getGlobalOrientationQuat() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // Writes the pose and then the same value as move target, so that no target from an
        // earlier MovePosition remains to draw the body back.
        m_Actor->setGlobalPosition(position);
        m_Actor->moveGlobalPosition(position);
        // The pose now comes from this call, so the fixed step must not take it from the
        // transform.
        m_KinematicPoseFromTransform = false;
        return;
    }
    // Runs before the new pose is written, and only for bodies that are not kinematic.
    Suspend();
    m_Actor->setGlobalPosition(position);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->setGlobalOrientationQuat(rotation);
        m_Actor->moveGlobalOrientationQuat(rotation);
        m_KinematicPoseFromTransform = false;
        return;
    }
    Suspend();
    m_Actor->setGlobalOrientationQuat(rotation);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // Only sets the target: the kit carries the body there during the step, so it can push
        // others on its way, which SetPosition's jump does not.
        m_Actor->moveGlobalPosition(position);
        m_KinematicPoseFromTransform = false;
        return;
    }
    // A dynamic body has no move target, so it is placed directly, without the Suspend that
    // SetPosition does.
    m_Actor->setGlobalPosition(position);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // Takes the matrix form of the kit's move; otherwise the same protocol as MovePosition.
        m_Actor->moveGlobalOrientation(ToMatrix(rotation));
        m_KinematicPoseFromTransform = false;
        return;
    }
    m_Actor->setGlobalOrientation(ToMatrix(rotation));
}

// ---- Mass properties ----

Vector3f Rigidbody::GetCenterOfMass() const { return m_Actor != nullptr ? m_Actor->getCMassLocalPosition() : Vector3f(); }

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // A centre chosen by hand ends the automatic distribution; the flag is recorded even when
    // there is no actor.
    m_AutomaticMassDistribution = false;
    if (m_Actor != nullptr)
        m_Actor->setCMassOffsetLocalPosition(center);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const { return m_Actor != nullptr ? m_Actor->getCMassGlobalPosition() : Vector3f(); }

Vector3f Rigidbody::GetInertiaTensor() const { return m_Actor != nullptr ? m_Actor->getMassSpaceInertiaTensor() : Vector3f(); }

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_AutomaticMassDistribution = false;
    const float epsilon = 1.1920929e-7f;
    // Written as a negated "greater than" so that NaN is refused along with zero and negative
    // values. One bad axis refuses the whole tensor.
    if (!(tensor.x > epsilon && tensor.y > epsilon && tensor.z > epsilon))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(tensor);
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternionf rotation;
    // The kit keeps the mass frame's orientation as a matrix, so it is converted back; without an
    // actor the answer is the identity.
    MatrixToQuaternion(m_Actor->getCMassLocalOrientation(), rotation);
    return rotation;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMassDistribution = false;
    if (m_Actor != nullptr)
        m_Actor->setCMassOffsetLocalOrientation(ToMatrix(rotation));
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return m_Actor != nullptr ? m_Actor->getPointVelocity(worldPoint) : Vector3f();
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    return m_Actor != nullptr ? m_Actor->getLocalPointVelocity(localPoint) : Vector3f();
}

// ---- Sleeping and tuning ----

bool Rigidbody::IsSleeping() const { return m_Actor != nullptr && m_Actor->isSleeping(); }

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    // The argument is the wake counter the kit gives the body, which keeps it awake for a while
    // even if it does not move.
    if (m_Actor != nullptr)
        m_Actor->wakeUp(0.4f);
}

int Rigidbody::GetSolverIterationCount() const { return m_Actor != nullptr ? int(m_Actor->getSolverIterationCount()) : 0; }

void Rigidbody::SetSolverIterationCount(int count)
{
    // Counts below 1 are ignored; the test also keeps a negative number from becoming a huge
    // unsigned one in the cast.
    if (m_Actor != nullptr && count > 0)
        m_Actor->setSolverIterationCount(uint32_t(count));
}

float Rigidbody::GetSleepVelocity() const { return m_Actor != nullptr ? m_Actor->getSleepLinearVelocity() : 0.0f; }

void Rigidbody::SetSleepVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepLinearVelocity(velocity);
}

float Rigidbody::GetSleepAngularVelocity() const { return m_Actor != nullptr ? m_Actor->getSleepAngularVelocity() : 0.0f; }

void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepAngularVelocity(velocity);
}

float Rigidbody::GetMaxAngularVelocity() const { return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f; }

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(velocity);
}

// The kit flag means the opposite, hence the negation; a body without an actor answers true.
bool Rigidbody::GetDetectCollisions() const { return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_DISABLE_COLLISION); }

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

// True turns cone friction on: the kit flag is raised.
bool Rigidbody::GetUseConeFriction() const { return m_Actor != nullptr && m_Actor->readActorFlag(NX_AF_FORCE_CONE_FRICTION); }

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->raiseActorFlag(NX_AF_FORCE_CONE_FRICTION);
    else
        m_Actor->clearActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

// ---- Queries ----

void Rigidbody::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const
{
    if (m_Actor == nullptr)
    {
        closest = Vector3f();
        // The squared length of the point is its squared distance from the origin, so both outputs
        // still agree.
        sqrDistance = SqrMagnitude(point);
        return;
    }
    if (m_Actor->getNbShapes() == 0)
    {
        // Without shapes there are no bounds, and the centre of mass stands in as a single point.
        closest = m_Actor->getCMassGlobalPosition();
        sqrDistance = SqrMagnitude(point - closest);
        return;
    }
    // Starting at infinity lets the first shape with a finite distance win; on a tie the earlier
    // shape stays.
    sqrDistance = kInfinity;
    closest = Vector3f();
    NxShape* const* shapes = m_Actor->getShapes();
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        NxBounds3 bounds;
        shapes[i]->getWorldBounds(bounds);
        // The box is built from centre and half size: bounds from (1, 0, 0) to (3, 4, 2) give (2,
        // 2, 1) and (1, 2, 1). As the bounds follow the world axes, the answer may lie off the
        // real surface of a turned shape.
        const AABB box((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
        Vector3f candidate;
        float candidateDistance = 0.0f;
        ClosestPointOnAABB(point, box, candidate, candidateDistance);
        if (candidateDistance < sqrDistance)
        {
            sqrDistance = candidateDistance;
            closest = candidate;
        }
    }
}

bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
    if (m_Actor == nullptr)
        return false;
    // Infinity times a zero component is NaN, so (0, 0, 1) would give an unusable motion vector; a
    // very long finite sweep takes its place.
    if (std::isinf(distance))
        distance = 1e6f;
    NxSweepQueryHit kitHit;
    // Room for one hit is enough, as the kit reports just the closest when all hits are not asked
    // for. On a miss the caller's hit stays untouched.
    if (m_Actor->linearSweep(direction * distance, NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 1, &kitHit, nullptr) == 0)
        return false;
    // Gets the distance actually swept, after the replacement of infinity, so that it fits the
    // motion given to the kit.
    SweepHitToRaycastHit(kitHit, distance, hit);
    return true;
}

const std::vector<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance)
{
    // Cleared before the actor test, so a body without one answers an empty list and not the hits
    // of an earlier sweep.
    m_SweepHits.clear();
    if (m_Actor == nullptr)
        return m_SweepHits;
    if (std::isinf(distance))
        distance = 1e6f;
    // Every hit through the report: no cap on their number.
    std::vector<NxSweepQueryHit> kitHits;
    SweepCollector collector(kitHits);
    // No buffer is passed (count 0, null); the hits arrive through the collector, which is filled
    // when the call returns.
    m_Actor->linearSweep(direction * distance, NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr, 0, nullptr, &collector);
    m_SweepHits.resize(kitHits.size());
    for (size_t i = 0; i < kitHits.size(); ++i)
        SweepHitToRaycastHit(kitHits[i], distance, m_SweepHits[i]);
    return m_SweepHits;
}

// ---- Root motion ----

void Rigidbody::AnimatorMoveBuiltin(RootMotionData& motion)
{
    // didApply makes sure that one root motion moves the body at most once.
    if (m_Actor == nullptr || motion.didApply)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // A kinematic body takes the step as a change of pose, through the setters that also reset
        // its move target.
        SetPosition(m_Actor->getGlobalPosition() + motion.deltaPosition);
        SetRotation(motion.targetRotation);
        motion.didApply = true;
        return;
    }
    const Quaternionf q = m_Actor->getGlobalOrientationQuat();
    const Quaternionf inverse = Conjugate(q);
    // Turns the frame's step into a velocity in the body's own axes: 0.1 units at an inverse frame
    // time of 50 is 5 units per second.
    const Vector3f animation = NxRotate(inverse, motion.deltaPosition * physics::FrameInverseDeltaTime());
    const Vector3f current = NxRotate(inverse, m_Actor->getLinearVelocity());
    const float w = motion.gravityWeight;
    // Sideways and forward speed come from the animation alone; along the body's own y axis the
    // weight blends in the present speed. With animation 2, current -4 and w = 0.25 it is 2 * 0.75
    // - 4 * 0.25 = 0.5.
    const Vector3f local(animation.x, animation.y * (1.0f - w) + current.y * w, animation.z);
    if (!m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY))
        m_Actor->addForce(GetPhysicsManager().GetGravity() * -(1.0f - w), NX_FORCE, true);
    // Goes back to world axes with the same rotation that was used to leave them, before
    // MoveRotation changes the orientation.
    m_Actor->setLinearVelocity(NxRotate(q, local));
    MoveRotation(motion.targetRotation);
    motion.didApply = true;
}
