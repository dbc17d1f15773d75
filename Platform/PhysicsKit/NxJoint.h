// Joints of the physics kit: revolute (hinge), six-degree-of-freedom and
// distance joints. Each keeps the descriptor it was loaded from; a live joint
// is changed by saving its descriptor, changing fields and loading it again.
#pragma once

#include <cstdint>
#include "Platform/PhysicsKit/NxShape.h"

class NxActor;
class NxD6Joint;
class NxDistanceJoint;
class NxRevoluteJoint;
class NxScene;

enum NxJointType
{
    NX_JOINT_PRISMATIC = 0,
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_CYLINDRICAL = 2,
    NX_JOINT_SPHERICAL = 3,
    NX_JOINT_POINT_ON_LINE = 4,
    NX_JOINT_POINT_IN_PLANE = 5,
    NX_JOINT_DISTANCE = 6,
    NX_JOINT_PULLEY = 7,
    NX_JOINT_FIXED = 8,
    NX_JOINT_D6 = 9,
};

enum NxJointState
{
    NX_JS_UNBOUND = 0, // no actor to act on
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2, // broken and kept (the break notification answered false)
};

enum NxJointFlag : uint32_t
{
    NX_JF_COLLISION_ENABLED = 1 << 0, // the jointed actors collide with each other
    NX_JF_VISUALIZATION = 1 << 1,
};

enum NxJointProjectionMode
{
    NX_JPM_NONE = 0,
    NX_JPM_POINT_MINDIST = 1,
    NX_JPM_LINEAR_MINDIST = 2,
};

// Side 0 is actor[0]; a null actor is the world. Local frames are relative to
// each actor's own frame (the world for a null actor).
class NxJointDesc
{
public:
    virtual ~NxJointDesc() {}
    NxJointType getType() const { return m_Type; }
    // Finite frames with unit axes and normals, not both actors null, the two
    // actors different, break limits > 0.
    virtual bool isValid() const;

    NxActor* actor[2] = {nullptr, nullptr};
    Vector3f localNormal[2] = {Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)};
    Vector3f localAxis[2] = {Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f)};
    Vector3f localAnchor[2] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    float maxForce = NX_MAX_REAL;
    float maxTorque = NX_MAX_REAL;
    uint32_t jointFlags = NX_JF_VISUALIZATION;
    void* userData = nullptr;

protected:
    explicit NxJointDesc(NxJointType type)
        : m_Type(type)
    {
    }

private:
    NxJointType m_Type;
};

// An angle or distance limit with restitution and hardness.
struct NxJointLimitDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct NxJointLimitPairDesc
{
    NxJointLimitDesc low;
    NxJointLimitDesc high;
};

// Drives towards a velocity with at most maxForce (freeSpin: no braking).
struct NxMotorDesc
{
    float velTarget = NX_MAX_REAL;
    float maxForce = 0.0f;
    bool freeSpin = false;
};

enum NxRevoluteJointFlag : uint32_t
{
    NX_RJF_LIMIT_ENABLED = 1 << 0,
    NX_RJF_MOTOR_ENABLED = 1 << 1,
    NX_RJF_SPRING_ENABLED = 1 << 2,
};

// Turns about localAxis; the angle is measured from localNormal.
class NxRevoluteJointDesc : public NxJointDesc
{
public:
    NxRevoluteJointDesc()
        : NxJointDesc(NX_JOINT_REVOLUTE)
    {
    }
    bool isValid() const override;

    NxJointLimitPairDesc limit; // radians, low <= high
    NxMotorDesc motor;
    NxSpringDesc spring; // target in radians
    float projectionDistance = 1.0f;
    float projectionAngle = 0.0872665f;
    NxJointProjectionMode projectionMode = NX_JPM_NONE;
    uint32_t flags = 0;
};

enum NxD6JointMotion
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2,
};

enum NxD6JointDriveType : uint32_t
{
    NX_D6JOINT_DRIVE_POSITION = 1 << 0,
    NX_D6JOINT_DRIVE_VELOCITY = 1 << 1,
};

enum NxD6JointFlag : uint32_t
{
    NX_D6JOINT_SLERP_DRIVE = 1 << 0, // rotations driven together, not twist and swing apart
    NX_D6JOINT_GEAR_ENABLED = 1 << 1,
};

// A soft limit: a spring beyond the value when spring > 0, else a hard stop.
struct NxJointLimitSoftDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low;
    NxJointLimitSoftDesc high;
};

struct NxJointDriveDesc
{
    uint32_t driveType = 0; // NxD6JointDriveType bits
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = NX_MAX_REAL;
};

// The joint frame: x = localAxis (twist), y = localNormal (swing 1), z = their
// cross product (swing 2), at localAnchor.
class NxD6JointDesc : public NxJointDesc
{
public:
    NxD6JointDesc()
        : NxJointDesc(NX_JOINT_D6)
    {
    }
    bool isValid() const override;

    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion yMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing2Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion twistMotion = NX_D6JOINT_MOTION_FREE;
    NxJointLimitSoftDesc linearLimit;    // a distance from the anchor
    NxJointLimitSoftDesc swing1Limit;    // radians, symmetric
    NxJointLimitSoftDesc swing2Limit;    // radians, symmetric
    NxJointLimitSoftPairDesc twistLimit; // radians
    NxJointDriveDesc xDrive, yDrive, zDrive;
    NxJointDriveDesc swingDrive, twistDrive, slerpDrive;
    Vector3f drivePosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf driveOrientation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f driveLinearVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f driveAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    NxJointProjectionMode projectionMode = NX_JPM_NONE;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872665f;
    float gearRatio = 1.0f;
    uint32_t flags = 0;
};

enum NxDistanceJointFlag : uint32_t
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1 << 0,
    NX_DJF_MIN_DISTANCE_ENABLED = 1 << 1,
    NX_DJF_SPRING_ENABLED = 1 << 2, // limits are soft, with this spring
};

// Keeps the distance of the two anchors within [minDistance, maxDistance].
class NxDistanceJointDesc : public NxJointDesc
{
public:
    NxDistanceJointDesc()
        : NxJointDesc(NX_JOINT_DISTANCE)
    {
    }
    bool isValid() const override;

    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    NxSpringDesc spring;
    uint32_t flags = 0;
};

class NxJoint
{
public:
    virtual ~NxJoint() {}

    NxJointType getType() const { return m_Type; }
    NxRevoluteJoint* isRevoluteJoint();
    NxD6Joint* isD6Joint();
    NxDistanceJoint* isDistanceJoint();

    virtual NxScene& getScene() const = 0;
    virtual NxJointState getState() const = 0;
    virtual void getActors(NxActor** actor0, NxActor** actor1) const = 0;
    // Force and torque above which the joint breaks (largest float: never).
    virtual void setBreakable(float maxForce, float maxTorque) = 0;
    virtual void getBreakable(float& maxForce, float& maxTorque) const = 0;

    void* userData = nullptr;

protected:
    explicit NxJoint(NxJointType type)
        : m_Type(type)
    {
    }

private:
    NxJointType m_Type;
};

class NxRevoluteJoint : public NxJoint
{
public:
    // Keeps the actors; false (nothing changed) for an invalid descriptor.
    virtual bool loadFromDesc(const NxRevoluteJointDesc& desc) = 0;
    virtual void saveToDesc(NxRevoluteJointDesc& desc) const = 0;
    virtual void setLimits(const NxJointLimitPairDesc& pair) = 0;
    virtual bool getLimits(NxJointLimitPairDesc& pair) const = 0;
    virtual void setMotor(const NxMotorDesc& motor) = 0;
    virtual bool getMotor(NxMotorDesc& motor) const = 0;
    virtual void setSpring(const NxSpringDesc& spring) = 0;
    virtual bool getSpring(NxSpringDesc& spring) const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    virtual uint32_t getFlags() const = 0;
    // Radians from the normal, and radians per second, about the axis.
    virtual float getAngle() const = 0;
    virtual float getVelocity() const = 0;

protected:
    NxRevoluteJoint()
        : NxJoint(NX_JOINT_REVOLUTE)
    {
    }
};

class NxD6Joint : public NxJoint
{
public:
    virtual bool loadFromDesc(const NxD6JointDesc& desc) = 0;
    virtual void saveToDesc(NxD6JointDesc& desc) const = 0;
    virtual void setDrivePosition(const Vector3f& position) = 0;
    virtual void setDriveOrientation(const Quaternionf& orientation) = 0;
    virtual void setDriveLinearVelocity(const Vector3f& velocity) = 0;
    virtual void setDriveAngularVelocity(const Vector3f& velocity) = 0;

protected:
    NxD6Joint()
        : NxJoint(NX_JOINT_D6)
    {
    }
};

class NxDistanceJoint : public NxJoint
{
public:
    virtual bool loadFromDesc(const NxDistanceJointDesc& desc) = 0;
    virtual void saveToDesc(NxDistanceJointDesc& desc) const = 0;

protected:
    NxDistanceJoint()
        : NxJoint(NX_JOINT_DISTANCE)
    {
    }
};
