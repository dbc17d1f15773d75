// The graphics settings' one field and its transfer.
#include "Runtime/Graphics/GraphicsSettings.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Stores the list of shader references through Transfer and hands the class's start-up and
// clean-up to the functions held in the hook slot. A phase whose function is unset does nothing.
const char kShaderReferenceType[] = "PPtr<Shader>";

NORVA_DEFINE_HOOK_SLOT(GraphicsSettingsClassHooksSlot, GraphicsSettingsClassHooks, "GraphicsSettingsClassHooks", "camera")

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored data, with the base class's part first.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Reading replaces the list with exactly the stored count.
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
IMPLEMENT_ENGINE_CLASS(GraphicsSettings)

void GraphicsSettings::InitializeClass()
{
    if (auto initialize = GraphicsSettingsClassHooksSlot().Table().initializeRenderManager)
        initialize();
}

void GraphicsSettings::CleanupClass()
{
    if (auto cleanup = GraphicsSettingsClassHooksSlot().Table().cleanupRenderManager)
        cleanup();
}

// The cast is unchecked and relies on this manager slot holding only a GraphicsSettings.
GraphicsSettings* GetGraphicsSettingsPtr() { return static_cast<GraphicsSettings*>(GetManagerFromContext(kGraphicsSettings)); }
