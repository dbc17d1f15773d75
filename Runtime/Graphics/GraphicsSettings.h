// The graphics settings (class 30, global manager slot 6): the shaders that are
// always included in the build.
#pragma once

#include <vector>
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

    std::vector<ShaderReference> m_AlwaysIncludedShaders;
};

// The manager in slot 6 of the global manager table, or null.
GraphicsSettings* GetGraphicsSettingsPtr();
