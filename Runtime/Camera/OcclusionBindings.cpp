// Internal calls of the managed OcclusionArea (its box) and OcclusionPortal (its
// open flag, passed on to the scene's gate when the portal has one).
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
OcclusionArea& Area(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<OcclusionArea>(self); }
OcclusionPortal& Portal(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<OcclusionPortal>(self); }

void OcclusionArea_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value) { *value = Area(self).GetCenter(); }
void OcclusionArea_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value) { Area(self).SetCenter(*value); }
void OcclusionArea_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value) { *value = Area(self).GetSize(); }
void OcclusionArea_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* value) { Area(self).SetSize(*value); }
bool OcclusionPortal_get_open(ScriptingObjectPtr self) { return Portal(self).GetOpen(); }
void OcclusionPortal_set_open(ScriptingObjectPtr self, bool open) { Portal(self).SetOpen(open); }

// The receiver checks raise managed exceptions, so the calls are entered raw.
const InternalCallEntry kOcclusionInternalCalls[] = {
    {"NorvaEngine.OcclusionArea::INTERNAL_get_center", reinterpret_cast<const void*>(&OcclusionArea_INTERNAL_get_center), true},
    {"NorvaEngine.OcclusionArea::INTERNAL_set_center", reinterpret_cast<const void*>(&OcclusionArea_INTERNAL_set_center), true},
    {"NorvaEngine.OcclusionArea::INTERNAL_get_size", reinterpret_cast<const void*>(&OcclusionArea_INTERNAL_get_size), true},
    {"NorvaEngine.OcclusionArea::INTERNAL_set_size", reinterpret_cast<const void*>(&OcclusionArea_INTERNAL_set_size), true},
    {"NorvaEngine.OcclusionPortal::get_open", reinterpret_cast<const void*>(&OcclusionPortal_get_open), true},
    {"NorvaEngine.OcclusionPortal::set_open", reinterpret_cast<const void*>(&OcclusionPortal_set_open), true},
};

const ModuleDescription kOcclusionBindingsModule = {
    .name = "occlusionbindings",
    .internalCalls = kOcclusionInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaOcclusionBindings, kOcclusionBindingsModule)
