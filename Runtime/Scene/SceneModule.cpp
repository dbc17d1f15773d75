// The scene module: transforms, behaviours and their update managers, delayed calls.
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/Transform.h"

namespace
{
const char* const kDependencies[] = { "objects", "serialization" };

const ModuleClassEntry kClasses[] = {
    { kClassTransform, { &Transform::RegisterClassStatic, InitializeClass_Transform, nullptr, CleanupClass_Transform } },
    { kClassBehaviour, { &Behaviour::RegisterClassStatic, CreateBehaviourManagers, nullptr, DestroyBehaviourManagers } },
    { kClassDelayedCallManager, { &DelayedCallManager::RegisterClassStatic, nullptr, nullptr, nullptr } },
};

HookSlotBase& TransformSlot() { return TransformServicesSlot(); }
const HookSlotAccessor kFilledHooks[] = { &TransformSlot };

const ModuleDescription kSceneModule = {
    "scene", kDependencies, kClasses, {}, nullptr, nullptr, kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaScene, kSceneModule)
