// The 2D physics module: its engine classes, the world made at start and gone
// at shut-down, the player loop's two 2D slots, the module interface and the
// converter of the scripts' 2D collision records.
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DBindingSupport.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
// The registry gets this list through kPhysics2DModule, so it needs static lifetime, as do the
// class and hook arrays below.
const char* const kDependencies[] = {"objects", "scene", "scripting", "playerloop", "sprites", "camera"};

// Bases before the classes that derive from them.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<Physics2DSettings>(),
    EngineClassRow<Rigidbody2D>({.initialize = &Rigidbody2D::InitializeClass}),
    EngineClassRow<Collider2D>({.initialize = &Collider2D::InitializeClass}),
    EngineClassRow<CircleCollider2D>(),
    EngineClassRow<PolygonColliderBase2D>(),
    EngineClassRow<PolygonCollider2D>(),
    EngineClassRow<BoxCollider2D>(),
    EngineClassRow<EdgeCollider2D>(),
    EngineClassRow<Joint2D>(),
    EngineClassRow<AnchoredJoint2D>(),
    EngineClassRow<SpringJoint2D>(),
    EngineClassRow<DistanceJoint2D>(),
    EngineClassRow<HingeJoint2D>(),
    EngineClassRow<SliderJoint2D>(),
    EngineClassRow<WheelJoint2D>(),
    EngineClassRow<PhysicsMaterial2D>(),
};

// The message hook passes its record untyped, so the cast holds only if the caller hands over a
// ContactRecord2D; null is not checked before the dereference.
ScriptingObjectPtr CreateCollision2D(const void* record)
{
    return CreateCollision2DObject(*static_cast<const ContactRecord2D*>(record));
}

void InitializePhysics2D()
{
    InitializePhysics2DModule();
    // The hook is filled last, after the module's own set-up, so that no script collision object
    // is asked for before that set-up has run.
    Collision2DMessageHooksSlot().Fill({.createCollision2D = &CreateCollision2D});
}

void CleanupPhysics2D()
{
    // Reverse order of InitializePhysics2D: the hook goes first, so scripting cannot call into a
    // module that is being torn down.
    Collision2DMessageHooksSlot().Clear();
    CleanupPhysics2DModule();
}

const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&IPhysics2DSlot>,
    &FilledHook<&Physics2DLoopHooksSlot>,
    &FilledHook<&Collision2DMessageHooksSlot>,
};

// Designated initializers must follow the order in which ModuleDescription declares its members,
// so a new field goes in at its declared place.
const ModuleDescription kPhysics2DModule = {
    .name = "physics2d",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &InitializePhysics2D,
    .cleanup = &CleanupPhysics2D,
    .filledHooks = kFilledHooks,
};
}

// Stands outside the unnamed namespace but can still name kPhysics2DModule, which is visible
// throughout this source file.
NORVA_REGISTER_MODULE(NorvaPhysics2D, kPhysics2DModule)
