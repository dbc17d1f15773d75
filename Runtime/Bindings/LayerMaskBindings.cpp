// Internal calls of the managed LayerMask: layer names from the tag manager's tables.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Objects/TagManager.h"

namespace
{
// Outside 0..31 the tag manager reports "Layer index out of bounds" and answers "".
ScriptingStringPtr LayerMask_LayerToName(int layer)
{
    return CreateScriptingStringFromStdString(LayerToString(static_cast<uint32_t>(layer)));
}

int LayerMask_NameToLayer(ICallString name) { return StringToLayer(name.ToStdString()); }

const InternalCallEntry kLayerMaskInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.LayerMask::LayerToName", LayerMask_LayerToName),
    NORVA_BINDING("NorvaEngine.LayerMask::NameToLayer", LayerMask_NameToLayer),
};

const ModuleDescription kLayerMaskBindingsModule = {
    .name = "layermaskbindings",
    .internalCalls = kLayerMaskInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsLayerMask, kLayerMaskBindingsModule)
