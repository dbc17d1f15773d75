// Internal calls of the managed OcclusionArea (its box) and OcclusionPortal (its
// open flag, passed on to the scene's gate when the portal has one).
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Connects the managed occlusion classes to their native objects. Each call resolves its managed
// receiver through Area or Portal, then reads or writes one property. Vectors cross by pointer and
// the open flag by value. The entry table pairs managed names with these functions, and the module
// description carries the table to registration.
OcclusionArea& Area(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<OcclusionArea>(self); }
// A receiver that cannot be resolved raises in the conversion, before the dereference.
OcclusionPortal& Portal(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<OcclusionPortal>(self); }

// Copies the vector into the caller's storage, so a later change of the area does not show there.
void OcclusionArea_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value) { *value = Area(self).GetCenter(); }
// The pointer is read without a test, so it must refer to a vector.
void OcclusionArea_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value) { Area(self).SetCenter(*value); }
void OcclusionArea_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value) { *value = Area(self).GetSize(); }
void OcclusionArea_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* value) { Area(self).SetSize(*value); }
bool OcclusionPortal_get_open(ScriptingObjectPtr self) { return Portal(self).GetOpen(); }
void OcclusionPortal_set_open(ScriptingObjectPtr self, bool open) { Portal(self).SetOpen(open); }

// The receiver checks raise managed exceptions, so the calls are entered raw.
const InternalCallEntry kOcclusionInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.OcclusionArea::INTERNAL_get_center", OcclusionArea_INTERNAL_get_center),
    NORVA_BINDING("NorvaEngine.OcclusionArea::INTERNAL_set_center", OcclusionArea_INTERNAL_set_center),
    NORVA_BINDING("NorvaEngine.OcclusionArea::INTERNAL_get_size", OcclusionArea_INTERNAL_get_size),
    NORVA_BINDING("NorvaEngine.OcclusionArea::INTERNAL_set_size", OcclusionArea_INTERNAL_set_size),
    NORVA_BINDING("NorvaEngine.OcclusionPortal::get_open", OcclusionPortal_get_open),
    NORVA_BINDING("NorvaEngine.OcclusionPortal::set_open", OcclusionPortal_set_open),
};

// The description and its table have static storage and stay valid for the whole run.
const ModuleDescription kOcclusionBindingsModule = {
    .name = "occlusionbindings",
    .internalCalls = kOcclusionInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaOcclusionBindings, kOcclusionBindingsModule)
