// PhysicsManager (class 55, global manager slot 9) and the process-wide world
// beside it: the kit SDK, the main scene, the holding scene (where bodies of
// inactive game objects wait, never simulated) and the controller manager.
// The manager holds the settings the components read (gravity, triggers and
// ray casts, solver iterations, the layer matrix), the bodies by hierarchy
// depth and the interpolation records that the fixed step walks.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Filters/Mesh/MeshUsers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class Collider;
class NxControllerManager;
class SkinnedMeshRenderer;
class NxPhysicsSDK;
class NxScene;
class PhysicMaterial;
class Rigidbody;

// The engine's intrusive list (the mesh user list serves every owner type).
template<class T>
using PhysicsListNode = MeshUserNode<T>;
template<class T>
using PhysicsList = MeshUserList<T>;

// A body's record for the frame's interpolation (owned by the body).
struct RigidbodyInterpolationRecord
{
    explicit RigidbodyInterpolationRecord(Rigidbody* owner)
        : node(this)
        , body(owner)
    {
    }

    PhysicsListNode<RigidbodyInterpolationRecord> node;
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Rigidbody* body;
    // Set while the body jumped away from the pose it would blend from.
    bool suspended = true;
};

class PhysicsManager : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(PhysicsManager, GlobalGameManager)

public:
    enum
    {
        kBodyDepthLists = 64,
        kLayerCount = 32
    };

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Gravity and layer matrix into the main scene; the default material when installed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    // A new value goes to the main scene and wakes every dynamic body in it.
    void SetGravity(const Vector3f& gravity);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    // Read by each body when its actor is made; 1..100.
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    // The layers the layer collides with (bit j of row i: layers i and j collide).
    uint32_t GetLayerCollisionMask(int layer) const;
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // Symmetric; layers outside 0..31 log and change nothing.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Both colliders need shapes; the setting lasts as long as both shapes.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);

    // Kit parameters (stored by the kit; the values below answer without an SDK).
    float GetBounceThreshold() const;
    void SetBounceThreshold(float threshold);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float penetration);

    // The default material: copied into kit material 0, or friction 0.6 without one.
    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);
    void ApplyDefaultMaterial();
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_DefaultMaterialCache; }
    void ForgetDefaultMaterial(PhysicMaterial* material);

    // While false, collider classes get no "OnTransformChanged" (the step writes poses back).
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    void SetColliderTransformMessages(bool enabled);

    // ---- Stepping (PhysicsStepping.cpp); each answers at once without a kit ----
    // One fixed step: previous poses kept for interpolation, the main scene
    // stepped, then the awake bodies' poses into their transforms, parents first.
    void FixedUpdate(float fixedDeltaTime);
    // Both steps end by delivering the step's trigger, contact and joint-break
    // messages. A step of no length while time stands still: nothing moves,
    // contacts and triggers are still reported.
    void SimulateZeroTime();
    // Before a frame's first fixed step: interpolated transforms back to the
    // simulated poses, so fixed-step scripts see true poses.
    void ResetInterpolatedPoses();
    // After the fixed steps: each interpolated body's drawn pose, elapsed
    // seconds after the latest fixed step (taken in double by the caller).
    void InterpolateBodies(float elapsedSinceFixedStep, float fixedDeltaTime);

    // ---- Cloth scenes (PhysicsStepping.cpp) ----
    // The scene a new skinned cloth goes to: the first free slot gets a new
    // one, an empty scene is taken at once, else the least loaded (fewest
    // particles, the first on ties). Null without a kit.
    NxScene* GetClothScene();
    // Once per frame: the skinning for cloth, one job per cloth scene on the
    // job workers (each stepped by the smoothed frame time), the wait, then
    // the skinned buffers uploaded. Scenes left without cloths are released.
    void UpdateClothScenes(float deltaTime, float fixedDeltaTime);
    float GetSmoothedFrameTime() const { return m_SmoothedFrameTime; }

    // Bodies by hierarchy depth (deeper than 62 all in list 63), for the pose write-back.
    void AddBodyAtDepth(int depth, PhysicsListNode<Rigidbody>& node);
    PhysicsList<Rigidbody>& GetBodiesAtDepth(int depth) { return m_BodiesByDepth[depth]; }
    PhysicsList<RigidbodyInterpolationRecord>& GetInterpolationRecords() { return m_InterpolationRecords; }

private:
    void ApplyLayerMatrix();
    // "OnTransformChanged" for the collider classes, and for bodies too when asked.
    void SetTransformMessages(bool enabled, bool bodiesToo);

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_DefaultMaterialCache = nullptr;
    bool m_RaycastsHitTriggers = true;
    bool m_ColliderTransformMessages = true;
    int m_SolverIterationCount = 6;
    std::vector<int> m_ColliderClassIDs;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    PhysicsList<Rigidbody> m_BodiesByDepth[kBodyDepthLists];
    PhysicsList<RigidbodyInterpolationRecord> m_InterpolationRecords;
    float m_SmoothedFrameTime = 0.0f;
    int m_ClothJobGroup = -1;
    std::vector<SkinnedMeshRenderer*> m_SkinnedForCloth;
};

// The loaded manager, or null.
PhysicsManager* GetPhysicsManagerPtr();
// The loaded manager; code that runs before the player loaded one (tools,
// tests) gets one made from code, as the player would make it.
PhysicsManager& GetPhysicsManager();

// The world. Null when the kit could not start: every physics operation then
// answers at once with a neutral result.
NxPhysicsSDK* GetDynamicsSDK();
NxScene* GetDynamicsScene();
NxScene* GetHoldingScene();
NxControllerManager* GetControllerManager();
// One slot per possible cloth scene (4 per processor, at most 32), null while unused.
std::vector<NxScene*>& GetClothScenes();
// A scene as the world makes them (cloth scenes too), without gravity or reports.
NxScene* CreateWorldScene();

// Module start and end: SDK and cooking, the scenes with their materials
// (1: the kit's defaults, 2: no friction, used by wheels), the controller manager.
void InitializePhysicsWorld();
void CleanupPhysicsWorld();
// After a level unload: a main scene left without actors, shapes, joints or
// cloths is made again from scratch with its materials (a kept scene, or
// kept cloths, leave everything as it is).
void RecreateScenesIfEmpty();
// The kit material that wheels put on their shapes.
constexpr uint16_t kFrictionlessMaterialIndex = 2;
