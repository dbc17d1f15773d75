// The graphics settings (class 30, global manager slot 6): the shaders that are
// always included in the build.
#pragma once

#include <vector>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialization/TransferBase.h"

// A shader reference as stored: one instance ID, type "PPtr<Shader>". The
// shader class lives with the renderer; these settings only keep the IDs.
struct ShaderReference
{
    int32_t instanceID = 0;
};

template<>
struct SerializeTraits<ShaderReference>
{
    static const char* GetTypeString() { return "PPtr<Shader>"; }
    static constexpr uint32_t kMinimumBinarySize = 8;
    template<class TransferFunction>
    static void Transfer(ShaderReference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};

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
