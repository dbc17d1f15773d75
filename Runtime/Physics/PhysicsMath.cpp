// World poses of transforms for the kit.
#include "Runtime/Physics/internal/PhysicsMath.h"

#include "Runtime/Scene/Transform.h"

namespace physics
{
// Builds kit poses from a transform's position and rotation; the second form keeps the rotation
// but takes the position from its caller. The two time readers fall back to zero when there is no
// time manager, so callers need no check.
NxMat34 WorldPose(Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    return NxMat34::FromQuat(rotation, position);
}

NxMat34 WorldPoseAt(Transform& transform, const Vector3f& position)
{
    return NxMat34::FromQuat(transform.GetRotation(), position);
}
}

#include "Runtime/Player/TimeManager.h"

namespace physics
{
float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float FrameInverseDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetActiveTime().inverseDeltaTime : 0.0f;
}
}
