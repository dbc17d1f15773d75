// What the level operation needs from the player: the single-level load step
// and the player-wide steps around a level change. Provider "player".
#pragma once

#include <string>
#include "Runtime/Objects/ModuleRegistry.h"

class LoadAwakeQueue;

struct LevelLoadServices
{
    // The main-thread completion of a single (non-additive) level load; it runs
    // UnloadPreviousLevel and CompleteSingleLevel.
    void (*loadLevelSingle)(int levelIndex, const std::string& levelPath, LoadAwakeQueue& queue);
    // Resets the platform input state before a level completes.
    void (*resetPlatformInput)();
    // The engine-wide clean-up after a level change (unused assets and the rest).
    void (*cleanupAfterLevelChange)();
    // After the first level: applies the current quality level.
    void (*applyQualitySettings)();
};

HookSlot<LevelLoadServices>& LevelLoadServicesSlot();
inline LevelLoadServices& GetLevelLoadServices() { return LevelLoadServicesSlot().Table(); }
