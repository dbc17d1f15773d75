// The kit's joints: revolute and six-degree-of-freedom joints on Bullet's
// btGeneric6DofSpring2Constraint, distance joints on a constraint of our own,
// and breaking by the force and torque of each joint's feedback after a step.
// Bullet's body A is the kit's actor 1 and body B actor 0, so that Bullet's
// angles read as actor 0's frame relative to actor 1's.
#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace kit
{
namespace
{
constexpr float kPi = 3.14159265f;

// A value that is not a number comes out as hi, because std::min keeps its first argument when the
// comparison fails.
float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

// Holds the anchors' distance within [min, max] with one row along the anchors.
class DistanceConstraint : public btTypedConstraint
{
public:
    // The pivots are given in the frames of the bodies' centres of mass, as BodyFrame yields them.
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b)
        , m_PivotA(pivotA)
        , m_PivotB(pivotB)
    {
    }

    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    bool minEnabled = false;
    bool maxEnabled = false;

    void getInfo1(btConstraintInfo1* info) override
    {
        // The solver asks for the number of rows first. Within the range there are none, so the
        // constraint costs nothing and applies no impulse; nub follows Bullet's habit of six minus
        // the rows.
        info->m_numConstraintRows = Violation() != 0 ? 1 : 0;
        info->nub = 6 - info->m_numConstraintRows;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        const btVector3 a = m_rbA.getCenterOfMassTransform() * m_PivotA;
        const btVector3 b = m_rbB.getCenterOfMassTransform() * m_PivotB;
        btVector3 delta = b - a;
        float distance = delta.length();
        // Anchors that coincide have no direction between them. The x axis stands in, which avoids
        // a division by zero and lets a minimum distance still push them apart.
        const btVector3 n = distance > SIMD_EPSILON ? delta / distance : btVector3(1, 0, 0);
        // Rows measure the growth of |b - a|: body B moves along n, body A against it.
        const btVector3 ra = a - m_rbA.getCenterOfMassPosition();
        const btVector3 rb = b - m_rbB.getCenterOfMassPosition();
        info->m_J1linearAxis[0] = -n[0];
        info->m_J1linearAxis[1] = -n[1];
        info->m_J1linearAxis[2] = -n[2];
        // An anchor's speed along n is the body's linear speed along n plus its angular velocity
        // dotted with r x n. Body A counts negatively, hence the sign here and its absence for
        // body B.
        const btVector3 angularA = -ra.cross(n);
        info->m_J1angularAxis[0] = angularA[0];
        info->m_J1angularAxis[1] = angularA[1];
        info->m_J1angularAxis[2] = angularA[2];
        if (info->m_J2linearAxis != nullptr)
        {
            info->m_J2linearAxis[0] = n[0];
            info->m_J2linearAxis[1] = n[1];
            info->m_J2linearAxis[2] = n[2];
        }
        const btVector3 angularB = rb.cross(n);
        info->m_J2angularAxis[0] = angularB[0];
        info->m_J2angularAxis[1] = angularB[1];
        info->m_J2angularAxis[2] = angularB[2];
        // Turns an error in length into the speed that corrects a share of it. At 60 steps a
        // second and an erp of 0.2, k is 12: a distance of 2.5 with a maximum of 2 asks for -6.
        const float k = info->fps * info->erp;
        // A row exists only if getInfo1 saw a violation, so what is not past the maximum is below
        // the minimum. The impulse limits are one-sided: past the maximum the row can only pull,
        // below the minimum only push.
        if (Violation() > 0)
        {
            info->m_constraintError[0] = k * (maxDistance - distance);
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0.0f;
        }
        else
        {
            info->m_constraintError[0] = k * (minDistance - distance);
            info->m_lowerLimit[0] = 0.0f;
            info->m_upperLimit[0] = SIMD_INFINITY;
        }
    }

    // Bullet's base class leaves both of these pure virtual. Parameters set from outside are
    // ignored, and the solver's own erp applies.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

    // 1: stretched past the maximum, -1: closer than the minimum, 0: within.
    int Violation() const
    {
        const btVector3 a = m_rbA.getCenterOfMassTransform() * m_PivotA;
        const btVector3 b = m_rbB.getCenterOfMassTransform() * m_PivotB;
        const float distance = (b - a).length();
        // The maximum is tested first and so wins if the two limits overlap.
        if (maxEnabled && distance > maxDistance)
            return 1;
        if (minEnabled && distance < minDistance)
            return -1;
        return 0;
    }

    btVector3 m_PivotA;
    btVector3 m_PivotB;
};

btGeneric6DofSpring2Constraint* MakeSixDof(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
{
    // The X-Y-Z order must stay the one D6Joint uses to turn its drive orientation into angles.
    // All axes start locked, and the callers open the ones they need.
    auto* constraint = new btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ);
    constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    constraint->setAngularLowerLimit(btVector3(0, 0, 0));
    constraint->setAngularUpperLimit(btVector3(0, 0, 0));
    // Firmer limits than Bullet's default keep chains and pendulums from stretching.
    for (int axis = 0; axis < 6; ++axis)
        constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
    return constraint;
}

// An axis of a six-degree-of-freedom constraint: locked, limited to [lo, hi] or free.
void SetMotion(btGeneric6DofSpring2Constraint& constraint, int axis, NxD6JointMotion motion, float lo, float hi)
{
    // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5. It takes equal limits as
    // locked and a lower limit above the upper as free, which is what 1 and -1 mean below.
    if (motion == NX_D6JOINT_MOTION_LOCKED)
        constraint.setLimit(axis, 0.0f, 0.0f);
    else if (motion == NX_D6JOINT_MOTION_LIMITED)
        constraint.setLimit(axis, lo, hi);
    else
        constraint.setLimit(axis, 1.0f, -1.0f);
}

void SetDrive(btGeneric6DofSpring2Constraint& constraint, int axis, const NxJointDriveDesc& drive, float target, float velocity)
{
    // Without a positive spring there is no position drive, and its damping is then not applied
    // either. Position and velocity drives may both act on one axis.
    const bool position = (drive.driveType & NX_D6JOINT_DRIVE_POSITION) != 0 && drive.spring > 0.0f;
    const bool speed = (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY) != 0;
    constraint.enableSpring(axis, position);
    if (position)
    {
        constraint.setStiffness(axis, drive.spring);
        constraint.setDamping(axis, drive.damping);
        constraint.setEquilibriumPoint(axis, target);
    }
    constraint.enableMotor(axis, speed);
    if (speed)
    {
        constraint.setTargetVelocity(axis, velocity);
        // Caps huge limits: one as large as the greatest float goes to Bullet as 1e30.
        constraint.setMaxMotorForce(axis, std::min(drive.forceLimit, 1e30f));
    }
}

// What every kind of joint answers alike: its scene, state, actors, limits of
// breaking, and its descriptor saved and loaded (the actors stay).
template<class KindInterface, class KindDesc>
class KitJointOf : public KindInterface, public Joint
{
public:
    // Joint is built before m_Desc and cannot call Desc() yet, so it is given the descriptor
    // directly. The interface base is already complete, which lets Joint write userData through
    // it.
    KitJointOf(Scene& scene, const KindDesc& desc)
        : Joint(scene, desc, *this)
        , m_Desc(desc)
    {
    }

    NxScene& getScene() const override { return m_Scene; }
    NxJointState getState() const override { return m_State; }
    void getActors(NxActor** actor0, NxActor** actor1) const override
    {
        *actor0 = m_Actors[0];
        *actor1 = m_Actors[1];
    }
    void setBreakable(float maxForce, float maxTorque) override { SetBreakable(maxForce, maxTorque); }
    void getBreakable(float& maxForce, float& maxTorque) const override { GetBreakable(maxForce, maxTorque); }

    bool loadFromDesc(const KindDesc& desc) override
    {
        // An invalid descriptor leaves the joint as it was.
        if (!desc.isValid())
            return false;
        KindDesc next = desc;
        // The constructor registered the joint with its actors, and loading does not move that
        // registration, so the old actors are put back into the copy before it is taken over.
        next.actor[0] = m_Desc.actor[0];
        next.actor[1] = m_Desc.actor[1];
        m_Desc = next;
        TakeCommon(m_Desc);
        MarkDirty();
        return true;
    }
    void saveToDesc(KindDesc& desc) const override { desc = m_Desc; }

protected:
    KindDesc m_Desc;
};

class RevoluteJoint : public KitJointOf<NxRevoluteJoint, NxRevoluteJointDesc>
{
public:
    using KitJointOf::KitJointOf;
    void setLimits(const NxJointLimitPairDesc& pair) override
    {
        // An inverted pair is ignored: Bullet would read it as a free axis and drop the limit
        // altogether.
        if (pair.low.value > pair.high.value)
            return;
        m_Desc.limit = pair;
        MarkDirty();
    }
    bool getLimits(NxJointLimitPairDesc& pair) const override
    {
        // The pair is filled in whether or not limits are on; the return value tells if they
        // apply. getMotor and getSpring work the same way.
        pair = m_Desc.limit;
        return (m_Desc.flags & NX_RJF_LIMIT_ENABLED) != 0;
    }
    void setMotor(const NxMotorDesc& motor) override
    {
        // Storing a motor does not switch it on: CreateConstraint looks at it only when
        // NX_RJF_MOTOR_ENABLED is set. The same holds for limits and springs with their flags.
        m_Desc.motor = motor;
        MarkDirty();
    }
    bool getMotor(NxMotorDesc& motor) const override
    {
        motor = m_Desc.motor;
        return (m_Desc.flags & NX_RJF_MOTOR_ENABLED) != 0;
    }
    void setSpring(const NxSpringDesc& spring) override
    {
        m_Desc.spring = spring;
        MarkDirty();
    }
    bool getSpring(NxSpringDesc& spring) const override
    {
        spring = m_Desc.spring;
        return (m_Desc.flags & NX_RJF_SPRING_ENABLED) != 0;
    }
    void setFlags(uint32_t flags) override
    {
        m_Desc.flags = flags;
        MarkDirty();
    }
    uint32_t getFlags() const override { return m_Desc.flags; }
    float getAngle() const override
    {
        m_Scene.Prepare();
        // Read after Prepare, so that a constraint replaced during it is not used. Null means
        // there is none to measure, as after a break, and gives an angle of 0.
        auto* constraint = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint.get());
        if (constraint == nullptr)
            return 0.0f;
        // Bullet caches the angles; this refreshes them from the bodies' present poses.
        constraint->calculateTransforms();
        return constraint->getAngle(0);
    }
    float getVelocity() const override
    {
        m_Scene.Prepare();
        if (m_Constraint == nullptr)
            return 0.0f;
        const btRigidBody& own = BodyOf(0);
        const btRigidBody& other = BodyOf(1);
        // Column 0 of the frame is the joint's axis, turned here into the world by actor 0's body.
        // If actor 0 spins at 3 about it and the other side at 1, the result is 2.
        const btVector3 axis = own.getCenterOfMassTransform().getBasis() * BodyFrame(0).getBasis().getColumn(0);
        return (own.getAngularVelocity() - other.getAngularVelocity()).dot(axis);
    }

protected:
    const NxJointDesc& Desc() const override { return m_Desc; }
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                        const btTransform& frameB) override
    {
        // Starts with everything locked; a hinge then opens just axis 3, the rotation about the
        // frame's x, which LocalFrame lays along localAxis.
        btGeneric6DofSpring2Constraint* constraint = MakeSixDof(a, b, frameA, frameB);
        if ((m_Desc.flags & NX_RJF_LIMIT_ENABLED) != 0)
        {
            // Angles are measured within half a turn either way, so a pair of -4 and 1 becomes
            // -3.14159 and 1.
            constraint->setLimit(3, Clamp(m_Desc.limit.low.value, -kPi, kPi), Clamp(m_Desc.limit.high.value, -kPi, kPi));
            // Bullet has one bounce for each axis, not one for each end, so the livelier of the
            // two ends decides.
            constraint->setBounce(3, std::max(m_Desc.limit.low.restitution, m_Desc.limit.high.restitution));
        }
        else
        {
            constraint->setLimit(3, 1.0f, -1.0f);
        }
        if ((m_Desc.flags & NX_RJF_MOTOR_ENABLED) != 0)
        {
            constraint->enableMotor(3, true);
            constraint->setTargetVelocity(3, Clamp(m_Desc.motor.velTarget, -1e30f, 1e30f));
            constraint->setMaxMotorForce(3, m_Desc.motor.maxForce);
        }
        if ((m_Desc.flags & NX_RJF_SPRING_ENABLED) != 0)
        {
            constraint->enableSpring(3, true);
            constraint->setStiffness(3, m_Desc.spring.spring);
            constraint->setDamping(3, m_Desc.spring.damper);
            constraint->setEquilibriumPoint(3, m_Desc.spring.targetValue);
        }
        return constraint;
    }
};

class D6Joint : public KitJointOf<NxD6Joint, NxD6JointDesc>
{
public:
    using KitJointOf::KitJointOf;
    void setDrivePosition(const Vector3f& position) override
    {
        m_Desc.drivePosition = position;
        // The setters store the target and mark the joint. It reaches Bullet when Rebuild makes a
        // new constraint, not through the present one.
        MarkDirty();
    }
    void setDriveOrientation(const Quaternionf& orientation) override
    {
        m_Desc.driveOrientation = orientation;
        MarkDirty();
    }
    void setDriveLinearVelocity(const Vector3f& velocity) override
    {
        m_Desc.driveLinearVelocity = velocity;
        MarkDirty();
    }
    void setDriveAngularVelocity(const Vector3f& velocity) override
    {
        m_Desc.driveAngularVelocity = velocity;
        MarkDirty();
    }

protected:
    const NxJointDesc& Desc() const override { return m_Desc; }
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                        const btTransform& frameB) override
    {
        btGeneric6DofSpring2Constraint* constraint = MakeSixDof(a, b, frameA, frameB);
        // The limit is a distance to either side of the anchor, so its sign is dropped: -0.5 and
        // 0.5 both allow -0.5 to 0.5.
        const float linear = std::fabs(m_Desc.linearLimit.value);
        SetMotion(*constraint, 0, m_Desc.xMotion, -linear, linear);
        SetMotion(*constraint, 1, m_Desc.yMotion, -linear, linear);
        SetMotion(*constraint, 2, m_Desc.zMotion, -linear, linear);
        SetMotion(*constraint, 3, m_Desc.twistMotion, Clamp(m_Desc.twistLimit.low.value, -kPi, kPi),
                  Clamp(m_Desc.twistLimit.high.value, -kPi, kPi));
        // Bullet's middle angle of the X-Y-Z order stays within a quarter turn.
        const float swing1 = Clamp(std::fabs(m_Desc.swing1Limit.value), 0.0f, kPi * 0.5f - 0.01f);
        const float swing2 = Clamp(std::fabs(m_Desc.swing2Limit.value), 0.0f, kPi);
        SetMotion(*constraint, 4, m_Desc.swing1Motion, -swing1, swing1);
        SetMotion(*constraint, 5, m_Desc.swing2Motion, -swing2, swing2);
        constraint->setBounce(0, m_Desc.linearLimit.restitution);
        constraint->setBounce(1, m_Desc.linearLimit.restitution);
        constraint->setBounce(2, m_Desc.linearLimit.restitution);
        constraint->setBounce(3, std::max(m_Desc.twistLimit.low.restitution, m_Desc.twistLimit.high.restitution));
        constraint->setBounce(4, m_Desc.swing1Limit.restitution);
        constraint->setBounce(5, m_Desc.swing2Limit.restitution);

        SetDrive(*constraint, 0, m_Desc.xDrive, m_Desc.drivePosition.x, m_Desc.driveLinearVelocity.x);
        SetDrive(*constraint, 1, m_Desc.yDrive, m_Desc.drivePosition.y, m_Desc.driveLinearVelocity.y);
        SetDrive(*constraint, 2, m_Desc.zDrive, m_Desc.drivePosition.z, m_Desc.driveLinearVelocity.z);
        btVector3 euler(0, 0, 0);
        const Quaternionf& q = m_Desc.driveOrientation;
        // The quaternion need not be of unit length and is divided by it: (0, 0, 0, 2) is simply
        // no rotation. One too short to have a direction leaves all three target angles at 0.
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (length > 1e-5f)
            btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(q) / length), euler);
        // With the slerp flag one drive serves all three angular axes, and the twist and swing
        // drives are ignored.
        const bool slerp = (m_Desc.flags & NX_D6JOINT_SLERP_DRIVE) != 0;
        const NxJointDriveDesc& twist = slerp ? m_Desc.slerpDrive : m_Desc.twistDrive;
        const NxJointDriveDesc& swing = slerp ? m_Desc.slerpDrive : m_Desc.swingDrive;
        SetDrive(*constraint, 3, twist, euler.x(), m_Desc.driveAngularVelocity.x);
        SetDrive(*constraint, 4, swing, euler.y(), m_Desc.driveAngularVelocity.y);
        SetDrive(*constraint, 5, swing, euler.z(), m_Desc.driveAngularVelocity.z);
        return constraint;
    }
};

class DistanceJoint : public KitJointOf<NxDistanceJoint, NxDistanceJointDesc>
{
public:
    using KitJointOf::KitJointOf;

    // Soft limits: a spring and a damper pull the anchors back into range.
    void PreStep(float) override
    {
        // No constraint means a broken, unbound or not yet built joint, on which no spring may
        // pull.
        if (m_Constraint == nullptr || (m_Desc.flags & NX_DJF_SPRING_ENABLED) == 0)
            return;
        btRigidBody& own = BodyOf(0);
        btRigidBody& other = BodyOf(1);
        // Here a is actor 0's anchor, the reverse of DistanceConstraint, where a is on actor 1's
        // side.
        const btVector3 a = own.getCenterOfMassTransform() * BodyFrame(0).getOrigin();
        const btVector3 b = other.getCenterOfMassTransform() * BodyFrame(1).getOrigin();
        const btVector3 delta = a - b;
        const float distance = delta.length();
        // With the anchors in one place there is no direction to push in, so this step goes
        // without a force.
        if (distance <= SIMD_EPSILON)
            return;
        // Positive when stretched past the maximum, negative when closer than the minimum, and 0
        // within the range, where the damper rests too.
        float excess = 0.0f;
        if ((m_Desc.flags & NX_DJF_MAX_DISTANCE_ENABLED) != 0 && distance > m_Desc.maxDistance)
            excess = distance - m_Desc.maxDistance;
        else if ((m_Desc.flags & NX_DJF_MIN_DISTANCE_ENABLED) != 0 && distance < m_Desc.minDistance)
            excess = distance - m_Desc.minDistance;
        if (excess == 0.0f)
            return;
        const btVector3 n = delta / distance;
        const btVector3 ra = a - own.getCenterOfMassPosition();
        const btVector3 rb = b - other.getCenterOfMassPosition();
        const float speed = (own.getVelocityInLocalPoint(ra) - other.getVelocityInLocalPoint(rb)).dot(n);
        // n points from actor 1's anchor to actor 0's. With a spring of 100, a damper of 10, an
        // excess of 0.5 and the anchors parting at 1, the force is -60 along n and draws actor 0
        // back. A negative excess turns the spring's part around.
        const btVector3 force = n * -(m_Desc.spring.spring * excess + m_Desc.spring.damper * speed);
        if (!own.isStaticOrKinematicObject())
        {
            // A sleeping body is not moved by forces, so it is woken first.
            own.activate(true);
            own.applyForce(force, ra);
        }
        if (!other.isStaticOrKinematicObject())
        {
            other.activate(true);
            // The opposite force at the other anchor keeps the pair's momentum unchanged.
            other.applyForce(-force, rb);
        }
    }

protected:
    const NxJointDesc& Desc() const override { return m_Desc; }
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                        const btTransform& frameB) override
    {
        auto* constraint = new DistanceConstraint(a, b, frameA.getOrigin(), frameB.getOrigin());
        const bool soft = (m_Desc.flags & NX_DJF_SPRING_ENABLED) != 0;
        constraint->minDistance = m_Desc.minDistance;
        constraint->maxDistance = m_Desc.maxDistance;
        // With the spring on, both hard limits are off and PreStep does the work; otherwise the
        // two would act at once. The constraint is still made, since PreStep needs one to exist
        // and its entry in the world decides whether the bodies collide.
        constraint->minEnabled = !soft && (m_Desc.flags & NX_DJF_MIN_DISTANCE_ENABLED) != 0;
        constraint->maxEnabled = !soft && (m_Desc.flags & NX_DJF_MAX_DISTANCE_ENABLED) != 0;
        return constraint;
    }
};
}

// ---- Joint ----

void Joint::MarkDirty()
{
    // Marks the joint itself and tells the scene. Rebuild clears the first mark, so changes made
    // before it share one new constraint.
    m_Dirty = true;
    m_Scene.NoteDirty();
}

Joint::Joint(Scene& scene, const NxJointDesc& desc, NxJoint& self)
    : m_Scene(scene)
    , m_Self(self)
{
    m_Scene.NoteDirty();
    TakeCommon(desc);
    for (int side = 0; side < 2; ++side)
    {
        m_Actors[side] = ActorOf(desc.actor[side]);
        // Lets the actor find its joints. A null side stands for the world, which keeps no such
        // list.
        if (m_Actors[side] != nullptr)
            m_Actors[side]->joints.insert(this);
    }
}

Joint::~Joint()
{
    // The world must let go of the constraint before its memory goes. Actors already dropped by
    // ForgetActor are null here and are not touched.
    RemoveConstraint();
    for (Actor* actor : m_Actors)
        if (actor != nullptr)
            actor->joints.erase(this);
}

void Joint::TakeCommon(const NxJointDesc& desc) { m_Self.userData = desc.userData; }

void Joint::SetBreakable(float maxForce, float maxTorque)
{
    // The descriptor lives in the derived joint and is not const there, which makes the cast
    // lawful. No MarkDirty is needed, because CheckBreak reads the limits afresh.
    NxJointDesc& desc = const_cast<NxJointDesc&>(Desc());
    // Zero, negative and non-number limits are refused, and one bad value leaves both limits
    // unchanged.
    if (std::isnan(maxForce) || std::isnan(maxTorque) || maxForce <= 0.0f || maxTorque <= 0.0f)
        return;
    // Infinity becomes NX_MAX_REAL, the value CheckBreak takes as unbreakable.
    desc.maxForce = std::min(maxForce, NX_MAX_REAL);
    desc.maxTorque = std::min(maxTorque, NX_MAX_REAL);
}

void Joint::GetBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = Desc().maxForce;
    maxTorque = Desc().maxTorque;
}

btTransform Joint::LocalFrame(int side) const
{
    const NxJointDesc& desc = Desc();
    const btVector3 axis = ToBt(desc.localAxis[side]);
    const btVector3 normal = ToBt(desc.localNormal[side]);
    const btVector3 third = axis.cross(normal);
    // The constructor takes rows, so the three axes are laid out as columns: x is the joint's
    // axis, y the normal, z their cross product. Axis (0, 0, 1) and normal (1, 0, 0) give (0, 1,
    // 0). Both must be unit vectors at right angles, or this is no rotation.
    btMatrix3x3 basis(axis.x(), normal.x(), third.x(), axis.y(), normal.y(), third.y(), axis.z(), normal.z(), third.z());
    return btTransform(basis, ToBt(desc.localAnchor[side]));
}

btRigidBody& Joint::BodyOf(int side) const
{
    return m_Actors[side] != nullptr ? m_Actors[side]->GetBody() : m_Scene.GetWorldBody();
}

btTransform Joint::BodyFrame(int side) const
{
    if (m_Actors[side] == nullptr)
        return LocalFrame(side);
    // The descriptor speaks in the actor's frame, Bullet in that of the body. With the body frame
    // moved by (0, 1, 0), an anchor at (0, 3, 0) becomes (0, 2, 0). The world side needs no such
    // step.
    return ToBt(m_Actors[side]->GetBodyFrame()).inverse() * LocalFrame(side);
}

void Joint::RemoveConstraint()
{
    if (m_Constraint != nullptr)
    {
        // The world keeps a plain pointer, so it has to forget the constraint before reset
        // destroys it.
        m_Scene.GetWorld().removeConstraint(m_Constraint.get());
        m_Constraint.reset();
    }
}

void Joint::Rebuild()
{
    m_Dirty = false;
    RemoveConstraint();
    // A broken joint stays broken: changing or loading its descriptor marks it dirty, but no
    // constraint comes back.
    if (m_State == NX_JS_BROKEN)
        return;
    // One missing actor ties the other to the world body; with both gone there is nothing left to
    // hold.
    if (m_Actors[0] == nullptr && m_Actors[1] == nullptr)
    {
        m_State = NX_JS_UNBOUND;
        return;
    }
    m_State = NX_JS_SIMULATING;
    // Side 1 goes first, as Bullet's body A. CheckBreak and the angles depend on this order.
    m_Constraint.reset(CreateConstraint(BodyOf(1), BodyOf(0), BodyFrame(1), BodyFrame(0)));
    // Cleared so that CheckBreak does not judge the new constraint by forces of the old one.
    // Bullet writes into this member through the pointer set next, so the joint must not change
    // its address.
    m_Feedback = btJointFeedback();
    m_Constraint->setJointFeedback(&m_Feedback);
    m_Constraint->enableFeedback(true);
    const bool collide = (Desc().jointFlags & NX_JF_COLLISION_ENABLED) != 0;
    // The second argument switches collisions between the two bodies off, hence the negation.
    m_Scene.GetWorld().addConstraint(m_Constraint.get(), !collide);
    // Sleeping bodies would not react to the new constraint until something else woke them.
    for (Actor* actor : m_Actors)
        if (actor != nullptr && actor->IsSimulated())
            actor->GetBody().activate(true);
}

bool Joint::CheckBreak(float& force)
{
    if (m_Constraint == nullptr)
        return false;
    const NxJointDesc& desc = Desc();
    // Spares unbreakable joints the sums below; force is then left as the caller set it.
    if (desc.maxForce >= NX_MAX_REAL && desc.maxTorque >= NX_MAX_REAL)
        return false;
    // Bullet's body B is actor 0 unless that side is the world.
    const bool useB = m_Actors[0] != nullptr && m_Actors[0]->IsSimulated();
    const btRigidBody& body = useB ? m_Constraint->getRigidBodyB() : m_Constraint->getRigidBodyA();
    const btVector3& linear = useB ? m_Feedback.m_appliedForceBodyB : m_Feedback.m_appliedForceBodyA;
    const btVector3& angular = useB ? m_Feedback.m_appliedTorqueBodyB : m_Feedback.m_appliedTorqueBodyA;
    // The torque about the anchor, not about the centre of mass.
    const btVector3 anchor = body.getCenterOfMassTransform() * BodyFrame(useB ? 0 : 1).getOrigin();
    // Moves the torque from the centre of mass to the anchor by taking away r x F. With the anchor
    // at (0, 2, 0) and a force of (5, 0, 0), r x F is (0, 0, -10); a torque of just that size
    // comes from the pull alone and leaves 0.
    const btVector3 torque = angular - (anchor - body.getCenterOfMassPosition()).cross(linear);
    force = linear.length();
    // Either limit is enough to break the joint, and a load exactly at the limit still holds.
    return force > desc.maxForce || torque.length() > desc.maxTorque;
}

void Joint::Break()
{
    // The joint object stays alive and registered with its scene and actors until it is released.
    RemoveConstraint();
    m_State = NX_JS_BROKEN;
}

void Joint::ForgetActor(Actor* actor)
{
    // The loop variable refers to the stored pointers, so they are cleared in place, both of them
    // if the same actor is on either side.
    for (Actor*& side : m_Actors)
        if (side == actor)
            side = nullptr;
    // Changes the actor's own list, so a caller must not be iterating over it while calling this.
    actor->joints.erase(this);
    MarkDirty();
}

Joint* JointOf(NxJoint* joint)
{
    // NxJoint and Joint are separate bases of the concrete joints, at different addresses, so the
    // way from one to the other leads through the concrete class. The pointer must not be null.
    switch (joint->getType())
    {
    case NX_JOINT_REVOLUTE:
        return static_cast<RevoluteJoint*>(joint->isRevoluteJoint());
    case NX_JOINT_D6:
        return static_cast<D6Joint*>(joint->isD6Joint());
    case NX_JOINT_DISTANCE:
        return static_cast<DistanceJoint*>(joint->isDistanceJoint());
    default:
        return nullptr;
    }
}

// ---- Scene side ----

NxJoint* Scene::createJoint(const NxJointDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxScene::createJoint: joint descriptor invalid");
        return nullptr;
    }
    for (const NxActor* actor : desc.actor)
    {
        // A null actor means the world and belongs to every scene.
        if (actor != nullptr && &actor->getScene() != this)
        {
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxScene::createJoint: an actor belongs to another scene");
            return nullptr;
        }
    }
    // Both pointers name one object: this one owns it, while result keeps the interface, which
    // cannot be reached from a Joint pointer without JointOf.
    std::unique_ptr<Joint> joint;
    NxJoint* result = nullptr;
    switch (desc.getType())
    {
    case NX_JOINT_REVOLUTE:
    {
        // The cast trusts getType() to name the descriptor's real class.
        auto* revolute = new RevoluteJoint(*this, static_cast<const NxRevoluteJointDesc&>(desc));
        joint.reset(revolute);
        result = revolute;
        break;
    }
    case NX_JOINT_D6:
    {
        auto* d6 = new D6Joint(*this, static_cast<const NxD6JointDesc&>(desc));
        joint.reset(d6);
        result = d6;
        break;
    }
    case NX_JOINT_DISTANCE:
    {
        auto* distance = new DistanceJoint(*this, static_cast<const NxDistanceJointDesc&>(desc));
        joint.reset(distance);
        result = distance;
        break;
    }
    default:
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxScene::createJoint: joint type not supported");
        return nullptr;
    }
    m_Joints.push_back(std::move(joint));
    return result;
}

void Scene::releaseJoint(NxJoint& nxJoint)
{
    Joint* joint = JointOf(&nxJoint);
    auto it = std::find_if(m_Joints.begin(), m_Joints.end(), [&](const std::unique_ptr<Joint>& j) { return j.get() == joint; });
    // A joint this scene does not hold is ignored, so nothing is destroyed on its behalf.
    if (it == m_Joints.end())
        return;
    // Has to come before the erase, which destroys the joint and leaves the pointer dangling.
    ForgetJoint(joint);
    m_Joints.erase(it);
}
}
