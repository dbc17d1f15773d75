// The module interfaces' slots.
#include "Runtime/Objects/ModuleInterfaces.h"

// Defines the accessors that ModuleInterfaces.h declares, giving each slot its interface type, its
// printed name and its providing module; CheckHookSlots compares that last string with
// ModuleDescription::name, so the two must match exactly.
NORVA_DEFINE_HOOK_SLOT(IAudioSlot, IAudio*, "IAudio", "audio")
NORVA_DEFINE_HOOK_SLOT(IPhysicsSlot, IPhysics*, "IPhysics", "physics")
NORVA_DEFINE_HOOK_SLOT(IRaycastSlot, IRaycast*, "IRaycast", "physics")
NORVA_DEFINE_HOOK_SLOT(IPhysics2DSlot, IPhysics2D*, "IPhysics2D", "physics2d")
NORVA_DEFINE_HOOK_SLOT(ITerrainManagerSlot, ITerrainManager*, "ITerrainManager", "terrain")
NORVA_DEFINE_HOOK_SLOT(IAnimationSlot, IAnimation*, "IAnimation", "animator")
NORVA_DEFINE_HOOK_SLOT(IAnimationStateNetworkProviderSlot, IAnimationStateNetworkProvider*, "IAnimationStateNetworkProvider",
                       "animation")
