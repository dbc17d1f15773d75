// The animation module: the Animation component, the clip, the avatar with its
// human vocabulary, the controllers, the legacy animation manager in both
// player-loop calls, the clip-changed callback and the animation-state network
// provider.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/EngineAnimationBindings.h"
#include "Runtime/Animation/Kinemo/ControllerConstant.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
const char* const kDependencies[] = {"objects", "scene", "scripting", "playerloop", "camera", "sprites"};

// Only the two controller rows pass an initialize function; the other classes use the default row.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<Animation>(),
    EngineClassRow<Motion>(),
    EngineClassRow<AnimationClip>(),
    EngineClassRow<Avatar>(),
    EngineClassRow<RuntimeAnimatorController>(),
    EngineClassRow<AnimatorController>({.initialize = &AnimatorController::InitializeClass}),
    EngineClassRow<AnimatorOverrideController>({.initialize = &AnimatorOverrideController::InitializeClass}),
};

// Owned by this module: InitializeAnimation creates it and CleanupAnimation deletes it. The slot
// only receives the pointer.
AnimationStateNetworkProvider* g_NetworkProvider = nullptr;

// Serves as both the update and the fixed hook, and does nothing while no manager exists.
void UpdateLegacyAnimation()
{
    if (LegacyAnimationManager* manager = GetLegacyAnimationManager())
        manager->Update();
}

// Builds the services before anything can call them. The binding cache must exist before the
// engine bindings are registered into it, and the loop hooks are filled last, when the manager
// they drive is in place.
void InitializeAnimation()
{
    kinemo::RegisterControllerConstantFieldConversions();
    kinemo::RegisterAvatarConstantFieldConversions();
    kinemo::RegisterStateConstantFieldConversions();
    HumanTrait::InitializeNames();
    CreateLegacyAnimationManager();
    CreateLegacyCurveBinder();
    CreateGenericBindingCache();
    RegisterEngineAnimationBindings(GetGenericBindingCache());
    SetClipChangedCallback(&AnimationState::OnLegacyClipChanged);
    g_NetworkProvider = new AnimationStateNetworkProvider();
    IAnimationStateNetworkProviderSlot().Fill(g_NetworkProvider);
    LegacyAnimationLoopHooksSlot().Fill({.update = &UpdateLegacyAnimation, .fixedHook = &UpdateLegacyAnimation});
}

// Starts by cutting the outside callers off: the loop hooks go first, and the provider's slot is
// cleared before the provider is deleted, so neither leads to a destroyed object.
void CleanupAnimation()
{
    LegacyAnimationLoopHooksSlot().Clear();
    IAnimationStateNetworkProviderSlot().Clear();
    delete g_NetworkProvider;
    g_NetworkProvider = nullptr;
    // Removed before the caches and the manager go, so a clip change during the rest of the
    // cleanup no longer reaches the animation states.
    SetClipChangedCallback(nullptr);
    DestroyGenericBindingCache();
    CleanupEngineAnimationBindings();
    DestroyLegacyCurveBinder();
    DestroyLegacyAnimationManager();
    HumanTrait::CleanupNames();
}

// Lists the slots InitializeAnimation fills. Keep the two in step when a hook is added or removed.
const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&LegacyAnimationLoopHooksSlot>,
    &FilledHook<&IAnimationStateNetworkProviderSlot>,
};

const ModuleDescription kAnimationModule = {
    .name = "animation",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &InitializeAnimation,
    .cleanup = &CleanupAnimation,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaAnimation, kAnimationModule)
