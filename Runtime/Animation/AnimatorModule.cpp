// The animator module: the Animator component, its manager in the player
// loop's four animator passes, and the animation interface other modules ask
// for skinned bones.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/KinemoAnimation.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
// Registers the Animator class and connects the module to two slots: one for the animation
// interface, one for the player loop's animator passes. InitializeAnimator fills them and
// CleanupAnimator empties them in reverse order.
const char* const kDependencies[] = {"animation"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<Animator>({.initialize = &Animator::InitializeClass, .cleanup = &Animator::CleanupClass}),
};

// Owned by this module; the slot just lends it out.
IAnimation* g_Interface = nullptr;

// Looks up the manager at call time, so the hooks can be filled without holding a pointer to it.
void FixedPass1() { GetAnimatorManager()->FixedPass1(); }
void FixedPass2() { GetAnimatorManager()->FixedPass2(); }
void Pass1() { GetAnimatorManager()->Pass1(); }
void Pass2() { GetAnimatorManager()->Pass2(); }

void InitializeAnimator()
{
    g_Interface = CreateKinemoAnimation();
    IAnimationSlot().Fill(g_Interface);
    AnimatorLoopHooksSlot().Fill({.fixedPass1 = &FixedPass1, .fixedPass2 = &FixedPass2, .pass1 = &Pass1, .pass2 = &Pass2});
}

void CleanupAnimator()
{
    // The hooks and the slot are cleared before the delete, so neither is left leading to a
    // destroyed interface.
    AnimatorLoopHooksSlot().Clear();
    IAnimationSlot().Clear();
    delete g_Interface;
    g_Interface = nullptr;
}

// Has to name the same slots that InitializeAnimator fills.
const HookSlotAccessor kFilledHooks[] = {
    &FilledHook<&AnimatorLoopHooksSlot>,
    &FilledHook<&IAnimationSlot>,
};

const ModuleDescription kAnimatorModule = {
    .name = "animator",
    .dependencies = kDependencies,
    .classes = kClasses,
    .initialize = &InitializeAnimator,
    .cleanup = &CleanupAnimator,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaAnimator, kAnimatorModule)
