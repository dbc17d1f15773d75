// Scenes of the physics kit: a world of actors and joints stepped as a whole,
// with its materials, its collision filtering (32 shape groups, ignored shape
// pairs, actor-group contact reports), its report callbacks and its queries.
// A step is simulate(dt), flushStream(), fetchResults(...): every result is in
// place when fetchResults returns, and the reports have been called.
#pragma once

#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/NxActor.h"
#include "Platform/PhysicsKit/NxCloth.h"
#include "Platform/PhysicsKit/NxJoint.h"

class NxPhysicsSDK;

enum NxTimeStepMethod
{
    NX_TIMESTEP_FIXED = 0,
    NX_TIMESTEP_VARIABLE = 1, // one sub-step per call unless dt exceeds the maximum
};

enum NxSimulationStatus : uint32_t
{
    NX_RIGID_BODY_FINISHED = 1 << 0,
    NX_ALL_FINISHED = 0xFFFFFFFF,
};

enum NxSceneFlags : uint32_t
{
    NX_SF_DISABLE_SCENE_MUTEX = 1 << 6,
};

class NxSceneDesc
{
public:
    Vector3f gravity = Vector3f(0.0f, 0.0f, 0.0f);
    float maxTimestep = 1.0f / 60.0f;
    uint32_t maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
    uint32_t flags = 0;
    uint32_t subdivisionLevel = 5;
    uint32_t staticStructure = 0;
    uint32_t dynamicTreeRebuildRateHint = 100;
    void* userData = nullptr;

    bool isValid() const;
};

class NxMaterialDesc
{
public:
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vector3f dirOfAnisotropy = Vector3f(1.0f, 0.0f, 0.0f);
    uint32_t flags = 0; // NxMaterialFlag
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;

    // Frictions >= 0, restitution in 0..1, combine modes known, all finite.
    bool isValid() const;
};

// A surface material; index 0 is the scene's default and cannot be released.
class NxMaterial
{
public:
    virtual ~NxMaterial() {}
    virtual NxMaterialIndex getMaterialIndex() const = 0;
    virtual void loadFromDesc(const NxMaterialDesc& desc) = 0;
    virtual void saveToDesc(NxMaterialDesc& desc) const = 0;

    void* userData = nullptr;
};

struct NxSphere
{
    Vector3f center;
    float radius = 0.0f;
};

// A capsule as its core segment p0..p1 and a radius.
struct NxCapsule
{
    Vector3f p0;
    Vector3f p1;
    float radius = 0.0f;
};

class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() {}
    // Answer false to stop the cast.
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

// ---- Reports ----

class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() {}
    // status: NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_LEAVE or NX_TRIGGER_ON_STAY, as the trigger asked.
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status) = 0;
};

// One contact point of a pair; a shape released during the step reads null.
struct NxContactPoint
{
    NxShape* shapes[2] = {nullptr, nullptr};
    Vector3f point;
    Vector3f normal; // from shape 1 towards shape 0
    float separation = 0.0f;
};

struct NxContactPair
{
    NxActor* actors[2] = {nullptr, nullptr};
    bool isDeletedActor[2] = {false, false};
    Vector3f sumNormalForce;
    Vector3f sumFrictionForce;
    const NxContactPoint* points = nullptr;
    uint32_t pointCount = 0;
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() {}
    // events: NX_NOTIFY_ON_START_TOUCH, NX_NOTIFY_ON_END_TOUCH and NX_NOTIFY_ON_TOUCH bits.
    virtual void onContactNotify(NxContactPair& pair, uint32_t events) = 0;
};

class NxUserNotify
{
public:
    virtual ~NxUserNotify() {}
    // A joint broke with this force; answer true to have the scene release it
    // (it is then gone when the call returns), false to keep it broken.
    virtual bool onJointBreak(float breakingForce, NxJoint& brokenJoint) = 0;
    virtual void onWake(NxActor** actors, uint32_t count)
    {
        (void)actors;
        (void)count;
    }
    virtual void onSleep(NxActor** actors, uint32_t count)
    {
        (void)actors;
        (void)count;
    }
};

class NxScene
{
public:
    virtual ~NxScene() {}

    virtual NxPhysicsSDK& getPhysicsSDK() const = 0;
    // Does not wake sleeping bodies.
    virtual void setGravity(const Vector3f& gravity) = 0;
    virtual Vector3f getGravity() const = 0;
    virtual void setTiming(float maxTimestep, uint32_t maxIter, NxTimeStepMethod method) = 0;

    // ---- Stepping ----
    virtual void simulate(float elapsedTime) = 0;
    virtual bool flushStream() = 0;
    // Runs the pending step; reports are called before it returns.
    virtual bool fetchResults(NxSimulationStatus status, bool block) = 0;
    virtual void flushCaches() = 0;

    // ---- Objects ----
    // Null when the descriptor is not valid.
    virtual NxActor* createActor(const NxActorDesc& desc) = 0;
    virtual void releaseActor(NxActor& actor) = 0;
    virtual uint32_t getNbActors() const = 0;
    virtual NxActor** getActors() = 0;
    virtual uint32_t getNbStaticShapes() const = 0;
    virtual uint32_t getNbDynamicShapes() const = 0;
    virtual NxJoint* createJoint(const NxJointDesc& desc) = 0;
    virtual void releaseJoint(NxJoint& joint) = 0;
    virtual uint32_t getNbJoints() const = 0;
    virtual NxMaterial* createMaterial(const NxMaterialDesc& desc) = 0;
    virtual void releaseMaterial(NxMaterial& material) = 0;
    // The material at the index, else the default (index 0).
    virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;
    virtual uint32_t getNbMaterials() const = 0;
    // Null when the descriptor is not valid. Cloths collide with the scene's
    // shapes whose groups collide with theirs.
    virtual NxCloth* createCloth(const NxClothDesc& desc) = 0;
    virtual void releaseCloth(NxCloth& cloth) = 0;
    virtual uint32_t getNbCloths() const = 0;
    virtual NxCloth** getCloths() = 0;

    // ---- Filtering ----
    virtual void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) = 0;
    virtual bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const = 0;
    // NX_IGNORE_PAIR or 0; lasts as long as both shapes.
    virtual void setShapePairFlags(NxShape& shapeA, NxShape& shapeB, uint32_t flags) = 0;
    virtual uint32_t getShapePairFlags(NxShape& shapeA, NxShape& shapeB) const = 0;
    // Contact report events for actors of the two groups (NxContactPairFlag bits).
    virtual void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) = 0;
    virtual uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const = 0;

    // ---- Reports ----
    virtual void setUserTriggerReport(NxUserTriggerReport* report) = 0;
    virtual NxUserTriggerReport* getUserTriggerReport() const = 0;
    virtual void setUserContactReport(NxUserContactReport* report) = 0;
    virtual NxUserContactReport* getUserContactReport() const = 0;
    virtual void setUserNotify(NxUserNotify* notify) = 0;
    virtual NxUserNotify* getUserNotify() const = 0;

    // ---- Queries ----
    // Shapes whose group bit is set in groups; shapes with ray casting disabled are skipped.
    virtual bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, uint32_t groups = 0xFFFFFFFF,
                                 float maxDist = NX_MAX_REAL) const = 0;
    virtual NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit,
                                         uint32_t groups = 0xFFFFFFFF, float maxDist = NX_MAX_REAL,
                                         uint32_t hintFlags = 0xFFFFFFFF) const = 0;
    // Every hit, in no particular order; answers their number.
    virtual uint32_t raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType,
                                      uint32_t groups = 0xFFFFFFFF, float maxDist = NX_MAX_REAL,
                                      uint32_t hintFlags = 0xFFFFFFFF) const = 0;
    // Shapes overlapping the volume: into the array (at most maxShapes) or, with
    // a callback, all of them; answers their number.
    virtual uint32_t overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, uint32_t maxShapes,
                                         NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
                                         uint32_t activeGroups = 0xFFFFFFFF) const = 0;
    virtual uint32_t overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapesType, uint32_t maxShapes,
                                       NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
                                       uint32_t activeGroups = 0xFFFFFFFF) const = 0;
    virtual bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType = NX_ALL_SHAPES,
                                    uint32_t activeGroups = 0xFFFFFFFF) const = 0;
    virtual bool checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType = NX_ALL_SHAPES,
                                     uint32_t activeGroups = 0xFFFFFFFF) const = 0;
    // Hits of a capsule moved along the motion (flags: NX_SF_STATICS, NX_SF_DYNAMICS, NX_SF_ALL_HITS).
    virtual uint32_t linearCapsuleSweep(const NxCapsule& worldCapsule, const Vector3f& motion, uint32_t flags, void* userData,
                                        uint32_t maxHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback,
                                        uint32_t activeGroups = 0xFFFFFFFF) = 0;

    void* userData = nullptr;
};
