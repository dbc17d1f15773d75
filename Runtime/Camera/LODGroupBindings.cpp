// Internal calls of the managed LODGroup: its reference point and size, its
// levels, bounds recalculation and forced levels.
#include "Runtime/Camera/LODGroupBindings.h"

#include <algorithm>
#include <vector>
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
// Resolves the native group behind a managed LODGroup. Each call below passes its receiver through
// here, so one without a native object raises a managed exception before anything is read or
// written.
LODGroup& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<LODGroup>(self); }

// The vector travels through a pointer supplied by the managed side, so the result is written
// there instead of being returned.
void LODGroup_INTERNAL_get_localReferencePoint(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalReferencePoint();
}
void LODGroup_INTERNAL_set_localReferencePoint(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalReferencePoint(*value);
}
float LODGroup_Get_size(ScriptingObjectPtr self) { return Self(self).GetSize(); }
void LODGroup_Set_size(ScriptingObjectPtr self, float size) { Self(self).SetSize(size); }
int LODGroup_Get_lodCount(ScriptingObjectPtr self) { return Self(self).GetLODCount(); }
bool LODGroup_Get_enabled(ScriptingObjectPtr self) { return Self(self).GetEnabled(); }
void LODGroup_Set_enabled(ScriptingObjectPtr self, bool enabled) { Self(self).SetEnabled(enabled); }
void LODGroup_RecalculateBounds(ScriptingObjectPtr self) { Self(self).RecalculateBounds(); }

// Has to agree with kMaximumLODLevels of the manager, whose entries hold that many distances.
constexpr int kMaxLODs = 8;

// Builds the complete native list first and hands it over only when each level has passed, so a
// rejected array leaves the group's current levels and bounds untouched. An array of length 0
// passes on an empty list.
void LODGroup_SetLODS(ScriptingObjectPtr self, ScriptingArrayPtr levels)
{
    LODGroup& group = Self(self);
    int count = GetScriptingArrayLengthOrZero(levels);
    if (count > kMaxLODs)
    {
        WarningStringObject(
            FormatString("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", kMaxLODs),
            group.GetInstanceID());
        count = kMaxLODs;
    }
    // The elements are ScriptingLOD structures stored inline, so the step between them comes from
    // the array's own class. With a count of 0 the class is not read at all.
    const int elementSize =
        count > 0 ? GetScriptingArrayElementSize(GetScriptingObjectClass(reinterpret_cast<ScriptingObjectPtr>(levels))) : 0;
    std::vector<LOD> lods(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingLOD& level =
            *static_cast<const ScriptingLOD*>(GetScriptingArrayElementAddressSized(levels, i, elementSize));
        const float height = std::clamp(level.screenRelativeHeight, 0.0f, 1.0f);
        // Heights must fall strictly from level to level after clamping. 0.6, 0.3, 0.3 fails at
        // the third level; 1.5 followed by 1.2 fails too, because both become 1. The first level
        // has nothing to be compared with.
        if (i >= 1 && height >= lods[size_t(i) - 1].screenRelativeHeight)
        {
            ErrorStringObject(
                "SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher "
                "detail LOD level.",
                group.GetInstanceID());
            return;
        }
        LOD& lod = lods[size_t(i)];
        lod.screenRelativeHeight = height;
        const int rendererCount = GetScriptingArrayLengthOrZero(level.renderers);
        lod.renderers.resize(size_t(rendererCount));
        for (int r = 0; r < rendererCount; ++r)
            lod.renderers[size_t(r)].renderer =
                PPtr<Renderer>(ScriptingObjectToObject<Renderer>(GetScriptingArrayElementObject(level.renderers, r)));
    }
    group.SetLODs(lods);
    // The bounds depend on the renderers the levels list, so this must follow SetLODs; called
    // earlier, it would measure the old renderers.
    group.RecalculateBounds();
}

void LODGroup_ForceLOD(ScriptingObjectPtr self, int index) { Self(self).ForceLOD(index); }

// The receiver check raises a managed exception, so the calls are entered raw.
const InternalCallEntry kLODGroupInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.LODGroup::INTERNAL_get_localReferencePoint", LODGroup_INTERNAL_get_localReferencePoint),
    NORVA_BINDING("NorvaEngine.LODGroup::INTERNAL_set_localReferencePoint", LODGroup_INTERNAL_set_localReferencePoint),
    NORVA_BINDING("NorvaEngine.LODGroup::get_size", LODGroup_Get_size),
    NORVA_BINDING("NorvaEngine.LODGroup::set_size", LODGroup_Set_size),
    NORVA_BINDING("NorvaEngine.LODGroup::get_lodCount", LODGroup_Get_lodCount),
    NORVA_BINDING("NorvaEngine.LODGroup::get_enabled", LODGroup_Get_enabled),
    NORVA_BINDING("NorvaEngine.LODGroup::set_enabled", LODGroup_Set_enabled),
    NORVA_BINDING("NorvaEngine.LODGroup::RecalculateBounds", LODGroup_RecalculateBounds),
    NORVA_BINDING("NorvaEngine.LODGroup::SetLODS", LODGroup_SetLODS),
    NORVA_BINDING("NorvaEngine.LODGroup::ForceLOD", LODGroup_ForceLOD),
};

}

std::span<const InternalCallEntry> GetLODGroupInternalCalls() { return kLODGroupInternalCalls; }
