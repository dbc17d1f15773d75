// The wind zones module: the WindZone component and its script properties.
#include "Runtime/Camera/WindZone.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Exposes the zone's settings to scripts and registers the component with the engine. A script
// call enters through a function named in the internal call table, which uses Self to get from the
// script object to the native zone and then forwards to a getter or setter. The descriptor ties
// the call table, the class row, the dependencies and the cleanup together, and the registration
// macro at the end takes it.
WindZone& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<WindZone>(self); }

// WIND_ZONE_PROPERTY(float, radius, GetRadius, SetRadius) defines WindZone_get_radius and
// WindZone_set_radius. The binding table below refers to these pasted names, so a property renamed
// here must be renamed there too.
#define WIND_ZONE_PROPERTY(Type, name, Getter, Setter)                                \
    Type WindZone_get_##name(ScriptingObjectPtr self) { return Self(self).Getter(); } \
    void WindZone_set_##name(ScriptingObjectPtr self, Type value) { Self(self).Setter(value); }

WIND_ZONE_PROPERTY(int, mode, GetMode, SetMode)
WIND_ZONE_PROPERTY(float, radius, GetRadius, SetRadius)
WIND_ZONE_PROPERTY(float, windMain, GetWindMain, SetWindMain)
WIND_ZONE_PROPERTY(float, windTurbulence, GetWindTurbulence, SetWindTurbulence)
WIND_ZONE_PROPERTY(float, windPulseMagnitude, GetWindPulseMagnitude, SetWindPulseMagnitude)
WIND_ZONE_PROPERTY(float, windPulseFrequency, GetWindPulseFrequency, SetWindPulseFrequency)

// A destroyed zone raises, so the calls are entered raw.
const InternalCallEntry kWindZoneInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.WindZone::get_mode", WindZone_get_mode),
    NORVA_BINDING("NorvaEngine.WindZone::set_mode", WindZone_set_mode),
    NORVA_BINDING("NorvaEngine.WindZone::get_radius", WindZone_get_radius),
    NORVA_BINDING("NorvaEngine.WindZone::set_radius", WindZone_set_radius),
    NORVA_BINDING("NorvaEngine.WindZone::get_windMain", WindZone_get_windMain),
    NORVA_BINDING("NorvaEngine.WindZone::set_windMain", WindZone_set_windMain),
    NORVA_BINDING("NorvaEngine.WindZone::get_windTurbulence", WindZone_get_windTurbulence),
    NORVA_BINDING("NorvaEngine.WindZone::set_windTurbulence", WindZone_set_windTurbulence),
    NORVA_BINDING("NorvaEngine.WindZone::get_windPulseMagnitude", WindZone_get_windPulseMagnitude),
    NORVA_BINDING("NorvaEngine.WindZone::set_windPulseMagnitude", WindZone_set_windPulseMagnitude),
    NORVA_BINDING("NorvaEngine.WindZone::get_windPulseFrequency", WindZone_get_windPulseFrequency),
    NORVA_BINDING("NorvaEngine.WindZone::set_windPulseFrequency", WindZone_set_windPulseFrequency),
};

const char* const kDependencies[] = {"objects", "serialization", "scene"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<WindZone>(),
};

// The list is a static in another source file and is not owned by the module, so it is emptied
// here explicitly.
void CleanupWindZones() { GetWindZones().Clear(); }

// Designated initializers have to follow the order in which ModuleDescription declares its
// members.
const ModuleDescription kWindZonesModule = {
    .name = "windzones",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = kWindZoneInternalCalls,
    .cleanup = &CleanupWindZones,
};
}

NORVA_REGISTER_MODULE(NorvaWindZones, kWindZonesModule)
