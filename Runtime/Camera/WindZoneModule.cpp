// The wind zones module: the WindZone component and its script properties.
#include "Runtime/Camera/WindZone.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
WindZone& Self(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<WindZone>(self); }

#define WIND_ZONE_PROPERTY(Type, name, Getter, Setter)                                \
    Type WindZone_get_##name(ScriptingObjectPtr self) { return Self(self).Getter(); } \
    void WindZone_set_##name(ScriptingObjectPtr self, Type value) { Self(self).Setter(value); }

WIND_ZONE_PROPERTY(int, mode, GetMode, SetMode)
WIND_ZONE_PROPERTY(float, radius, GetRadius, SetRadius)
WIND_ZONE_PROPERTY(float, windMain, GetWindMain, SetWindMain)
WIND_ZONE_PROPERTY(float, windTurbulence, GetWindTurbulence, SetWindTurbulence)
WIND_ZONE_PROPERTY(float, windPulseMagnitude, GetWindPulseMagnitude, SetWindPulseMagnitude)
WIND_ZONE_PROPERTY(float, windPulseFrequency, GetWindPulseFrequency, SetWindPulseFrequency)

#define WIND_ZONE_CALLS(name)                                                                         \
    {"NorvaEngine.WindZone::get_" #name, reinterpret_cast<const void*>(&WindZone_get_##name), true},  \
    {                                                                                                 \
        "NorvaEngine.WindZone::set_" #name, reinterpret_cast<const void*>(&WindZone_set_##name), true \
    }

// A destroyed zone raises, so the calls are entered raw.
const InternalCallEntry kWindZoneInternalCalls[] = {
    WIND_ZONE_CALLS(mode),
    WIND_ZONE_CALLS(radius),
    WIND_ZONE_CALLS(windMain),
    WIND_ZONE_CALLS(windTurbulence),
    WIND_ZONE_CALLS(windPulseMagnitude),
    WIND_ZONE_CALLS(windPulseFrequency),
};

const char* const kDependencies[] = {"objects", "serialization", "scene"};

const ModuleClassEntry kClasses[] = {
    EngineClassRow<WindZone>(),
};

void CleanupWindZones() { GetWindZones().Clear(); }

const ModuleDescription kWindZonesModule = {
    .name = "windzones",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = kWindZoneInternalCalls,
    .cleanup = &CleanupWindZones,
};
}

NORVA_REGISTER_MODULE(NorvaWindZones, kWindZonesModule)
