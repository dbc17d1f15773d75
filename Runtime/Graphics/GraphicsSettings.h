// The graphics settings (class 30, global manager slot 6): the shaders that are
// always included in the build. The class's start-up and clean-up bring the
// render manager up and down.
#pragma once

#include <vector>
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Graphics/StoredReference.h"

// The shader class lives with the renderer; these settings only keep the IDs.
extern const char kShaderReferenceType[];
typedef StoredReference<kShaderReferenceType> ShaderReference;

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(GraphicsSettings, GlobalGameManager)

public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // The class's initialisation and clean-up: the render manager's, through the slot below.
    static void InitializeClass();
    static void CleanupClass();

    std::vector<ShaderReference> m_AlwaysIncludedShaders;
};

// The render manager's start-up and shut-down, which the cameras' module
// ("camera") provides. The class phases call them; they run before any module
// starts and after every module has stopped, so the provider fills the slot
// once, when the program loads.
struct GraphicsSettingsClassHooks
{
    void (*initializeRenderManager)() = nullptr;
    void (*cleanupRenderManager)() = nullptr;
};
HookSlot<GraphicsSettingsClassHooks>& GraphicsSettingsClassHooksSlot();

// The manager in slot 6 of the global manager table, or null.
GraphicsSettings* GetGraphicsSettingsPtr();
