// The 3D physics module: its engine classes, the world (kit SDK, scenes,
// controllers) made at start and gone at shut-down, and the module's slots:
// the fixed step, the zero-length step, the interpolation and the cloth scenes
// of the loop, and the IPhysics and IRaycast interfaces.
#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsInterfaces.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Primitives.h"

namespace
{
// Describes the physics module to the engine's registry and connects it to the player loop. The
// description at the end points to the class table and to a pair of functions: InitializePhysics
// makes the world and then fills the slots through which other code reaches it, and CleanupPhysics
// empties those slots before the world goes. The loop hooks in between keep no state: they fetch
// the managers on each call and pass on the time values that each kind of step needs.
const char* const kDependencies[] = {"objects", "serialization", "scene", "scripting", "playerloop", "mesh", "camera"};

// Bases before the classes that derive from them.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<PhysicsManager>(),
    EngineClassRow<PhysicMaterial>({.initialize = &PhysicMaterial::InitializeClass}),
    EngineClassRow<Rigidbody>({.initialize = &Rigidbody::InitializeClass}),
    EngineClassRow<Collider>({.initialize = &Collider::InitializeClass}),
    EngineClassRow<BoxCollider>(),
    EngineClassRow<SphereCollider>(),
    EngineClassRow<CapsuleCollider>(),
    EngineClassRow<RaycastCollider>(),
    EngineClassRow<MeshCollider>({.initialize = &MeshCollider::InitializeClass}),
    EngineClassRow<WheelCollider>(),
    EngineClassRow<CharacterController>({.initialize = &CharacterController::InitializeClass}),
    EngineClassRow<ConstantForce>(),
    EngineClassRow<Joint>(),
    EngineClassRow<HingeJoint>(),
    EngineClassRow<FixedJoint>(),
    EngineClassRow<SpringJoint>(),
    EngineClassRow<CharacterJoint>(),
    EngineClassRow<ConfigurableJoint>(),
    EngineClassRow<Cloth>({.initialize = &Cloth::InitializeClass, .cleanup = &Cloth::CleanupClass}),
    EngineClassRow<InteractiveCloth>(),
    EngineClassRow<SkinnedCloth>(),
    EngineClassRow<ClothRenderer>(),
};

// Owned here from InitializePhysics to CleanupPhysics. The slots hold the same pointers but do not
// delete them.
IPhysics* s_PhysicsModule = nullptr;
IRaycast* s_Raycast = nullptr;

void PhysicsFixedStep() { GetPhysicsManager().FixedUpdate(GetTimeManager().GetFixedDeltaTime()); }

void PhysicsZeroTimeStep() { GetPhysicsManager().SimulateZeroTime(); }

void PhysicsPreFixedSync() { GetPhysicsManager().ResetInterpolatedPoses(); }

// The time since the latest fixed step is taken in double: both clocks grow
// large over a long run and their float difference would jitter.
void PhysicsInterpolate()
{
    const TimeManager& time = GetTimeManager();
    // The subtraction is done before the narrowing, so only the small difference becomes a float.
    // With a frame time of 5000.01 and the latest fixed step at 5000.00, InterpolateBodies gets
    // 0.01 beside a step length of, say, 0.02.
    const double elapsed = time.GetActiveTime().curTime - time.GetFixedTimeRecord().curTime;
    GetPhysicsManager().InterpolateBodies(float(elapsed), time.GetFixedDeltaTime());
}

void PhysicsSceneJobs()
{
    const TimeManager& time = GetTimeManager();
    GetPhysicsManager().UpdateClothScenes(time.GetDeltaTime(), time.GetFixedDeltaTime());
}

// A capsule or cylinder primitive stands two units tall, as its mesh does.
void SetPrimitiveCapsuleHeight(Component* collider, float height) { static_cast<CapsuleCollider*>(collider)->SetHeight(height); }

void InitializePhysics()
{
    // The world and the controller report are made before any slot is filled, so whoever finds a
    // slot filled also finds the world behind it.
    InitializePhysicsWorld();
    CreateControllerHitReport();
    PhysicsLoopHooksSlot().Fill({.preFixedSync = &PhysicsPreFixedSync,
                                 .fixedStep = &PhysicsFixedStep,
                                 .interpolate = &PhysicsInterpolate,
                                 .zeroTimeStep = &PhysicsZeroTimeStep,
                                 .sceneJobs = &PhysicsSceneJobs});
    // CleanupPhysics unregisters by this same function pointer, so the two calls have to stay a
    // pair.
    RegisterCallback(LevelLoadedOrUnloadedCallbacksSlot(), &RecreateScenesIfEmpty);
    s_PhysicsModule = CreatePhysicsModuleInterface();
    s_Raycast = CreateKitRaycast();
    IPhysicsSlot().Fill(s_PhysicsModule);
    IRaycastSlot().Fill(s_Raycast);
    // The hook casts the component to CapsuleCollider without a check, so it may be called only
    // with a capsule collider.
    PrimitivePhysicsHooksSlot().Fill({.setCapsuleColliderHeight = &SetPrimitiveCapsuleHeight});
}

void CleanupPhysics()
{
    // Taking down runs against the order of making: first the ways in are closed, then the objects
    // behind them are deleted, and the world goes last. Moving the world's cleanup up would leave
    // filled slots leading to things already gone.
    UnregisterCallback(LevelLoadedOrUnloadedCallbacksSlot(), &RecreateScenesIfEmpty);
    PrimitivePhysicsHooksSlot().Clear();
    IRaycastSlot().Clear();
    IPhysicsSlot().Clear();
    // Both slots are empty by now, so nobody can fetch a pointer to an object being deleted. The
    // nulls afterwards leave no stale pointer before a later start.
    delete s_Raycast;
    delete s_PhysicsModule;
    s_Raycast = nullptr;
    s_PhysicsModule = nullptr;
    PhysicsLoopHooksSlot().Clear();
    DestroyControllerHitReport();
    CleanupPhysicsWorld();
}

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&PhysicsLoopHooksSlot>,
    &FilledHook<&IPhysicsSlot>,
    &FilledHook<&IRaycastSlot>,
    &FilledHook<&AfterLevelObjectsLoadedCallbacksSlot>,
    &FilledHook<&LevelLoadedOrUnloadedCallbacksSlot>,
    &FilledHook<&PrimitivePhysicsHooksSlot>,
};

// The tables named here have static storage, so the description can refer to them for the whole
// run.
const ModuleDescription kPhysicsModule = {
    .name = "physics",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &InitializePhysics,
    .cleanup = &CleanupPhysics,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaPhysics, kPhysicsModule)
