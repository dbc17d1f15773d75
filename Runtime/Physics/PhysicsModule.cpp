// The 3D physics module: its engine classes, the world (kit SDK, scenes,
// controllers) made at start and gone at shut-down, and the module's slots.
// The fixed step, the reports, the queries and the module interfaces come with
// the physics manager's stepping; until then the loop slots are left empty.
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization", "scene", "scripting", "playerloop", "mesh", "camera" };

// Bases before the classes that derive from them.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<PhysicsManager>(),
    EngineClassRow<PhysicMaterial>({ .initialize = &PhysicMaterial::InitializeClass }),
    EngineClassRow<Rigidbody>({ .initialize = &Rigidbody::InitializeClass }),
    EngineClassRow<Collider>({ .initialize = &Collider::InitializeClass }),
    EngineClassRow<BoxCollider>(),
    EngineClassRow<SphereCollider>(),
    EngineClassRow<CapsuleCollider>(),
    EngineClassRow<RaycastCollider>(),
    EngineClassRow<MeshCollider>({ .initialize = &MeshCollider::InitializeClass }),
    EngineClassRow<WheelCollider>(),
    EngineClassRow<CharacterController>({ .initialize = &CharacterController::InitializeClass }),
    EngineClassRow<ConstantForce>(),
    EngineClassRow<Joint>(),
    EngineClassRow<HingeJoint>(),
    EngineClassRow<FixedJoint>(),
    EngineClassRow<SpringJoint>(),
    EngineClassRow<CharacterJoint>(),
    EngineClassRow<ConfigurableJoint>(),
};

void InitializePhysics()
{
    InitializePhysicsWorld();
    CreateControllerHitReport();
    PhysicsLoopHooksSlot().Fill({});
    IPhysicsSlot().Fill(nullptr);
    IRaycastSlot().Fill(nullptr);
}

void CleanupPhysics()
{
    IRaycastSlot().Clear();
    IPhysicsSlot().Clear();
    PhysicsLoopHooksSlot().Clear();
    DestroyControllerHitReport();
    CleanupPhysicsWorld();
}

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&PhysicsLoopHooksSlot>,
    &FilledHook<&IPhysicsSlot>,
    &FilledHook<&IRaycastSlot>,
};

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
