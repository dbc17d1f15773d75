// Internal calls of the managed LODGroup: bounds recalculation and forced levels.
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupBindings.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
LODGroup& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<LODGroup>(self); }

void LODGroup_RecalculateBounds(ScriptingObjectPtr self) { Self(self).RecalculateBounds(); }

void LODGroup_ForceLOD(ScriptingObjectPtr self, int index) { Self(self).ForceLOD(index); }

// The receiver check raises a managed exception, so the calls are entered raw.
const InternalCallEntry kLODGroupInternalCalls[] = {
    {"NorvaEngine.LODGroup::RecalculateBounds", reinterpret_cast<const void*>(&LODGroup_RecalculateBounds), true},
    {"NorvaEngine.LODGroup::ForceLOD", reinterpret_cast<const void*>(&LODGroup_ForceLOD), true},
};
}

std::span<const InternalCallEntry> GetLODGroupInternalCalls() { return kLODGroupInternalCalls; }
