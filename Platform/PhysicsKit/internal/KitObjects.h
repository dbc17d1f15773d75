// The kit's objects over Bullet, for the kit's .cpp files only (never included
// by a public header). Frames: an actor's pose A is its own frame; its Bullet
// body sits at A * F, where F is the mass frame for dynamic bodies, the single
// solid shape's local pose for static and kinematic actors with one shape, and
// the identity otherwise. Solid shapes hang off the body (directly when F is
// their own pose, else in a compound); trigger shapes are collision objects of
// their own without contact response, moved with their actor.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>
#include <btBulletDynamicsCommon.h>
#include "Platform/PhysicsKit/NxController.h"
#include "Platform/PhysicsKit/NxPhysicsSDK.h"

class btSoftRigidDynamicsWorld;
class btSoftBody;

namespace kit
{
class Actor;
class Cloth;
class ClothMesh;
struct ClothResponse;
class Joint;
class Scene;
class SDK;
struct ShapeState;

// ---- Conversions ----
inline btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3f FromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }
btMatrix3x3 ToBt(const Matrix3x3f& m);
Matrix3x3f FromBt(const btMatrix3x3& m);
inline btTransform ToBt(const NxMat34& p) { return btTransform(ToBt(p.M), ToBt(p.t)); }
inline NxMat34 FromBt(const btTransform& t) { return NxMat34(FromBt(t.getBasis()), FromBt(t.getOrigin())); }
inline btQuaternion ToBt(const Quaternionf& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }
bool IsFinite(float v);
bool IsFinite(const Vector3f& v);

// Reports through the SDK's output stream (when there is one).
void ReportError(NxErrorCode code, const char* message, const char* file, int line);
#define KIT_ERROR(code, message) ::kit::ReportError((code), (message), __FILE__, __LINE__)

// What a Bullet collision object stands for: an actor's body, or one trigger shape.
struct ObjectTag
{
    Actor* actor = nullptr;
    ShapeState* trigger = nullptr; // null for the actor's body
};

// Mass properties of one shape in its own frame: mass, centre, inertia about the centre.
struct ShapeMass
{
    float mass = 0.0f;
    btVector3 center = btVector3(0, 0, 0);
    btMatrix3x3 inertia = btMatrix3x3::getIdentity();
};

// Objects of one kind side by side in blocks (a scene's Bullet bodies, its
// actors): the passes over every one of them then run through memory in
// order rather than hopping between the components' other allocations.
class BlockPool
{
public:
    explicit BlockPool(size_t objectSize)
        : m_Slot((objectSize + 15) / 16 * 16)
    {
    }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();
    void* Take();
    void Give(void* slot) { m_Free.push_back(slot); }

private:
    static constexpr size_t kPerBlock = 256;
    size_t m_Slot;
    std::vector<void*> m_Blocks;
    std::vector<void*> m_Free;
    size_t m_NextInBlock = kPerBlock;
};

// Destroys a pooled object and gives its slot back.
template<class T>
struct PooledDelete
{
    BlockPool* pool = nullptr;
    void operator()(T* object) const
    {
        object->~T();
        pool->Give(object);
    }
};
using PooledBody = std::unique_ptr<btRigidBody, PooledDelete<btRigidBody>>;

// A shape's Bullet geometry: from its scene's pool (box shapes) or from the heap.
struct ShapeDelete
{
    BlockPool* pool = nullptr;
    ShapeDelete() = default;
    explicit ShapeDelete(BlockPool* from)
        : pool(from)
    {
    }
    template<class U>
    ShapeDelete(const std::default_delete<U>&)
    {
    }
    void operator()(btCollisionShape* shape) const
    {
        if (pool == nullptr)
        {
            delete shape;
            return;
        }
        shape->~btCollisionShape();
        pool->Give(shape);
    }
};
using ShapePtr = std::unique_ptr<btCollisionShape, ShapeDelete>;

// What every kind of shape keeps.
struct ShapeState
{
    virtual ~ShapeState();
    NxShape* self = nullptr;
    Actor* actor = nullptr;
    // Read by the filtering and the contact materials of every pair: ahead of the pose.
    uint32_t flags = 0;
    uint16_t group = 0;
    NxMaterialIndex material = 0;
    NxMat34 localPose;
    // Where the Bullet geometry sits in the shape's frame: at its origin, except
    // for kinds whose Bullet shape centres itself (height fields).
    Vector3f geometryOffset = Vector3f(0.0f, 0.0f, 0.0f);
    bool hasGeometryOffset = false;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    float density = 1.0f;
    // Bullet geometry (null for wheels); its user pointer is this state.
    ShapePtr btShape;
    // The trigger's own object while the shape is a trigger.
    std::unique_ptr<btCollisionObject> triggerObject;
    ObjectTag triggerTag;

    bool IsTrigger() const { return (flags & NX_TRIGGER_ENABLE) != 0; }
    // Takes part in contacts and mass: has geometry, is no trigger, not a swept ray.
    bool IsSolid() const;
    bool IsRaycastable() const { return btShape != nullptr && (flags & NX_SF_DISABLE_RAYCASTING) == 0; }
    NxMat34 GetGlobalPose() const;
    // The Bullet geometry's pose on the actor, and in the world.
    // The offset is a pure translation: multiplying by its identity basis would
    // only cost a matrix product per query.
    NxMat34 GeometryPose() const
    {
        return hasGeometryOffset ? NxMat34(localPose.M, localPose.M.MultiplyVector3(geometryOffset) + localPose.t) : localPose;
    }
    btTransform GetWorldTransform() const;

    // (Re)makes btShape from the kind's values.
    virtual void BuildGeometry() = 0;
    virtual bool ComputeMass(float density, ShapeMass& out) const;
    // Swept rays (ray colliders) do not count for mass.
    virtual bool IsSweptRay() const { return false; }
    // The world corners of a mesh triangle, in winding order; false for other kinds.
    virtual bool GetTriangle(int triangle, const btTransform& world, btVector3* corners) const;
    // Kinds that cast rays against themselves (height fields, whose holes and
    // triangle materials Bullet's ray test does not know): the closest hit of
    // the world segment, with every field of the hit but the shape filled.
    virtual bool CastsOwnRays() const { return false; }
    virtual bool CastOwnRay(const btVector3& from, const btVector3& to, NxRaycastHit& hit) const
    {
        (void)from;
        (void)to;
        (void)hit;
        return false;
    }
    // The material of a contact on this shape, from the identifiers Bullet
    // passes for the touched part (triangles of a height field have their own).
    virtual NxMaterialIndex ContactMaterial(const btCollisionObjectWrapper* wrapper, int partId, int index) const
    {
        (void)wrapper;
        (void)partId;
        (void)index;
        return material;
    }

    // Shape kind helpers, defined per kind.
    void ApplyCommon(const NxShapeDesc& desc);
    void SaveCommon(NxShapeDesc& desc) const;
    // The geometry changed: the actor rebuilds its body before it is used again.
    void GeometryChanged();
    // New Bullet geometry from the kind's values.
    void ReplaceGeometry();
};

ShapeState* StateOf(NxShape* shape);
inline const ShapeState* StateOf(const NxShape* shape) { return StateOf(const_cast<NxShape*>(shape)); }
// The shape a Bullet shape belongs to (walking up from triangles and compound children).
ShapeState* StateOfWrapper(const btCollisionObjectWrapper* wrapper);

// Creates the shape kind of the descriptor on the actor; null for an unknown kind.
ShapeState* CreateShapeState(const NxShapeDesc& desc, Actor& actor);

// Keeps a kinematic body's move target for Bullet to reach during a step.
class KinematicMotionState : public btMotionState
{
public:
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& worldTrans) const override { worldTrans = target; }
    void setWorldTransform(const btTransform&) override {}
};

// Per-wheel simulation state beside the shape's values.
struct WheelRuntime
{
    float axleSpeed = 0.0f;
    float previousCompression = 0.0f;
    bool hasContact = false;
    NxShape* contactShape = nullptr;
    NxWheelContactData contact;
};

class Actor : public NxActor
{
public:
    Actor(Scene& scene, const NxActorDesc& desc);
    ~Actor() override;

    // ---- NxActor ----
    NxScene& getScene() const override;
    bool isDynamic() const override { return m_IsBody; }
    NxShape* createShape(const NxShapeDesc& desc) override;
    void releaseShape(NxShape& shape) override;
    uint32_t getNbShapes() const override { return (uint32_t)m_ShapeList.size(); }
    NxShape* const* getShapes() const override { return m_ShapeList.empty() ? nullptr : m_ShapeList.data(); }
    void setGroup(uint16_t group) override { m_Group = group; }
    uint16_t getGroup() const override { return m_Group; }
    void raiseActorFlag(NxActorFlag flag) override;
    void clearActorFlag(NxActorFlag flag) override;
    bool readActorFlag(NxActorFlag flag) const override { return (m_ActorFlags & flag) != 0; }
    void raiseBodyFlag(NxBodyFlag flag) override;
    void clearBodyFlag(NxBodyFlag flag) override;
    bool readBodyFlag(NxBodyFlag flag) const override { return m_IsBody && (m_BodyFlags & flag) != 0; }
    void setGlobalPose(const NxMat34& pose) override;
    void setGlobalPosition(const Vector3f& position) override;
    void setGlobalOrientation(const Matrix3x3f& rotation) override;
    void setGlobalOrientationQuat(const Quaternionf& rotation) override;
    NxMat34 getGlobalPose() const override;
    Vector3f getGlobalPosition() const override;
    Matrix3x3f getGlobalOrientation() const override { return getGlobalPose().M; }
    Quaternionf getGlobalOrientationQuat() const override;
    void moveGlobalPose(const NxMat34& pose) override;
    void moveGlobalPosition(const Vector3f& position) override;
    void moveGlobalOrientation(const Matrix3x3f& rotation) override;
    void moveGlobalOrientationQuat(const Quaternionf& rotation) override;
    void setMass(float mass) override;
    float getMass() const override { return m_IsBody ? m_Mass : 0.0f; }
    bool updateMassFromShapes(float density, float totalMass) override;
    void setCMassOffsetLocalPosition(const Vector3f& position) override;
    void setCMassOffsetLocalOrientation(const Matrix3x3f& rotation) override;
    void setCMassOffsetLocalPose(const NxMat34& pose) override;
    Vector3f getCMassLocalPosition() const override { return m_MassFrame.t; }
    Matrix3x3f getCMassLocalOrientation() const override { return m_MassFrame.M; }
    Vector3f getCMassGlobalPosition() const override { return getGlobalPose().TransformPoint(m_MassFrame.t); }
    void setMassSpaceInertiaTensor(const Vector3f& inertia) override;
    Vector3f getMassSpaceInertiaTensor() const override { return m_Inertia; }
    void setLinearDamping(float damping) override { m_LinearDamping = damping; }
    float getLinearDamping() const override { return m_LinearDamping; }
    void setAngularDamping(float damping) override { m_AngularDamping = damping; }
    float getAngularDamping() const override { return m_AngularDamping; }
    void setLinearVelocity(const Vector3f& velocity) override;
    Vector3f getLinearVelocity() const override;
    void setAngularVelocity(const Vector3f& velocity) override;
    Vector3f getAngularVelocity() const override;
    void setMaxAngularVelocity(float speed) override { m_MaxAngularVelocity = speed; }
    float getMaxAngularVelocity() const override;
    Vector3f getPointVelocity(const Vector3f& worldPoint) const override;
    Vector3f getLocalPointVelocity(const Vector3f& localPoint) const override;
    void addForce(const Vector3f& force, NxForceMode mode, bool wakeup) override;
    void addLocalForce(const Vector3f& force, NxForceMode mode, bool wakeup) override;
    void addTorque(const Vector3f& torque, NxForceMode mode, bool wakeup) override;
    void addLocalTorque(const Vector3f& torque, NxForceMode mode, bool wakeup) override;
    void addForceAtPos(const Vector3f& force, const Vector3f& worldPosition, NxForceMode mode, bool wakeup) override;
    void wakeUp(float wakeCounter) override;
    void putToSleep() override;
    bool isSleeping() const override;
    void setSolverIterationCount(uint32_t count) override;
    uint32_t getSolverIterationCount() const override { return m_SolverIterations; }
    void setSleepLinearVelocity(float threshold) override;
    float getSleepLinearVelocity() const override;
    void setSleepAngularVelocity(float threshold) override;
    float getSleepAngularVelocity() const override;
    bool saveBodyToDesc(NxBodyDesc& desc) const override;
    uint32_t linearSweep(const Vector3f& motion, uint32_t flags, void* userData, uint32_t maxHits, NxSweepQueryHit* hits,
                         NxUserEntityReport<NxSweepQueryHit>* callback) override;

    // ---- Kit side ----
    Scene& GetScene() const { return m_Scene; }
    btRigidBody& GetBody() const { return *m_Body; }
    bool IsStatic() const { return !m_IsBody; }
    bool IsKinematic() const { return m_IsBody && (m_BodyFlags & NX_BF_KINEMATIC) != 0; }
    // Dynamic: a body that forces move.
    bool IsSimulated() const { return m_IsBody && (m_BodyFlags & NX_BF_KINEMATIC) == 0; }
    // Static, or a body Bullet does not move now (asleep): its contacts stay as they are.
    bool IsResting() const { return m_Body->isStaticObject() || !m_Body->isActive(); }
    const std::vector<ShapeState*>& GetShapeStates() const { return m_Shapes; }
    const NxMat34& GetBodyFrame() const { return m_BodyFrame; }
    // Bullet body transform of a pose of the actor.
    btTransform BodyTransformOf(const NxMat34& pose) const { return ToBt(pose * m_BodyFrame); }
    // Also tells the scene, so a step with nothing changed skips the scan.
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }
    // Brings the Bullet body in line with the shapes, the mass frame and the flags.
    void Rebuild();
    // Trigger objects follow the actor's pose.
    void SyncTriggers();
    bool HasSolidShapes() const;
    bool CollisionDisabled() const { return (m_ActorFlags & NX_AF_DISABLE_COLLISION) != 0; }
    // The pose moved (a step, a teleport, a rebuild): the cached one is stale.
    void PoseChanged() { m_PoseCached = false; }
    // Step phases.
    void PreStep(float dt, const btVector3& gravity);
    void PostStep(float dt, const btVector3& gravity);
    void SimulateWheels(float dt);
    WheelRuntime& WheelStateOf(ShapeState* wheel) { return m_Wheels[wheel]; }
    const WheelRuntime* FindWheelState(const ShapeState* wheel) const;
    void ForgetShape(ShapeState* shape);
    // Keeps replaced Bullet geometry alive until the next rebuild.
    void Retire(ShapePtr shape) { m_Retired.push_back(std::move(shape)); }
    // The shape the body carries directly (no compound), or null.
    ShapeState* GetDirectShape() const { return m_Direct; }
    // The solid shape of a compound child index (or the direct shape).
    ShapeState* ShapeOfChild(int index) const;
    // The joints that hang on this actor rebuild with it.
    std::set<Joint*> joints;

private:
    void ApplyForce(const btVector3& force, const btVector3* worldPoint, NxForceMode mode, bool wakeup, bool torque);
    void ApplyBodyFlags();
    void ChooseBodyFrame(const std::vector<ShapeState*>& solids);
    void Teleport(const NxMat34& pose);
    float Dt() const;

    Scene& m_Scene;
    bool m_IsBody;
    // What the per-body passes of each step and frame read (sleeping, flags,
    // filtering, the pose) kept together at the front, so that they touch few lines.
    mutable bool m_PoseCached = false;
    uint16_t m_Group = 0;
    uint32_t m_BodyFlags = 0;
    uint32_t m_ActorFlags = 0;
    PooledBody m_Body;
    ObjectTag m_Tag;
    ShapeState* m_Direct = nullptr;
    // The pose as position and rotation, worked out once per change: each step's
    // read-back, interpolation and write-back all ask for it.
    mutable Vector3f m_CachedPosition;
    mutable Quaternionf m_CachedRotation;
    std::unique_ptr<KinematicMotionState> m_MotionState;
    std::unique_ptr<btCompoundShape> m_Compound;
    std::vector<ShapeState*> m_Shapes; // owned
    std::vector<NxShape*> m_ShapeList; // the same, as the interface sees them
    std::map<const ShapeState*, WheelRuntime> m_Wheels;
    std::vector<ShapePtr> m_Retired;
    std::vector<ShapeState*> m_Children; // compound children in order
    NxMat34 m_BodyFrame;                 // F: body transform = pose * F
    NxMat34 m_MassFrame;                 // centre of mass and inertia axes
    Vector3f m_Inertia = Vector3f(1.0f, 1.0f, 1.0f);
    float m_Mass = 0.0f;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    float m_MaxAngularVelocity = -1.0f;
    float m_SleepLinearVelocity = -1.0f;
    float m_SleepAngularVelocity = -1.0f;
    uint32_t m_SolverIterations = 4;
    bool m_Dirty = true;
    bool m_InWorld = false;
    // Counted at each rebuild, so the per-step passes skip actors without any.
    int m_TriggerObjectCount = 0;
    int m_WheelCount = 0;
    bool m_BodyFrameIsIdentity = true;
    bool m_HasMoveTarget = false;
    bool m_GravityKicked = false;
    bool m_ActiveBeforeStep = false;
    void CachePose() const;
};

inline Actor* ActorOf(NxActor* actor) { return static_cast<Actor*>(actor); }

using ActorPair = std::pair<Actor*, Actor*>;

// A contact pair's record, kept while the pair touches so that its point list
// keeps its room from step to step.
struct PairRecord
{
    ActorPair key = ActorPair(nullptr, nullptr); // null while the slot is free
    uint32_t events = 0;                         // gathered since the last delivery
    bool touchingNow = false;                    // in the latest sub-step
    bool wasTouching = false;                    // in the sub-step before it
    bool queued = false;                         // in the scene's list for the next delivery
    uint32_t seenStamp = 0;                      // the sub-step that last read a manifold of the pair
    uint32_t flags = 0;                          // the actor groups' report flags when last read
    std::vector<NxContactPoint> points;
    btVector3 normalForce = btVector3(0, 0, 0);
    btVector3 frictionForce = btVector3(0, 0, 0);
};

struct ActorPairHash
{
    size_t operator()(const ActorPair& pair) const
    {
        const size_t a = reinterpret_cast<size_t>(pair.first), b = reinterpret_cast<size_t>(pair.second);
        return a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    }
};

struct TriggerRecord
{
    ShapeState* trigger;
    ShapeState* other;
    uint32_t status;
};

class Scene : public NxScene
{
public:
    Scene(SDK& sdk, const NxSceneDesc& desc);
    ~Scene() override;

    NxPhysicsSDK& getPhysicsSDK() const override;
    void setGravity(const Vector3f& gravity) override { m_Gravity = ToBt(gravity); }
    Vector3f getGravity() const override { return FromBt(m_Gravity); }
    void setTiming(float maxTimestep, uint32_t maxIter, NxTimeStepMethod method) override;
    void simulate(float elapsedTime) override;
    bool flushStream() override { return true; }
    bool fetchResults(NxSimulationStatus status, bool block) override;
    void flushCaches() override {}
    NxActor* createActor(const NxActorDesc& desc) override;
    void releaseActor(NxActor& actor) override;
    uint32_t getNbActors() const override { return (uint32_t)m_Actors.size(); }
    NxActor** getActors() override { return m_ActorList.empty() ? nullptr : m_ActorList.data(); }
    uint32_t getNbStaticShapes() const override;
    uint32_t getNbDynamicShapes() const override;
    NxJoint* createJoint(const NxJointDesc& desc) override;
    void releaseJoint(NxJoint& joint) override;
    uint32_t getNbJoints() const override { return (uint32_t)m_Joints.size(); }
    NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
    void releaseMaterial(NxMaterial& material) override;
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;
    uint32_t getNbMaterials() const override;
    NxCloth* createCloth(const NxClothDesc& desc) override;
    void releaseCloth(NxCloth& cloth) override;
    uint32_t getNbCloths() const override { return uint32_t(m_ClothList.size()); }
    NxCloth** getCloths() override { return m_ClothList.empty() ? nullptr : m_ClothList.data(); }
    void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable) override;
    bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const override;
    void setShapePairFlags(NxShape& shapeA, NxShape& shapeB, uint32_t flags) override;
    uint32_t getShapePairFlags(NxShape& shapeA, NxShape& shapeB) const override;
    void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) override;
    uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const override;
    void setUserTriggerReport(NxUserTriggerReport* report) override { m_TriggerReport = report; }
    NxUserTriggerReport* getUserTriggerReport() const override { return m_TriggerReport; }
    void setUserContactReport(NxUserContactReport* report) override { m_ContactReport = report; }
    NxUserContactReport* getUserContactReport() const override { return m_ContactReport; }
    void setUserNotify(NxUserNotify* notify) override { m_Notify = notify; }
    NxUserNotify* getUserNotify() const override { return m_Notify; }
    bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, uint32_t groups, float maxDist) const override;
    NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit, uint32_t groups,
                                 float maxDist, uint32_t hintFlags) const override;
    uint32_t raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType, uint32_t groups,
                              float maxDist, uint32_t hintFlags) const override;
    uint32_t overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, uint32_t maxShapes, NxShape** shapes,
                                 NxUserEntityReport<NxShape*>* callback, uint32_t activeGroups) const override;
    uint32_t overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapesType, uint32_t maxShapes, NxShape** shapes,
                               NxUserEntityReport<NxShape*>* callback, uint32_t activeGroups) const override;
    bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType, uint32_t activeGroups) const override;
    bool checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType, uint32_t activeGroups) const override;
    uint32_t linearCapsuleSweep(const NxCapsule& worldCapsule, const Vector3f& motion, uint32_t flags, void* userData,
                                uint32_t maxHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback,
                                uint32_t activeGroups) override;

    // ---- Kit side ----
    SDK& GetSDK() const { return m_SDK; }
    btDiscreteDynamicsWorld& GetWorld() const { return *m_World; }
    // What joints hold on to on a side without an actor. The scene's own, not
    // Bullet's process-wide fixed body, whose memory would outlive the kit's allocator.
    btRigidBody& GetWorldBody() const { return *m_WorldBody; }
    btCollisionShape* GetPlaceholderShape() { return &m_Placeholder; }
    BlockPool& GetBodyPool() { return m_BodyPool; }
    BlockPool& GetBoxShapePool() { return m_BoxShapePool; }
    // The pool of the kit's box shapes (slots of the size given first).
    BlockPool& GetBoxStatePool(size_t slotSize)
    {
        if (m_BoxStatePool == nullptr)
            m_BoxStatePool = std::make_unique<BlockPool>(slotSize);
        return *m_BoxStatePool;
    }
    void ActorMoved(Actor& actor)
    {
        (void)actor;
        m_DirtyQueries = true;
    }
    // Some actor or joint waits for a rebuild.
    void NoteDirty() { m_AnyDirty = true; }
    // Rebuilds the actors and joints that changed; queries and steps call it first.
    void Prepare() const;
    bool ShapesCollide(const ShapeState& a, const ShapeState& b) const;
    bool ObjectsMayMeet(const btCollisionObject& a, const btCollisionObject& b) const;
    // A cloth and another object: in the broadphase (only what never changes)
    // and on every dispatch (sleep, flags, groups).
    bool ClothMayPair(const btSoftBody& cloth, const btCollisionObject& other) const;
    bool ClothMayMeet(const btSoftBody& cloth, const btCollisionObject& other) const;
    // The bodies the cloths touch weigh as their shares of the push say while
    // the cloths push (from Bullet's tick), and their own after the step.
    void GatherClothResponses();
    void RestoreClothResponses();
    const NxMaterialDesc& MaterialOf(NxMaterialIndex index) const;
    void ForgetShape(ShapeState* shape);
    void ForgetJoint(Joint* joint);
    float GetStepDt() const { return m_StepDt; }
    float GetSkinWidth() const;
    // Candidate shapes of a world box, filtered by kind and groups.
    void CollectShapes(const btVector3& aabbMin, const btVector3& aabbMax, NxShapesType shapesType, uint32_t groups,
                       bool raycastOnly, std::vector<ShapeState*>& out) const;
    // Closest or every hit of a convex shape swept through the scene.
    struct SweepFilter
    {
        NxShapesType shapesType = NX_ALL_SHAPES;
        uint32_t groups = 0xFFFFFFFF;
        const Actor* ignoreActor = nullptr;
    };
    void SweepConvex(const btConvexShape& shape, const btTransform& from, const btVector3& motion, const SweepFilter& filter,
                     bool allHits, std::vector<NxSweepQueryHit>& hits) const;
    bool RayCastShape(const ShapeState& shape, const btVector3& from, const btVector3& to, NxRaycastHit& hit) const;

private:
    struct OverlapFilter;
    void Substep(float dt);
    // allResting: no actor moved in the sub-step.
    void GatherContacts(float dt, bool allResting);
    void CheckJointBreaks(float dt);
    void DeliverReports();
    uint32_t CastRay(const NxRay& worldRay, NxShapesType shapesType, uint32_t groups, float maxDist, bool closest, bool any,
                     NxRaycastHit* closestHit, NxUserRaycastReport* report) const;
    uint32_t OverlapShapes(btCollisionObject& query, const btVector3& aabbMin, const btVector3& aabbMax, NxShapesType shapesType,
                           uint32_t maxShapes, NxShape** shapes, NxUserEntityReport<NxShape*>* callback, uint32_t activeGroups,
                           bool stopAtFirst) const;

    SDK& m_SDK;
    // Outlive the actors, which the destructor releases first.
    BlockPool m_BodyPool{sizeof(btRigidBody)};
    BlockPool m_ActorPool{sizeof(Actor)};
    BlockPool m_BoxShapePool{sizeof(btBoxShape)};
    std::unique_ptr<BlockPool> m_BoxStatePool;
    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    // A soft-rigid world: cloths live in it beside the actors.
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    btSoftRigidDynamicsWorld* m_SoftWorld = nullptr;
    std::unique_ptr<OverlapFilter> m_Filter;
    std::unique_ptr<btRigidBody> m_WorldBody;
    btSphereShape m_Placeholder;
    btVector3 m_Gravity;
    float m_MaxTimestep;
    uint32_t m_MaxIter;
    NxTimeStepMethod m_TimeStepMethod;
    float m_PendingDt = 0.0f;
    bool m_HasPendingStep = false;
    float m_Accumulator = 0.0f;
    float m_StepDt = 0.0f;
    mutable bool m_DirtyQueries = true;
    mutable bool m_AnyDirty = true;

    std::vector<std::unique_ptr<Actor, PooledDelete<Actor>>> m_Actors;
    std::vector<NxActor*> m_ActorList;
    std::vector<std::unique_ptr<Joint>> m_Joints;
    std::vector<std::unique_ptr<NxMaterial>> m_Materials; // by index; null slots are free
    uint32_t m_GroupCollision[32];
    std::set<std::pair<const ShapeState*, const ShapeState*>> m_IgnoredPairs;
    // Actor groups below 32 in a table, the others in the map.
    uint32_t m_SmallGroupPairFlags[32][32] = {};
    std::map<std::pair<uint16_t, uint16_t>, uint32_t> m_ActorGroupPairFlags;
    NxUserTriggerReport* m_TriggerReport = nullptr;
    NxUserContactReport* m_ContactReport = nullptr;
    NxUserNotify* m_Notify = nullptr;

    // Report gathering. The pair records lie side by side in slots (freed
    // ones are taken again), so the pass over every pair runs through memory
    // in order; the map finds a pair's record.
    std::deque<PairRecord> m_PairSlots;
    std::vector<PairRecord*> m_FreePairSlots;
    std::unordered_map<ActorPair, PairRecord*, ActorPairHash> m_Pairs;
    PairRecord& PairRecordOf(const ActorPair& key);
    void ErasePairRecord(PairRecord& record);
    // Pairs with events or gone apart since the last delivery (only these are
    // visited then), and the sub-step count that tells which pairs were read.
    std::vector<PairRecord*> m_Reported;
    // The pair record each manifold found last, by the manifold's index: a
    // manifold that stays in its place finds its record again without the
    // map. An entry holds while the manifold, its pair and the generation of
    // erased records are the same; erasing any record starts a generation.
    struct ManifoldRecord
    {
        const btPersistentManifold* manifold = nullptr;
        ActorPair key = ActorPair(nullptr, nullptr);
        PairRecord* record = nullptr;
        uint32_t generation = 0;
    };
    std::vector<ManifoldRecord> m_ManifoldRecords;
    uint32_t m_PairGeneration = 0;
    void PairRecordsErased()
    {
        if (++m_PairGeneration == 0)
            m_ManifoldRecords.assign(m_ManifoldRecords.size(), ManifoldRecord());
    }
    uint32_t m_ContactStamp = 0;
    // Touching pairs with touch reports after the latest pass over the pairs.
    size_t m_TouchReportPairs = 0;
    // Trigger overlaps, sorted: the latest sub-step's and the one being gathered.
    std::vector<std::pair<ShapeState*, ShapeState*>> m_TriggerOverlaps;
    std::vector<std::pair<ShapeState*, ShapeState*>> m_GatheredOverlaps;
    std::vector<TriggerRecord> m_TriggerRecords;
    std::vector<std::pair<Joint*, float>> m_Broken;

    std::vector<std::unique_ptr<Cloth>> m_Cloths;
    std::vector<NxCloth*> m_ClothList;
    std::vector<ClothResponse> m_ClothResponses;
    // Bullet's distance fields of shapes that have changed since.
    mutable bool m_DistanceFieldsStale = true;
};

class Joint
{
public:
    Joint(Scene& scene, const NxJointDesc& desc, NxJoint& self);
    virtual ~Joint();

    NxJoint& Self() { return m_Self; }
    Scene& GetScene() const { return m_Scene; }
    NxJointState GetState() const { return m_State; }
    Actor* GetActor(int side) const { return m_Actors[side]; }
    void SetBreakable(float maxForce, float maxTorque);
    void GetBreakable(float& maxForce, float& maxTorque) const;
    // The Bullet constraint is remade from the descriptor (frames follow the actors' body frames).
    void Rebuild();
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }
    // Breaks when the last step's constraint force or torque went past the limits; answers the force.
    bool CheckBreak(float& force);
    void Break();
    // Extra forces of soft joints, before a step.
    virtual void PreStep(float dt) { (void)dt; }
    // The actor goes away: the joint acts on the world on that side, or becomes unbound.
    void ForgetActor(Actor* actor);

protected:
    virtual const NxJointDesc& Desc() const = 0;
    virtual btTypedConstraint* CreateConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameA,
                                                const btTransform& frameB) = 0;
    // The joint frame of a side in that actor's frame (the world's for no actor).
    btTransform LocalFrame(int side) const;
    btRigidBody& BodyOf(int side) const;
    btTransform BodyFrame(int side) const;
    void TakeCommon(const NxJointDesc& desc);
    void RemoveConstraint();

    Scene& m_Scene;
    NxJoint& m_Self;
    Actor* m_Actors[2] = {nullptr, nullptr};
    NxJointState m_State = NX_JS_SIMULATING;
    std::unique_ptr<btTypedConstraint> m_Constraint;
    btJointFeedback m_Feedback;
    bool m_Dirty = true;
};

Joint* JointOf(NxJoint* joint);

// One material slot.
class Material : public NxMaterial
{
public:
    Material(NxMaterialIndex index, const NxMaterialDesc& desc)
        : m_Index(index)
        , m_Desc(desc)
    {
    }
    NxMaterialIndex getMaterialIndex() const override { return m_Index; }
    void loadFromDesc(const NxMaterialDesc& desc) override
    {
        if (desc.isValid())
            m_Desc = desc;
    }
    void saveToDesc(NxMaterialDesc& desc) const override { desc = m_Desc; }
    const NxMaterialDesc& GetDesc() const { return m_Desc; }

private:
    NxMaterialIndex m_Index;
    NxMaterialDesc m_Desc;
};

class TriangleMesh : public NxTriangleMesh
{
public:
    TriangleMesh(std::vector<Vector3f>&& vertices, std::vector<uint32_t>&& triangles, uint32_t flags);
    ~TriangleMesh() override;
    uint32_t getNbVertices() const override { return (uint32_t)m_Vertices.size(); }
    uint32_t getNbTriangles() const override { return (uint32_t)(m_Triangles.size() / 3); }
    const Vector3f* getVertices() const override { return m_Vertices.data(); }
    const uint32_t* getTriangles() const override { return m_Triangles.data(); }
    uint32_t getReferenceCount() const override { return m_References; }

    btBvhTriangleMeshShape& GetBvhShape() { return *m_Shape; }
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }

private:
    std::vector<Vector3f> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    std::unique_ptr<btTriangleIndexVertexArray> m_Array;
    std::unique_ptr<btBvhTriangleMeshShape> m_Shape;
    uint32_t m_References = 0;
};

class HeightFieldShape;

// A height field's samples as given (row after row) and its heights in the
// order Bullet reads them (rows fastest, which Bullet's shapes point at), the
// range of those heights and the shapes built on it, which follow every change.
class HeightField final : public NxHeightField
{
public:
    explicit HeightField(const NxHeightFieldDesc& desc) { Load(desc); }
    ~HeightField() override;
    bool loadFromDesc(const NxHeightFieldDesc& desc) override;
    void saveToDesc(NxHeightFieldDesc& desc) const override;
    uint32_t getNbRows() const override { return m_Rows; }
    uint32_t getNbColumns() const override { return m_Columns; }
    NxHeightFieldFormat getFormat() const override { return NX_HF_S16_TM; }
    float getConvexEdgeThreshold() const override { return m_ConvexEdgeThreshold; }
    uint32_t getFlags() const override { return m_Flags; }
    uint32_t getSample(uint32_t row, uint32_t column) const override
    {
        return row < m_Rows && column < m_Columns ? m_Samples[size_t(row) * m_Columns + column] : 0u;
    }
    bool updateSamples(uint32_t startRow, uint32_t startColumn, uint32_t rowCount, uint32_t columnCount, uint32_t rowStride,
                       const void* samples) override;
    uint32_t getReferenceCount() const override { return uint32_t(m_Users.size()); }

    const int16_t* GetHeights() const { return m_Heights.data(); }
    int16_t GetMinHeight() const { return m_MinHeight; }
    int16_t GetMaxHeight() const { return m_MaxHeight; }
    // The word of the cell (row, column) for one of its two triangles: 0 the
    // triangle on the side of sample (row + 1, column), 1 the other.
    uint32_t TriangleMaterial(uint32_t row, uint32_t column, int triangle) const
    {
        const uint32_t word = m_Samples[size_t(row) * m_Columns + column];
        return triangle == 0 ? NxHeightFieldSample::MaterialIndex0(word) : NxHeightFieldSample::MaterialIndex1(word);
    }
    // Whether some triangle may carry the low material bits (only ever added
    // to between loads, so it may answer yes for a value written over since).
    bool MayHoldMaterial(uint32_t lowBits) const { return (m_LowMaterials[(lowBits >> 6) & 1] >> (lowBits & 63)) & 1u; }
    void AddUser(HeightFieldShape* shape) { m_Users.push_back(shape); }
    void RemoveUser(HeightFieldShape* shape);

private:
    void Load(const NxHeightFieldDesc& desc);
    void NoteMaterials(uint32_t word);
    // Shapes rebuild their Bullet geometry (new storage or a wider range).
    void TellUsers();

    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    std::vector<uint32_t> m_Samples;
    std::vector<int16_t> m_Heights;
    int16_t m_MinHeight = 0;
    int16_t m_MaxHeight = 0;
    uint64_t m_LowMaterials[2] = {0, 0};
    float m_VerticalExtent = 0.0f;
    float m_Thickness = 0.0f;
    float m_ConvexEdgeThreshold = 0.0f;
    uint32_t m_Flags = 0;
    std::vector<HeightFieldShape*> m_Users;
};

// Creates a height-field shape on the actor (the descriptor is valid).
ShapeState* CreateHeightFieldShapeState(const NxHeightFieldShapeDesc& desc, Actor& actor);
ShapeState* HeightFieldShapeStateOf(NxHeightFieldShape* shape);

class ConvexMesh : public NxConvexMesh
{
public:
    explicit ConvexMesh(std::vector<Vector3f>&& vertices)
        : m_Vertices(std::move(vertices))
    {
    }
    uint32_t getNbVertices() const override { return (uint32_t)m_Vertices.size(); }
    const Vector3f* getVertices() const override { return m_Vertices.data(); }
    uint32_t getReferenceCount() const override { return m_References; }
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }

private:
    std::vector<Vector3f> m_Vertices;
    uint32_t m_References = 0;
};

class CCDSkeleton : public NxCCDSkeleton
{
public:
    CCDSkeleton(std::vector<Vector3f>&& vertices, std::vector<uint32_t>&& triangles)
        : m_Vertices(std::move(vertices))
        , m_Triangles(std::move(triangles))
    {
    }
    const std::vector<Vector3f>& getVertices() const override { return m_Vertices; }
    const std::vector<uint32_t>& getTriangles() const override { return m_Triangles; }
    // Radius of the sphere inside the skeleton's bounds, for Bullet's swept sphere.
    float InnerRadius() const;

private:
    std::vector<Vector3f> m_Vertices;
    std::vector<uint32_t> m_Triangles;
};

class SDK : public NxPhysicsSDK
{
public:
    SDK(NxUserAllocator* allocator, NxUserOutputStream* output);
    ~SDK() override;

    void release() override;
    bool setParameter(NxParameter parameter, float value) override;
    float getParameter(NxParameter parameter) const override;
    NxScene* createScene(const NxSceneDesc& desc) override;
    void releaseScene(NxScene& scene) override;
    uint32_t getNbScenes() const override { return (uint32_t)m_Scenes.size(); }
    NxTriangleMesh* createTriangleMesh(NxStream& stream) override;
    void releaseTriangleMesh(NxTriangleMesh& mesh) override;
    uint32_t getNbTriangleMeshes() const override { return (uint32_t)m_TriangleMeshes.size(); }
    NxConvexMesh* createConvexMesh(NxStream& stream) override;
    void releaseConvexMesh(NxConvexMesh& mesh) override;
    uint32_t getNbConvexMeshes() const override { return (uint32_t)m_ConvexMeshes.size(); }
    NxHeightField* createHeightField(const NxHeightFieldDesc& desc) override;
    void releaseHeightField(NxHeightField& field) override;
    uint32_t getNbHeightFields() const override { return (uint32_t)m_HeightFields.size(); }
    NxClothMesh* createClothMesh(NxStream& stream) override;
    void releaseClothMesh(NxClothMesh& mesh) override;
    uint32_t getNbClothMeshes() const override { return (uint32_t)m_ClothMeshes.size(); }
    NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh) override;
    void releaseCCDSkeleton(NxCCDSkeleton& skeleton) override;
    uint32_t getNbCCDSkeletons() const override { return (uint32_t)m_Skeletons.size(); }
    NxUserOutputStream* getOutputStream() const override { return m_Output; }

private:
    NxUserOutputStream* m_Output;
    float m_Parameters[NX_PARAMS_NUM_VALUES];
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    std::vector<std::unique_ptr<TriangleMesh>> m_TriangleMeshes;
    std::vector<std::unique_ptr<ConvexMesh>> m_ConvexMeshes;
    std::vector<std::unique_ptr<HeightField>> m_HeightFields;
    std::vector<std::unique_ptr<CCDSkeleton>> m_Skeletons;
    std::vector<std::unique_ptr<ClothMesh>> m_ClothMeshes;
};

// The output stream of the SDK made last (cooking reports there too).
NxUserOutputStream*& CurrentOutputStream();

// Cooked stream format.
constexpr uint32_t kCookedMagic = 0x4B4D564Eu; // "NVMK" little-endian
constexpr uint32_t kCookedVersion = 1;
constexpr uint32_t kCookedTriangleMesh = 1;
constexpr uint32_t kCookedConvexMesh = 2;
// Reads a cooked mesh; false when the stream ends early or does not hold the kind.
bool ReadCookedTriangleMesh(NxStream& stream, std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles, uint32_t& flags);
bool ReadCookedConvexMesh(NxStream& stream, std::vector<Vector3f>& vertices);

// Controller actors are kinematic actors of their scene.
class Controller;
}
