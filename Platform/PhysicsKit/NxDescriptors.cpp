// The kit's value types: pose arithmetic, bounds, and the validity rules of
// every descriptor.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/PhysicsKit/NxController.h"
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace
{
// Rejects NaN as well as both infinities. The explicit test matters because a comparison with NaN
// is false: a check such as density < 0.0f would let NaN through if it stood alone.
bool Finite(float v) { return std::isfinite(v); }

bool Finite(const Vector3f& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// The tolerance is on the squared length, so lengths from about 0.9995 to 1.0005 pass. A length of
// 1.001 squares to 1.002001 and fails.
bool IsUnit(const Vector3f& v) { return Finite(v) && std::fabs(SqrMagnitude(v) - 1.0f) < 1e-3f; }
}

// ---- Poses ----

NxMat34 NxMat34::FromQuat(const Quaternionf& q, const Vector3f& position)
{
    NxMat34 pose;
    QuaternionToMatrix3x3(q, pose.M);
    pose.t = position;
    return pose;
}

Vector3f NxMat34::RotateInverse(const Vector3f& v) const
{
    // Sums down M's columns instead of along its rows, which multiplies by the transpose without
    // building it. This undoes Rotate only while M is a pure rotation; with a uniform scale of 2
    // in M, Rotate followed by this would return v times 4.
    return Vector3f(M.Get(0, 0) * v.x + M.Get(1, 0) * v.y + M.Get(2, 0) * v.z,
                    M.Get(0, 1) * v.x + M.Get(1, 1) * v.y + M.Get(2, 1) * v.z,
                    M.Get(0, 2) * v.x + M.Get(1, 2) * v.y + M.Get(2, 2) * v.z);
}

Quaternionf NxMat34::GetQuat() const
{
    Quaternionf q;
    MatrixToQuaternion(M, q);
    return q;
}

NxMat34 NxMat34::GetInverseRT() const
{
    NxMat34 inverse;
    inverse.M = M;
    inverse.M.Transpose();
    // Solving x' = M x + t for x gives M^T x' - M^T t, so the transpose has to be in place before
    // this line uses it. For a quarter turn about z with t = (1, 0, 0), M^T t is (0, -1, 0) and
    // the inverse translation is (0, 1, 0).
    inverse.t = -inverse.M.MultiplyVector3(t);
    return inverse;
}

bool NxMat34::IsFinite() const
{
    for (int i = 0; i < 9; ++i)
        if (!Finite(M[i]))
            return false;
    return Finite(t);
}

NxMat34 operator*(const NxMat34& a, const NxMat34& b)
{
    NxMat34 result;
    result.M = a.M;
    result.M *= b.M;
    // The product applies b first, then a: a.M (b.M x + b.t) + a.t. So b's translation is turned
    // by a before a's own is added, and swapping the operands gives a different pose.
    result.t = a.M.MultiplyVector3(b.t) + a.t;
    return result;
}

Vector3f NxRotate(const Quaternionf& q, const Vector3f& v)
{
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vector3f u(q.x, q.y, q.z);
    // The factor 2 is folded into t, so both remaining terms share it. For a quarter turn about z,
    // q = (0, 0, 0.7071, 0.7071), and v = (1, 0, 0): t = (0, 1.4142, 0), t * w = (0, 1, 0), u x t
    // = (-1, 0, 0), and the sum is (0, 1, 0).
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

void NxBounds3::setEmpty()
{
    // The bounds are inverted on purpose: the first include() then replaces both corners with its
    // point, with no special case for an empty box.
    min = Vector3f(NX_MAX_REAL, NX_MAX_REAL, NX_MAX_REAL);
    max = Vector3f(-NX_MAX_REAL, -NX_MAX_REAL, -NX_MAX_REAL);
}

void NxBounds3::include(const Vector3f& p)
{
    min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

void NxBounds3::combine(const NxBounds3& b)
{
    // Without this return, including the inverted corners of an empty box would stretch this one
    // to the whole float range.
    if (b.isEmpty())
        return;
    include(b.min);
    include(b.max);
}

// ---- Shape descriptors ----

bool NxShapeDesc::isValid() const { return localPose.IsFinite() && group < 32 && Finite(density) && density >= 0.0f; }

bool NxBoxShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && Finite(dimensions) && dimensions.x >= 0.0f && dimensions.y >= 0.0f && dimensions.z >= 0.0f;
}

bool NxSphereShapeDesc::isValid() const { return NxShapeDesc::isValid() && Finite(radius) && radius >= 0.0f; }

bool NxCapsuleShapeDesc::isValid() const
{
    // A height of 0 passes but a radius of 0 does not, whereas the sphere and box rules accept
    // zero sizes.
    return NxShapeDesc::isValid() && Finite(radius) && Finite(height) && radius > 0.0f && height >= 0.0f;
}

bool NxConvexShapeDesc::isValid() const { return NxShapeDesc::isValid() && meshData != nullptr; }

bool NxTriangleMeshShapeDesc::isValid() const { return NxShapeDesc::isValid() && meshData != nullptr; }

bool NxHeightFieldShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && heightField != nullptr && Finite(heightScale) && heightScale > 0.0f && Finite(rowScale) &&
           rowScale > 0.0f && Finite(columnScale) && columnScale > 0.0f;
}

bool NxHeightFieldDesc::isValid() const
{
    // At this limit a grid has 8193 x 8193 = 67,125,249 samples, about 268 MB at 4 bytes each, so
    // its byte size still fits in 32 bits.
    constexpr uint32_t kLargestSide = 8193;
    return nbRows >= 2 && nbColumns >= 2 && nbRows <= kLargestSide && nbColumns <= kLargestSide && format == NX_HF_S16_TM &&
           samples != nullptr && sampleStride >= 4 && Finite(verticalExtent) && Finite(thickness) && Finite(convexEdgeThreshold);
}

bool NxSpringDesc::isValid() const
{
    return Finite(spring) && Finite(damper) && Finite(targetValue) && spring >= 0.0f && damper >= 0.0f;
}

bool NxTireFunctionDesc::isValid() const
{
    // asymptoteSlip must be strictly greater than extremumSlip because hermiteEval divides by
    // their difference.
    return Finite(extremumSlip) && Finite(extremumValue) && Finite(asymptoteSlip) && Finite(asymptoteValue) &&
           Finite(stiffnessFactor) && extremumSlip >= 0.0f && asymptoteSlip > extremumSlip && extremumValue >= 0.0f &&
           asymptoteValue >= 0.0f && stiffnessFactor >= 0.0f;
}

float NxTireFunctionDesc::hermiteEval(float slip) const
{
    const float s = std::fabs(slip);
    float value;
    if (s <= extremumSlip)
    {
        // Rising part: linear at the start, flat at the extremum.
        const float t = extremumSlip > 0.0f ? s / extremumSlip : 1.0f;
        // t * (2 - t) has slope 2 at t = 0 and slope 0 at t = 1. When extremumSlip is 0, only zero
        // slip gets here, and t = 1 avoids 0 / 0 and yields the full extremumValue.
        value = extremumValue * (t * (2.0f - t));
    }
    else if (s < asymptoteSlip)
    {
        // Falling part between the extremum and the asymptote, smooth at both ends.
        const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        // h goes from 0 to 1 with zero slope at both ends, so the curve meets the flat top and the
        // constant tail without a kink. At t = 0.25, h is 0.1875 - 0.03125 = 0.15625.
        const float h = 3.0f * t * t - 2.0f * t * t * t;
        value = extremumValue + (asymptoteValue - extremumValue) * h;
    }
    else
    {
        value = asymptoteValue;
    }
    value *= stiffnessFactor;
    return slip < 0.0f ? -value : value;
}

bool NxWheelShapeDesc::isValid() const
{
    // motorTorque and steerAngle may have either sign, while brakeTorque is a magnitude and must
    // not be negative.
    return NxShapeDesc::isValid() && Finite(radius) && radius > 0.0f && Finite(suspensionTravel) && suspensionTravel >= 0.0f &&
           suspension.isValid() && longitudalTireForceFunction.isValid() && lateralTireForceFunction.isValid() &&
           Finite(inverseWheelMass) && inverseWheelMass > 0.0f && Finite(motorTorque) && Finite(brakeTorque) &&
           brakeTorque >= 0.0f && Finite(steerAngle);
}

// ---- Actors ----

bool NxBodyDesc::isValid() const
{
    // Zero mass and zero inertia pass here; only negative or non-finite values are refused.
    return massLocalPose.IsFinite() && Finite(massSpaceInertia) && massSpaceInertia.x >= 0.0f && massSpaceInertia.y >= 0.0f &&
           massSpaceInertia.z >= 0.0f && Finite(mass) && mass >= 0.0f && Finite(linearVelocity) && Finite(angularVelocity) &&
           Finite(linearDamping) && linearDamping >= 0.0f && Finite(angularDamping) && angularDamping >= 0.0f &&
           solverIterationCount >= 1 && solverIterationCount <= 255;
}

bool NxActorDesc::isValid() const
{
    if (!globalPose.IsFinite() || !Finite(density) || density < 0.0f)
        return false;
    if (body != nullptr && !body->isValid())
        return false;
    // An actor without a body needs at least one shape; one with a body may have none.
    if (body == nullptr && shapes.empty())
        return false;
    // isValid is virtual, so each shape is judged by the rule of its own kind. One null or invalid
    // entry rejects the whole actor.
    for (const NxShapeDesc* shape : shapes)
        if (shape == nullptr || !shape->isValid())
            return false;
    return true;
}

// ---- Joints ----

bool NxJointDesc::isValid() const
{
    if (actor[0] == nullptr && actor[1] == nullptr)
        return false;
    if (actor[0] == actor[1])
        return false;
    for (int i = 0; i < 2; ++i)
    {
        if (!IsUnit(localAxis[i]) || !IsUnit(localNormal[i]) || !Finite(localAnchor[i]))
            return false;
    }
    // Infinity fails here, so an unbreakable joint has to carry NX_MAX_REAL, the default.
    return Finite(maxForce) && Finite(maxTorque) && maxForce > 0.0f && maxTorque > 0.0f;
}

bool NxRevoluteJointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    // Checked whether or not NX_RJF_LIMIT_ENABLED is set, so unused limits must be in order too.
    // Equal limits pass.
    if (!Finite(limit.low.value) || !Finite(limit.high.value) || limit.low.value > limit.high.value)
        return false;
    // velTarget is barred only from being NaN; an infinite target passes, unlike the other numbers
    // here.
    return Finite(motor.maxForce) && motor.maxForce >= 0.0f && !std::isnan(motor.velTarget) && spring.isValid() &&
           Finite(projectionDistance) && Finite(projectionAngle);
}

bool NxD6JointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    // All limits are checked whatever the motions are set to, so a free or locked axis still needs
    // finite limit values.
    const NxJointLimitSoftDesc* limits[] = {&linearLimit, &swing1Limit, &swing2Limit, &twistLimit.low, &twistLimit.high};
    for (const NxJointLimitSoftDesc* limit : limits)
        if (!Finite(limit->value) || !Finite(limit->spring) || !Finite(limit->damping) || !Finite(limit->restitution))
            return false;
    if (twistLimit.low.value > twistLimit.high.value)
        return false;
    const NxJointDriveDesc* drives[] = {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive};
    for (const NxJointDriveDesc* drive : drives)
        if (!Finite(drive->spring) || !Finite(drive->damping) || !Finite(drive->forceLimit) || drive->forceLimit < 0.0f)
            return false;
    // driveOrientation only has to be finite; its length is not tested.
    return Finite(drivePosition) && Finite(driveLinearVelocity) && Finite(driveAngularVelocity) && Finite(driveOrientation.x) &&
           Finite(driveOrientation.y) && Finite(driveOrientation.z) && Finite(driveOrientation.w);
}

bool NxDistanceJointDesc::isValid() const
{
    // The flags are not consulted: a joint that enables only the minimum, with minDistance 2 and
    // maxDistance left at 0, is invalid.
    return NxJointDesc::isValid() && Finite(minDistance) && Finite(maxDistance) && minDistance >= 0.0f &&
           maxDistance >= minDistance && spring.isValid();
}

// ---- Scenes, materials, meshes, controllers ----

bool NxSceneDesc::isValid() const { return Finite(gravity) && Finite(maxTimestep) && maxTimestep > 0.0f && maxIter >= 1; }

bool NxMaterialDesc::isValid() const
{
    // The range test relies on the combine modes being consecutive, with NX_CM_AVERAGE lowest and
    // NX_CM_MAX highest. A mode added outside that range would be refused.
    const bool modes = frictionCombineMode >= NX_CM_AVERAGE && frictionCombineMode <= NX_CM_MAX &&
                       restitutionCombineMode >= NX_CM_AVERAGE && restitutionCombineMode <= NX_CM_MAX;
    return modes && Finite(dynamicFriction) && Finite(staticFriction) && Finite(restitution) && dynamicFriction >= 0.0f &&
           staticFriction >= 0.0f && restitution >= 0.0f && restitution <= 1.0f && Finite(dynamicFrictionV) &&
           Finite(staticFrictionV) && Finite(dirOfAnisotropy);
}

namespace
{
// Shared by both mesh descriptors. The caller passes its own 16-bit flag because each descriptor
// has a separate flag set. The values of the points are not examined, only their count, pointer
// and stride.
template<class Desc>
bool MeshArraysValid(const Desc& desc, bool needTriangles, uint32_t sixteenBitFlag)
{
    if (desc.numVertices == 0 || desc.points == nullptr || desc.pointStrideBytes < sizeof(float) * 3)
        return false;
    if (!needTriangles && desc.triangles == nullptr)
        return true;
    // A missing or empty triangle list is an error only when triangles are required; otherwise the
    // points alone are enough.
    if (desc.numTriangles == 0 || desc.triangles == nullptr)
        return !needTriangles;
    const bool sixteen = (desc.flags & sixteenBitFlag) != 0;
    const uint32_t indexSize = sixteen ? 2 : 4;
    // The stride must hold three indices, 6 or 12 bytes; 0 is not taken to mean tightly packed.
    if (desc.triangleStrideBytes < indexSize * 3)
        return false;
    const uint8_t* base = static_cast<const uint8_t*>(desc.triangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        // Widened before multiplying: 400,000,000 triangles at 12 bytes come to 4.8 billion, which
        // would wrap in 32 bits.
        const uint8_t* triangle = base + size_t(t) * desc.triangleStrideBytes;
        for (int i = 0; i < 3; ++i)
        {
            uint32_t index;
            if (sixteen)
            {
                uint16_t small;
                // Copied rather than read through a cast pointer, since any stride of 6 or more is
                // accepted and an odd one puts indices at unaligned addresses.
                std::memcpy(&small, triangle + i * 2, 2);
                index = small;
            }
            else
            {
                std::memcpy(&index, triangle + i * 4, 4);
            }
            // Valid indices end at numVertices - 1. A -1 stored as a 32-bit index reads as
            // 4294967295 and is caught here as well.
            if (index >= desc.numVertices)
                return false;
        }
    }
    return true;
}
}

bool NxTriangleMeshDesc::isValid() const { return MeshArraysValid(*this, true, NX_MF_16_BIT_INDICES); }

bool NxConvexMeshDesc::isValid() const
{
    // When the hull is to be computed, triangles are optional, but any that are supplied still
    // have their indices checked.
    return MeshArraysValid(*this, (flags & NX_CF_COMPUTE_CONVEX) == 0, NX_CF_16_BIT_INDICES);
}

bool NxCapsuleControllerDesc::isValid() const
{
    // The position is in doubles, so it goes to std::isfinite directly; Finite would first narrow
    // it to float.
    return Finite(radius) && radius > 0.0f && Finite(height) && height > 0.0f && Finite(skinWidth) && skinWidth >= 0.0f &&
           Finite(stepOffset) && stepOffset >= 0.0f && Finite(slopeLimit) && slopeLimit >= 0.0f && slopeLimit <= 1.0f &&
           std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

// ---- Kind casts ----

NxBoxShape* NxShape::isBox() { return m_Type == NX_SHAPE_BOX ? static_cast<NxBoxShape*>(this) : nullptr; }
// The stored type alone decides the cast, so it must match the object's real class. A mismatch
// answers null, letting callers test and convert in one step.
NxSphereShape* NxShape::isSphere() { return m_Type == NX_SHAPE_SPHERE ? static_cast<NxSphereShape*>(this) : nullptr; }
NxCapsuleShape* NxShape::isCapsule() { return m_Type == NX_SHAPE_CAPSULE ? static_cast<NxCapsuleShape*>(this) : nullptr; }
NxConvexShape* NxShape::isConvexMesh() { return m_Type == NX_SHAPE_CONVEX ? static_cast<NxConvexShape*>(this) : nullptr; }
NxTriangleMeshShape* NxShape::isTriangleMesh()
{
    return m_Type == NX_SHAPE_MESH ? static_cast<NxTriangleMeshShape*>(this) : nullptr;
}
NxWheelShape* NxShape::isWheel() { return m_Type == NX_SHAPE_WHEEL ? static_cast<NxWheelShape*>(this) : nullptr; }
NxHeightFieldShape* NxShape::isHeightField()
{
    return m_Type == NX_SHAPE_HEIGHTFIELD ? static_cast<NxHeightFieldShape*>(this) : nullptr;
}

// m_Type is private to NxJoint and set by its constructor, to which each derived joint class
// passes its own constant; that is what makes the static_cast correct. A new joint class must do
// the same.
NxRevoluteJoint* NxJoint::isRevoluteJoint()
{
    return m_Type == NX_JOINT_REVOLUTE ? static_cast<NxRevoluteJoint*>(this) : nullptr;
}
NxD6Joint* NxJoint::isD6Joint() { return m_Type == NX_JOINT_D6 ? static_cast<NxD6Joint*>(this) : nullptr; }
NxDistanceJoint* NxJoint::isDistanceJoint()
{
    return m_Type == NX_JOINT_DISTANCE ? static_cast<NxDistanceJoint*>(this) : nullptr;
}
