// Internal calls of the managed math types. Value types arrive by pointer; each
// call applies its thresholds and fallbacks and hands the work to the core math.
#include "Runtime/Bindings/MathBindings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "Runtime/Camera/LODGroupBindings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/VectorUtility.h"
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshBindings.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureBindings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/ManagedRecordLayouts.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Lines the log reports of this file carry; logs and tests rely on them.
constexpr int kZeroLookRotationLine = 70;

// Maps t into 0..1: -0.5 gives 0 and 1.5 gives 1. A NaN fails both comparisons and comes back as
// NaN, so it is not turned into a bound.
float Clamp01(float t) { return t < 0.0f ? 0.0f : std::min(t, 1.0f); }

// Normalised copy of q; the identity when q is shorter than the length threshold.
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    // The division needs a length well above zero, so an all-zero quaternion becomes the identity
    // instead of NaN components.
    const float length = Magnitude(q);
    if (length < kEpsilon)
        return Quaternionf::identity();
    return q / length;
}

// Shared by Quaternion_AngleAxis and Quaternion_AxisAngle, which differ only in the unit of their
// angle. half is half the rotation angle in radians, and axis may have any length above the
// threshold. With axis (0, 2, 0) and half = pi/4 the sine is 0.7071, v is (0, 1.4142, 0) / 2 = (0,
// 0.7071, 0) and w is 0.7071: a quarter turn about y.
Quaternionf AxisAngleFromHalfAngle(const Vector3f& axis, float half)
{
    const float length = Magnitude(axis);
    // Written as a negated "greater than" so that a NaN length also ends in the identity; a plain
    // "less than" test would let it through.
    if (!(length > 0.000001f))
        return Quaternionf::identity();
    const Vector3f v = axis * std::sin(half) / length;
    return Quaternionf(v.x, v.y, v.z, std::cos(half));
}

// Vector3

Vector3f Vector3_Slerp(const Vector3f* from, const Vector3f* to, float t) { return SlerpVector3(*from, *to, Clamp01(t)); }

// Two vectors are left entirely to the core routine. The three-vector form below is spelled out
// here with its own fallbacks, so a change to one does not reach the other.
void Vector3_OrthoNormalize2(Vector3f* a, Vector3f* b) { OrthoNormalize(a, b); }

// Gram-Schmidt in place: a keeps its direction, b loses its part along a, and c loses its parts
// along both. The order gives a priority over b and b over c. Each step has a fallback for a
// vector with nothing left: a = (2, 0, 0), b = (1, 1, 0), c = (0, 0, 0) becomes (1, 0, 0), (0, 1,
// 0) and, by the cross product, (0, 0, 1).
void Vector3_OrthoNormalize3(Vector3f* a, Vector3f* b, Vector3f* c)
{
    // a has to be unit length before b is reduced, since a * Dot(a, b) is the projection of b only
    // for a unit a.
    const float aLength = Magnitude(*a);
    *a = aLength > kEpsilon ? *a / aLength : Vector3f(1.0f, 0.0f, 0.0f);

    *b = *b - *a * Dot(*a, *b);
    // What remains of b is close to zero when b was parallel to a or zero itself; a perpendicular
    // of a then takes its place.
    const float bLength = Magnitude(*b);
    *b = bLength > kEpsilon ? *b / bLength : OrthoNormalVectorFast(*a);

    // Both projections are taken with the incoming c.
    const float onA = Dot(*a, *c);
    // Since a and b are perpendicular unit vectors by now, removing the part along one leaves the
    // part along the other unchanged, so both can be measured first and subtracted together.
    const float onB = Dot(*b, *c);
    *c = *c - *a * onA - *b * onB;
    // A c lying in the plane of a and b leaves nothing to scale. Otherwise c stays on the side it
    // came from: with a and b along x and y, c = (0, 0, -3) gives (0, 0, -1), while the fallback
    // gives (0, 0, 1).
    const float cLength = Magnitude(*c);
    *c = cLength > kEpsilon ? *c / cLength : Cross(*a, *b);
}

Vector3f Vector3_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    // Both limits go on as they come, with no clamping at this level, unlike the t of the
    // interpolation calls.
    return RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}

// Quaternion

Quaternionf Quaternion_AngleAxis(float angle, const Vector3f* axis)
{
    // The angle is in degrees here: it becomes a fraction of a turn, then radians, then half of
    // that. For 90 this is 0.25, 1.5708 and 0.7854.
    return AxisAngleFromHalfAngle(*axis, angle / 360.0f * 2.0f * kPI * 0.5f);
}

// Takes radians, where Quaternion_AngleAxis takes degrees, so only the halving remains to be done.
Quaternionf Quaternion_AxisAngle(const Vector3f* axis, float angle) { return AxisAngleFromHalfAngle(*axis, angle * 0.5f); }

Quaternionf Quaternion_FromToRotation(const Vector3f* from, const Vector3f* to) { return FromToQuaternion(*from, *to); }

// Tries three answers in turn: the full rotation from forward and upwards, then a rotation that
// honours forward alone, then the identity with a log message. The message appears only when the
// first attempt fails and forward is also too short to have a direction.
Quaternionf Quaternion_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    Quaternionf q = Quaternionf::identity();
    // q counts as a result only when the helper returns true; on failure the code below either
    // overwrites it or returns a fresh identity.
    if (LookRotationToQuaternion(*forward, *upwards, &q))
        return q;
    // Forward may still be usable when the pair with upwards is not. In that case upwards is
    // dropped and the roll about forward is whatever the turn from +z produces.
    const float length = Magnitude(*forward);
    if (length > kEpsilon)
    {
        Matrix3x3f m;
        // Forward is divided by its length, so both vectors handed over are unit length: (0, 0, 5)
        // is passed as (0, 0, 1).
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), *forward / length, m);
        MatrixToQuaternion(m, q);
        return q;
    }
    // The line number is a fixed constant rather than __LINE__, so edits that move this code do
    // not change the report. Logging can run managed callbacks, which is why the table below
    // enters this function with NORVA_BINDING.
    LogInfo("Look rotation viewing vector is zero", kZeroLookRotationLine);
    return Quaternionf::identity();
}

Quaternionf Quaternion_Slerp(const Quaternionf* a, const Quaternionf* b, float t) { return Slerp(*a, *b, Clamp01(t)); }

// Same core call as Quaternion_Slerp without the clamp, so a t of 1.5 or -0.5 reaches it
// unchanged.
Quaternionf Quaternion_UnclampedSlerp(const Quaternionf* a, const Quaternionf* b, float t) { return Slerp(*a, *b, t); }

// Blends the four components in a straight line and scales the sum back to unit length. This
// follows the same path as a slerp but not at constant angular speed.
Quaternionf Quaternion_Lerp(const Quaternionf* a, const Quaternionf* bIn, float t)
{
    t = Clamp01(t);
    // q and -q are the same rotation, so b is flipped onto the side of a to take the shorter way
    // round. For a = (0, 0, 0, 1) and b = (0, 0, 0, -1) the blend therefore stays at the identity
    // for every t.
    const Quaternionf b = Dot(*a, *bIn) < 0.0f ? -*bIn : *bIn;
    const Quaternionf blend = *a + (b - *a) * t;
    // With unit inputs and a dot product of zero or more, the blend is never shorter than about
    // 0.707, reached at t = 0.5 with a dot product of 0. Without the flip above, opposite inputs
    // would meet at zero length here.
    return blend / Magnitude(blend);
}

// The conjugate equals the inverse only for a unit quaternion. Nothing is normalised, so the
// result has the length of the input.
Quaternionf Quaternion_Inverse(const Quaternionf* q) { return Conjugate(*q); }

// Normalising first makes the angles independent of the quaternion's scale, and an all-zero
// quaternion is read as the identity.
Vector3f Quaternion_ToEulerRad(const Quaternionf* q) { return QuaternionToEuler(NormalizeSafe(*q)); }

Quaternionf Quaternion_FromEulerRad(const Vector3f* euler) { return EulerToQuaternion(*euler); }

void Quaternion_ToAxisAngleRad(const Quaternionf* q, Vector3f* axis, float* angle)
{
    // The arc cosine and the square root below assume a unit quaternion, for which w is the cosine
    // of the half angle and sqrt(1 - w * w) its sine.
    const Quaternionf n = NormalizeSafe(*q);
    *angle = 2.0f * std::acos(n.w);
    // Near a zero angle the sine of the half angle vanishes and no axis can be recovered, so x is
    // returned by convention. Otherwise the sine scales the vector part back to unit length: n =
    // (0, 0.7071, 0, 0.7071) gives an angle of 1.5708 and the axis (0, 1, 0).
    if (std::fabs(*angle) < 0.000001f)
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
    else
        *axis = Vector3f(n.x, n.y, n.z) / std::sqrt(1.0f - n.w * n.w);
}

// Matrix4x4

Matrix4x4f Matrix4x4_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result;
    InvertMatrix4x4_Full(*m, result);
    return result;
}

// Same routine as Matrix4x4_Inverse, which drops the success flag. This call hands the flag to the
// caller and writes straight into the caller's matrix.
bool Matrix4x4_Invert(const Matrix4x4f* m, Matrix4x4f* result) { return InvertMatrix4x4_Full(*m, *result); }

Matrix4x4f Matrix4x4_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f result;
    // Storage is by columns, so row r, column c sits at r + 4 * c. For r = 1, c = 2 the loop
    // writes element 9 (m12) from element 6 (m21). Writing to a separate matrix keeps the source
    // elements intact while they are still to be read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m_Data[r + 4 * c] = m->m_Data[c + 4 * r];
    return result;
}

bool Matrix4x4_IsIdentity(const Matrix4x4f* self)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const float expected = r == c ? 1.0f : 0.0f;
            // Each element may be off by less than kEpsilon. The negated test makes a NaN element
            // count as different, and the first mismatch ends the search.
            if (!(std::fabs(self->m_Data[r + 4 * c] - expected) < kEpsilon))
                return false;
        }
    }
    return true;
}

Matrix4x4f Matrix4x4_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}

Matrix4x4f Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

Matrix4x4f Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}

// Bounds

bool Bounds_Contains(const AABB* bounds, const Vector3f* point) { return bounds->IsInside(*point); }

// The core routine takes the point first, the managed call the bounds first.
float Bounds_SqrDistance(const AABB* bounds, const Vector3f* point) { return SqrDistancePointAABB(*point, *bounds); }

bool Bounds_IntersectRay(const Ray* ray, const AABB* bounds, float* distance)
{
    return IntersectRayAABB(*ray, *bounds, distance);
}

// Mathf: the integer arithmetic is unsigned 32-bit and wraps.

int Mathf_NextPowerOfTwo(int value)
{
    // Subtracting one first keeps exact powers unchanged: 64 becomes 63 and ends as 64 again. The
    // shifts then copy the top set bit into all lower ones, so adding one carries to the next
    // power. For 100: 99, then 103 after the shift by 4, 127 after the shift by 2, and 128 at the
    // end.
    uint32_t v = uint32_t(value) - 1U;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    // Zero wraps to all ones and back to 0, and negative values other than the lowest int also
    // give 0. Values above 2^30 round up to 2^31, which comes back as the lowest int.
    return int(v + 1U);
}

int Mathf_ClosestPowerOfTwo(int value)
{
    // Kept unsigned so that a next power of 2^31 is not seen as negative when it is halved or
    // compared.
    const uint32_t next = uint32_t(Mathf_NextPowerOfTwo(value));
    const uint32_t previous = next >> 1;
    // The lower power wins only when strictly nearer, so ties go up: 5 is 1 from 4 and 3 from 8
    // and gives 4, while 6 is 2 from both and gives 8. An exact power has a distance of 0 to next
    // and returns itself.
    if (uint32_t(value) - previous < next - uint32_t(value))
        return int(previous);
    return int(next);
}

// value - 1 flips the lowest set bit and those below it, so the AND is zero when at most one bit
// is set. 12 & 11 is 8, hence false; 8 & 7 is 0, hence true. Zero also yields true.
bool Mathf_IsPowerOfTwo(int value) { return (uint32_t(value) & (uint32_t(value) - 1U)) == 0; }

float Mathf_GammaToLinearSpace(float value) { return GammaToLinearSpace(value); }

float Mathf_LinearToGammaSpace(float value) { return LinearToGammaSpace(value); }

// Shifts and scales the noise so that -0.69 maps to 0 and 0.793 to 1; a noise value of 0 gives
// about 0.465. There is no clamp, so noise beyond those ends would leave 0..1.
float Mathf_PerlinNoise(float x, float y) { return (PerlinNoise2D(x, y) + 0.69f) / 1.483f; }

// Mono finds an internal call by its full name, so each string must match the managed declaration,
// and the function's parameters must match the managed signature. A function added here that can
// log or otherwise enter managed code belongs under NORVA_BINDING, as LookRotation shows.
const InternalCallEntry kMathInternalCalls[] = {
    NORVA_ICALL("NorvaEngine.Vector3::INTERNAL_CALL_Slerp", Vector3_Slerp),
    NORVA_ICALL("NorvaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2", Vector3_OrthoNormalize2),
    NORVA_ICALL("NorvaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3", Vector3_OrthoNormalize3),
    NORVA_ICALL("NorvaEngine.Vector3::INTERNAL_CALL_RotateTowards", Vector3_RotateTowards),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_AngleAxis),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_AxisAngle", Quaternion_AxisAngle),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_FromToRotation", Quaternion_FromToRotation),
    // It may log, and the log reaches the script log callback, which enters
    // managed code: entered raw like the calls that create managed objects.
    NORVA_BINDING("NorvaEngine.Quaternion::INTERNAL_CALL_LookRotation", Quaternion_LookRotation),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_Slerp),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp", Quaternion_UnclampedSlerp),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_Lerp", Quaternion_Lerp),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_Inverse),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", Quaternion_ToEulerRad),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", Quaternion_FromEulerRad),
    NORVA_ICALL("NorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad", Quaternion_ToAxisAngleRad),
    NORVA_ICALL("NorvaEngine.Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_Inverse),
    NORVA_ICALL("NorvaEngine.Matrix4x4::INTERNAL_CALL_Transpose", Matrix4x4_Transpose),
    NORVA_ICALL("NorvaEngine.Matrix4x4::INTERNAL_CALL_Invert", Matrix4x4_Invert),
    NORVA_ICALL("NorvaEngine.Matrix4x4::get_isIdentity", Matrix4x4_IsIdentity),
    NORVA_ICALL("NorvaEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_TRS),
    NORVA_ICALL("NorvaEngine.Matrix4x4::Ortho", Matrix4x4_Ortho),
    NORVA_ICALL("NorvaEngine.Matrix4x4::Perspective", Matrix4x4_Perspective),
    NORVA_ICALL("NorvaEngine.Bounds::INTERNAL_CALL_Internal_Contains", Bounds_Contains),
    NORVA_ICALL("NorvaEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", Bounds_SqrDistance),
    NORVA_ICALL("NorvaEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", Bounds_IntersectRay),
    NORVA_ICALL("NorvaEngine.Mathf::ClosestPowerOfTwo", Mathf_ClosestPowerOfTwo),
    NORVA_ICALL("NorvaEngine.Mathf::GammaToLinearSpace", Mathf_GammaToLinearSpace),
    NORVA_ICALL("NorvaEngine.Mathf::LinearToGammaSpace", Mathf_LinearToGammaSpace),
    NORVA_ICALL("NorvaEngine.Mathf::IsPowerOfTwo", Mathf_IsPowerOfTwo),
    NORVA_ICALL("NorvaEngine.Mathf::NextPowerOfTwo", Mathf_NextPowerOfTwo),
    NORVA_ICALL("NorvaEngine.Mathf::PerlinNoise", Mathf_PerlinNoise),
};

#undef NORVA_ICALL

// One entry per managed struct: its name, the native size, and each managed field with the native
// offset it must have. Field names are the managed ones and may differ from the native members, as
// with m_Extents over m_Extent or m_XMin over x. Nested types are written Outer/Inner. Native
// arrays are spread over single fields, so m_Weight3 lies 12 bytes after the start of weight. A
// field added, moved or renamed on either side has to be followed here.
const ManagedRecordLayout kMathLayouts[] = {
    {"Vector2", sizeof(Vector2f), {{"x", offsetof(Vector2f, x)}, {"y", offsetof(Vector2f, y)}}},
    {"Vector3", sizeof(Vector3f), {{"x", offsetof(Vector3f, x)}, {"y", offsetof(Vector3f, y)}, {"z", offsetof(Vector3f, z)}}},
    {"Vector4",
     sizeof(Vector4f),
     {{"x", offsetof(Vector4f, x)}, {"y", offsetof(Vector4f, y)}, {"z", offsetof(Vector4f, z)}, {"w", offsetof(Vector4f, w)}}},
    {"Quaternion",
     sizeof(Quaternionf),
     {{"x", offsetof(Quaternionf, x)},
      {"y", offsetof(Quaternionf, y)},
      {"z", offsetof(Quaternionf, z)},
      {"w", offsetof(Quaternionf, w)}}},
    {"Color",
     sizeof(ColorRGBAf),
     {{"r", offsetof(ColorRGBAf, r)},
      {"g", offsetof(ColorRGBAf, g)},
      {"b", offsetof(ColorRGBAf, b)},
      {"a", offsetof(ColorRGBAf, a)}}},
    {"Color32",
     sizeof(ColorRGBA32),
     {{"r", offsetof(ColorRGBA32, r)},
      {"g", offsetof(ColorRGBA32, g)},
      {"b", offsetof(ColorRGBA32, b)},
      {"a", offsetof(ColorRGBA32, a)}}},
    {"Bounds", sizeof(AABB), {{"m_Center", offsetof(AABB, m_Center)}, {"m_Extents", offsetof(AABB, m_Extent)}}},
    {"Ray", sizeof(Ray), {{"m_Origin", offsetof(Ray, m_Origin)}, {"m_Direction", offsetof(Ray, m_Direction)}}},
    {"Plane", sizeof(Plane), {{"m_Normal", offsetof(Plane, m_Normal)}, {"m_Distance", offsetof(Plane, m_Distance)}}},
    {"CombineInstance",
     sizeof(ScriptingCombineInstance),
     {{"m_MeshInstanceID", offsetof(ScriptingCombineInstance, meshInstanceID)},
      {"m_SubMeshIndex", offsetof(ScriptingCombineInstance, subMeshIndex)},
      {"m_Transform", offsetof(ScriptingCombineInstance, transform)}}},
    {"BoneWeight",
     sizeof(BoneInfluence),
     {{"m_Weight0", offsetof(BoneInfluence, weight) + 0 * sizeof(float)},
      {"m_Weight1", offsetof(BoneInfluence, weight) + 1 * sizeof(float)},
      {"m_Weight2", offsetof(BoneInfluence, weight) + 2 * sizeof(float)},
      {"m_Weight3", offsetof(BoneInfluence, weight) + 3 * sizeof(float)},
      {"m_BoneIndex0", offsetof(BoneInfluence, boneIndex) + 0 * sizeof(int32_t)},
      {"m_BoneIndex1", offsetof(BoneInfluence, boneIndex) + 1 * sizeof(int32_t)},
      {"m_BoneIndex2", offsetof(BoneInfluence, boneIndex) + 2 * sizeof(int32_t)},
      {"m_BoneIndex3", offsetof(BoneInfluence, boneIndex) + 3 * sizeof(int32_t)}}},
    {"MeshSubsetCombineUtility/MeshInstance",
     sizeof(ScriptingMeshInstance),
     {{"meshInstanceID", offsetof(ScriptingMeshInstance, meshInstanceID)},
      {"transform", offsetof(ScriptingMeshInstance, transform)},
      {"lightmapTilingOffset", offsetof(ScriptingMeshInstance, lightmapTilingOffset)}}},
    {"MeshSubsetCombineUtility/SubMeshInstance",
     sizeof(ScriptingSubMeshInstance),
     {{"meshInstanceID", offsetof(ScriptingSubMeshInstance, meshInstanceID)},
      {"vertexOffset", offsetof(ScriptingSubMeshInstance, vertexOffset)},
      {"gameObjectInstanceID", offsetof(ScriptingSubMeshInstance, gameObjectInstanceID)},
      {"subMeshIndex", offsetof(ScriptingSubMeshInstance, subMeshIndex)},
      {"transform", offsetof(ScriptingSubMeshInstance, transform)}}},
    {"Resolution",
     sizeof(ScreenResolution),
     {{"m_Width", offsetof(ScreenResolution, width)},
      {"m_Height", offsetof(ScreenResolution, height)},
      {"m_RefreshRate", offsetof(ScreenResolution, refreshRate)}}},
    {"Internal_DrawMeshTRArguments",
     sizeof(DrawMeshTRArguments),
     {{"layer", offsetof(DrawMeshTRArguments, layer)},
      {"submeshIndex", offsetof(DrawMeshTRArguments, submeshIndex)},
      {"rotation", offsetof(DrawMeshTRArguments, rotation)},
      {"position", offsetof(DrawMeshTRArguments, position)},
      {"castShadows", offsetof(DrawMeshTRArguments, castShadows)},
      {"receiveShadows", offsetof(DrawMeshTRArguments, receiveShadows)}}},
    {"Internal_DrawMeshMatrixArguments",
     sizeof(DrawMeshMatrixArguments),
     {{"layer", offsetof(DrawMeshMatrixArguments, layer)},
      {"submeshIndex", offsetof(DrawMeshMatrixArguments, submeshIndex)},
      {"matrix", offsetof(DrawMeshMatrixArguments, matrix)},
      {"castShadows", offsetof(DrawMeshMatrixArguments, castShadows)},
      {"receiveShadows", offsetof(DrawMeshMatrixArguments, receiveShadows)}}},
    {"Rect",
     sizeof(Rectf),
     {{"m_XMin", offsetof(Rectf, x)},
      {"m_YMin", offsetof(Rectf, y)},
      {"m_Width", offsetof(Rectf, width)},
      {"m_Height", offsetof(Rectf, height)}}},
    {"GradientColorKey",
     sizeof(GradientNEW::ColorKey),
     {{"color", offsetof(GradientNEW::ColorKey, m_Color)}, {"time", offsetof(GradientNEW::ColorKey, m_Time)}}},
    {"GradientAlphaKey",
     sizeof(GradientNEW::AlphaKey),
     {{"alpha", offsetof(GradientNEW::AlphaKey, m_Alpha)}, {"time", offsetof(GradientNEW::AlphaKey, m_Time)}}},
    {"RenderBuffer",
     sizeof(ScriptingRenderBuffer),
     {{"m_RenderTextureInstanceID", offsetof(ScriptingRenderBuffer, renderTextureInstanceID)},
      {"m_BufferPtr", offsetof(ScriptingRenderBuffer, bufferPtr)}}},
    {"LOD",
     sizeof(ScriptingLOD),
     {{"screenRelativeHeight", offsetof(ScriptingLOD, screenRelativeHeight)}, {"renderers", offsetof(ScriptingLOD, renderers)}}},
    {"Matrix4x4",
     sizeof(Matrix4x4f),
     {{"m00", 0 * sizeof(float)},
      {"m10", 1 * sizeof(float)},
      {"m20", 2 * sizeof(float)},
      {"m30", 3 * sizeof(float)},
      {"m01", 4 * sizeof(float)},
      {"m11", 5 * sizeof(float)},
      {"m21", 6 * sizeof(float)},
      {"m31", 7 * sizeof(float)},
      {"m02", 8 * sizeof(float)},
      {"m12", 9 * sizeof(float)},
      {"m22", 10 * sizeof(float)},
      {"m32", 11 * sizeof(float)},
      {"m03", 12 * sizeof(float)},
      {"m13", 13 * sizeof(float)},
      {"m23", 14 * sizeof(float)},
      {"m33", 15 * sizeof(float)}}},
};

// The Matrix4x4 entries above count from the start of the record, not from m_Data: m01 is expected
// at 4 * 4 = 16 bytes. That is right only while nothing precedes the array.
static_assert(offsetof(Matrix4x4f, m_Data) == 0, "the matrix elements start the record");

// Used by the load hook and by CheckMathBindingLayouts, so both judge an image by the same table.
bool CheckLayoutsInImage(MonoImage* image, std::string& error) { return CheckManagedRecordLayouts(image, kMathLayouts, error); }

// Checks the layouts as soon as the engine assembly is loaded, before any script runs.
void CheckLayoutsOnLoad(MonoAssembly* assembly, void*)
{
    // The hook runs for every assembly that loads; all but the engine's are passed over by name.
    MonoAssemblyName* name = mono_assembly_get_name(assembly);
    if (name == nullptr || std::strcmp(mono_assembly_name_get_name(name), "NorvaEngine") != 0)
        return;
    std::string error;
    // A mismatch is only reported. The hook has no way to return a failure, so loading goes on.
    if (!CheckLayoutsInImage(mono_assembly_get_image(assembly), error))
        LogReport(LogMode::Assert, "Math types of the engine assembly do not match the engine: " + error,
                  {.file = __FILE__, .line = __LINE__});
}

void InitializeMathBindings()
{
    // Mono keeps an installed hook, so a second initialisation must not add it again, or each load
    // would be checked and reported twice.
    static bool hooked = false;
    if (!hooked)
    {
        mono_install_assembly_load_hook(CheckLayoutsOnLoad, nullptr);
        hooked = true;
    }
}

// No cleanup is given: the load hook stays in place once installed, which is what the flag in
// InitializeMathBindings accounts for.
const ModuleDescription kMathBindingsModule = {
    .name = "mathbindings",
    .internalCalls = kMathInternalCalls,
    .initialize = InitializeMathBindings,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsMath, kMathBindingsModule)

bool CheckMathBindingLayouts(std::string& error, const char* assemblyName)
{
    // This looks only among images already loaded and loads nothing itself, so the call has to
    // come after the assembly is in.
    MonoImage* image = mono_image_loaded(assemblyName);
    if (image == nullptr)
    {
        // error is filled here too, so a caller can tell an absent assembly from a layout mismatch
        // by the text.
        error = std::string(assemblyName) + " is not loaded";
        return false;
    }
    return CheckLayoutsInImage(image, error);
}
