// Actors of the physics kit: static actors (no body) and bodies, dynamic or
// kinematic, each holding a list of shapes. An actor's pose is its own frame;
// its centre of mass is a separate local pose (mass frame) with a diagonal
// inertia in it.
#pragma once

#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/NxShape.h"

class NxScene;

// The body part of an actor descriptor. Values below 0 for the damping-like
// tuning values mean "the SDK's default".
class NxBodyDesc
{
public:
    // Finite values, mass and inertia >= 0, the mass frame a rotation.
    bool isValid() const;

    NxMat34 massLocalPose;
    Vector3f massSpaceInertia = Vector3f(0.0f, 0.0f, 0.0f);
    float mass = 0.0f;
    Vector3f linearVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float wakeUpCounter = 0.4f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1.0f;
    float CCDMotionThreshold = 0.0f;
    uint32_t flags = NX_BF_VISUALIZATION;
    float sleepLinearVelocity = -1.0f;
    float sleepAngularVelocity = -1.0f;
    uint32_t solverIterationCount = 4;
    float sleepEnergyThreshold = -1.0f;
    float sleepDamping = 0.0f;
    float contactReportThreshold = NX_MAX_REAL;
};

class NxActorDesc
{
public:
    // A static actor needs at least one shape; every shape descriptor valid.
    bool isValid() const;

    NxMat34 globalPose;
    const NxBodyDesc* body = nullptr; // null: a static actor
    std::vector<const NxShapeDesc*> shapes;
    float density = 0.0f;
    uint32_t flags = 0;
    uint16_t group = 0; // actor group for contact reports
    void* userData = nullptr;
};

// One hit of a sweep.
struct NxSweepQueryHit
{
    float t = 0.0f; // fraction of the motion
    NxShape* hitShape = nullptr;
    NxShape* sweepShape = nullptr;
    void* userData = nullptr;
    uint32_t internalFaceID = 0;
    uint32_t faceID = 0;
    Vector3f point;
    Vector3f normal;
};

// Receives query results in batches; answer false to stop.
template<class T>
class NxUserEntityReport
{
public:
    virtual ~NxUserEntityReport() {}
    virtual bool onEvent(uint32_t count, T* entities) = 0;
};

class NxActor
{
public:
    virtual ~NxActor() {}

    virtual NxScene& getScene() const = 0;
    // True for bodies (dynamic or kinematic).
    virtual bool isDynamic() const = 0;

    // ---- Shapes ----
    // A new shape from the descriptor; null when the descriptor is not valid.
    virtual NxShape* createShape(const NxShapeDesc& desc) = 0;
    // Does not recompute the mass properties.
    virtual void releaseShape(NxShape& shape) = 0;
    virtual uint32_t getNbShapes() const = 0;
    virtual NxShape* const* getShapes() const = 0;

    virtual void setGroup(uint16_t group) = 0;
    virtual uint16_t getGroup() const = 0;
    virtual void raiseActorFlag(NxActorFlag flag) = 0;
    virtual void clearActorFlag(NxActorFlag flag) = 0;
    virtual bool readActorFlag(NxActorFlag flag) const = 0;
    virtual void raiseBodyFlag(NxBodyFlag flag) = 0;
    virtual void clearBodyFlag(NxBodyFlag flag) = 0;
    virtual bool readBodyFlag(NxBodyFlag flag) const = 0;

    // ---- Pose ----
    // Teleports (velocities kept; a kinematic body's move target is dropped).
    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual void setGlobalPosition(const Vector3f& position) = 0;
    virtual void setGlobalOrientation(const Matrix3x3f& rotation) = 0;
    virtual void setGlobalOrientationQuat(const Quaternionf& rotation) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual Vector3f getGlobalPosition() const = 0;
    virtual Matrix3x3f getGlobalOrientation() const = 0;
    virtual Quaternionf getGlobalOrientationQuat() const = 0;
    // Kinematic bodies only: the pose reached during the next step.
    virtual void moveGlobalPose(const NxMat34& pose) = 0;
    virtual void moveGlobalPosition(const Vector3f& position) = 0;
    virtual void moveGlobalOrientation(const Matrix3x3f& rotation) = 0;
    virtual void moveGlobalOrientationQuat(const Quaternionf& rotation) = 0;

    // ---- Mass ----
    virtual void setMass(float mass) = 0;
    virtual float getMass() const = 0;
    // Mass frame and inertia from the solid shapes (triggers and swept shapes
    // excluded): with a density, the mass follows the volumes; else the total
    // mass is spread by volume. Without such shapes nothing changes.
    virtual bool updateMassFromShapes(float density, float totalMass) = 0;
    virtual void setCMassOffsetLocalPosition(const Vector3f& position) = 0;
    virtual void setCMassOffsetLocalOrientation(const Matrix3x3f& rotation) = 0;
    virtual void setCMassOffsetLocalPose(const NxMat34& pose) = 0;
    virtual Vector3f getCMassLocalPosition() const = 0;
    virtual Matrix3x3f getCMassLocalOrientation() const = 0;
    virtual Vector3f getCMassGlobalPosition() const = 0;
    virtual void setMassSpaceInertiaTensor(const Vector3f& inertia) = 0;
    virtual Vector3f getMassSpaceInertiaTensor() const = 0;

    // ---- Motion ----
    virtual void setLinearDamping(float damping) = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    virtual void setLinearVelocity(const Vector3f& velocity) = 0;
    virtual Vector3f getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const Vector3f& velocity) = 0;
    virtual Vector3f getAngularVelocity() const = 0;
    virtual void setMaxAngularVelocity(float speed) = 0;
    virtual float getMaxAngularVelocity() const = 0;
    virtual Vector3f getPointVelocity(const Vector3f& worldPoint) const = 0;
    virtual Vector3f getLocalPointVelocity(const Vector3f& localPoint) const = 0;

    // Forces: ignored by static and kinematic actors.
    virtual void addForce(const Vector3f& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addLocalForce(const Vector3f& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addTorque(const Vector3f& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addLocalTorque(const Vector3f& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addForceAtPos(const Vector3f& force, const Vector3f& worldPosition, NxForceMode mode = NX_FORCE,
                               bool wakeup = true) = 0;

    // ---- Sleeping and tuning ----
    virtual void wakeUp(float wakeCounter = 0.4f) = 0;
    virtual void putToSleep() = 0;
    virtual bool isSleeping() const = 0;
    virtual void setSolverIterationCount(uint32_t count) = 0;
    virtual uint32_t getSolverIterationCount() const = 0;
    virtual void setSleepLinearVelocity(float threshold) = 0;
    virtual float getSleepLinearVelocity() const = 0;
    virtual void setSleepAngularVelocity(float threshold) = 0;
    virtual float getSleepAngularVelocity() const = 0;
    // The body state (mass frame, inertia, velocities, tuning, flags, sleep) for a re-creation.
    virtual bool saveBodyToDesc(NxBodyDesc& desc) const = 0;

    // Sweeps every solid shape of the actor along the motion. Hits go to the
    // callback when there is one (all of them), else into the array (at most
    // maxHits, nearest first). Answers the number of hits found.
    virtual uint32_t linearSweep(const Vector3f& motion, uint32_t flags, void* userData, uint32_t maxHits, NxSweepQueryHit* hits,
                                 NxUserEntityReport<NxSweepQueryHit>* callback) = 0;

    void* userData = nullptr;
};
