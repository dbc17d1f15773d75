// The player loop's hook slots.
#include "Runtime/Player/PlayerLoopHooks.h"

// Defines one hook slot per provider module; these tables are how the core calls into modules that
// it does not link against directly. Each line ties an accessor to its table type, the table's
// name and the name of the provider that fills it. Callers fetch the table through the accessor
// and test the member they need before calling it, because a provider may be absent or may leave
// an entry null.
NORVA_DEFINE_HOOK_SLOT(AnimatorLoopHooksSlot, AnimatorLoopHooks, "AnimatorLoopHooks", "animator")
NORVA_DEFINE_HOOK_SLOT(LegacyAnimationLoopHooksSlot, LegacyAnimationLoopHooks, "LegacyAnimationLoopHooks", "animation")
NORVA_DEFINE_HOOK_SLOT(PhysicsLoopHooksSlot, PhysicsLoopHooks, "PhysicsLoopHooks", "physics")
NORVA_DEFINE_HOOK_SLOT(Physics2DLoopHooksSlot, Physics2DLoopHooks, "Physics2DLoopHooks", "physics2d")
NORVA_DEFINE_HOOK_SLOT(NavigationLoopHooksSlot, NavigationLoopHooks, "NavigationLoopHooks", "navigation")
NORVA_DEFINE_HOOK_SLOT(CanvasLoopHooksSlot, CanvasLoopHooks, "CanvasLoopHooks", "canvas")
NORVA_DEFINE_HOOK_SLOT(LoadingLoopHooksSlot, LoadingLoopHooks, "LoadingLoopHooks", "loading")
NORVA_DEFINE_HOOK_SLOT(ScriptLoopHooksSlot, ScriptLoopHooks, "ScriptLoopHooks", "scriptcomponents")
NORVA_DEFINE_HOOK_SLOT(AppShellLoopHooksSlot, AppShellLoopHooks, "AppShellLoopHooks", "appshell")
NORVA_DEFINE_HOOK_SLOT(RenderingLoopHooksSlot, RenderingLoopHooks, "RenderingLoopHooks", "rendering")
NORVA_DEFINE_HOOK_SLOT(RenderTextureLoopHooksSlot, RenderTextureLoopHooks, "RenderTextureLoopHooks", "rendertextureloop")
NORVA_DEFINE_HOOK_SLOT(GuiLoopHooksSlot, GuiLoopHooks, "GuiLoopHooks", "gui")
NORVA_DEFINE_HOOK_SLOT(TextLayoutLoopHooksSlot, TextLayoutLoopHooks, "TextLayoutLoopHooks", "textlayoutloop")
NORVA_DEFINE_HOOK_SLOT(ParticleLoopHooksSlot, ParticleLoopHooks, "ParticleLoopHooks", "particles")
