// Internal calls of the managed GeometryUtility: frustum planes of a matrix and
// boxes against script plane arrays.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Mono/ScriptingExceptions.h"

namespace
{
// Six planes into the first six elements; a shorter array would be written past
// its end, so it is refused before anything is written.
void GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(ScriptingArrayPtr planes, const Matrix4x4f* worldToClip)
{
    if (GetScriptingArrayLengthOrZero(planes) < 6)
        RaiseArgumentException("Frustum planes need an array of six planes");
    Plane* out = static_cast<Plane*>(GetScriptingArrayElementAddressSized(planes, 0, sizeof(Plane)));
    ExtractProjectionPlanes(*worldToClip, out);
}

// Every plane of the array is tested, in order (a script's array of six gets
// mask 63); a null or empty array rejects nothing.
bool GeometryUtility_TestPlanesAABB(ScriptingArrayPtr planes, const AABB* bounds)
{
    const int count = GetScriptingArrayLengthOrZero(planes);
    if (count == 0)
        return true;
    const Plane* first = static_cast<const Plane*>(GetScriptingArrayElementAddressSized(planes, 0, sizeof(Plane)));
    return TestPlanesAABB(first, count, *bounds);
}

const InternalCallEntry kGeometryUtilityInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
                  GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes),
    NORVA_BINDING("NorvaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB", GeometryUtility_TestPlanesAABB),
};

const ModuleDescription kGeometryUtilityBindingsModule = {
    .name = "geometryutilitybindings",
    .internalCalls = kGeometryUtilityInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGeometryUtility, kGeometryUtilityBindingsModule)
