// Storage of the player loop's hook table and its provider slots.
#include "Runtime/Core/Player/PlayerLoopHooks.h"

// Hands out function-local statics, each built on the first call of its accessor, so a module's
// initialisation can store hooks here without depending on the order in which source files run
// their static constructors.
PlayerLoopHooks& GetPlayerLoopHooks()
{
    // Its slots start out null, so a hook no module stored reads as null.
    static PlayerLoopHooks s_Hooks;
    return s_Hooks;
}

HookSlot<LoadingLoopHooks>& LoadingLoopHooksSlot()
{
    static HookSlot<LoadingLoopHooks> s_Slot("LoadingLoopHooks", "loading");
    return s_Slot;
}

HookSlot<ScriptLoopHooks>& ScriptLoopHooksSlot()
{
    // The provider name is "scriptcomponents", which can't be derived from the struct's name.
    static HookSlot<ScriptLoopHooks> s_Slot("ScriptLoopHooks", "scriptcomponents");
    return s_Slot;
}

HookSlot<AppShellLoopHooks>& AppShellLoopHooksSlot()
{
    static HookSlot<AppShellLoopHooks> s_Slot("AppShellLoopHooks", "appshell");
    return s_Slot;
}

HookSlot<RenderingLoopHooks>& RenderingLoopHooksSlot()
{
    static HookSlot<RenderingLoopHooks> s_Slot("RenderingLoopHooks", "rendering");
    return s_Slot;
}

HookSlot<GuiLoopHooks>& GuiLoopHooksSlot()
{
    static HookSlot<GuiLoopHooks> s_Slot("GuiLoopHooks", "gui");
    return s_Slot;
}

HookSlot<ParticleLoopHooks>& ParticleLoopHooksSlot()
{
    static HookSlot<ParticleLoopHooks> s_Slot("ParticleLoopHooks", "particles");
    return s_Slot;
}
