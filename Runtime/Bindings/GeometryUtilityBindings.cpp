// Internal calls of the managed GeometryUtility: boxes against script plane arrays.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Mono/ScriptingExceptions.h"

namespace
{
// Every plane of the array is tested, in order (a script's array of six gets mask 63).
bool GeometryUtility_TestPlanesAABB(ScriptingArrayPtr planes, const AABB* bounds)
{
    CheckNotNullOrRaise(planes);
    const int count = GetScriptingArrayLength(planes);
    if (count == 0)
        return true;
    const Plane* first = static_cast<const Plane*>(GetScriptingArrayElementAddressSized(planes, 0, sizeof(Plane)));
    return TestPlanesAABB(first, count, *bounds);
}

const InternalCallEntry kGeometryUtilityInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB", GeometryUtility_TestPlanesAABB),
};

const ModuleDescription kGeometryUtilityBindingsModule = {
    .name = "geometryutilitybindings",
    .internalCalls = kGeometryUtilityInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGeometryUtility, kGeometryUtilityBindingsModule)
