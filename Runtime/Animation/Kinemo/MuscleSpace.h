// Muscle space: a node's local rotation from three muscle values through its
// axes (limits, signs and one of four parameterisations) and back, and the
// application of a human pose's body and finger muscles to a skeleton pose.
#pragma once

#include "Runtime/Animation/Kinemo/Human.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
// Muscle value to angle per lane (x, y, z; w 0): scaled by the limit on its side,
// passed through when that limit has the wrong sign, 0 when it is 0.
float4 LimitUnproject(const Limit& limit, const float4& muscles);
// The inverse: angle to muscle value.
float4 LimitProject(const Limit& limit, const float4& angles);
// tan(a / 2) by the rational approximation, the half angle clamped short of ±π/2.
float HalfAngleTangent(float angle);

// The rotation in the axes' own frame for three angles (radians), and back, by
// the axes' type: 1 twist then swing, 2 swing then twist, 3 Euler angles
// (Z × Y × X), anything else the plain half tangents. The signs apply to
// every type but 3.
float4 AxesRotationFromAngles(const Axes& axes, const float4& angles);
float4 AxesAnglesFromRotation(const Axes& axes, const float4& rotation);

// A node's local rotation for three muscle values, and back.
float4 MusclesToRotation(const Axes& axes, const float4& muscles);
float4 RotationToMuscles(const Axes& axes, const float4& rotation);

void MusclesToNodeRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);
float4 NodeRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);

// The muscle vector of a body bone from a pose's muscles (absent lanes 0), and
// the muscles written back from one.
float4 BoneMuscles(const HumanPose& pose, uint32_t bone);
void SetBoneMuscles(HumanPose& pose, uint32_t bone, const float4& muscles);
float4 FingerMuscles(const HandPose& pose, uint32_t phalanx);
void SetFingerMuscles(HandPose& pose, uint32_t phalanx, const float4& muscles);

// One body bone's local rotation from the pose; nothing for an unmapped bone.
void ApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose, uint32_t bone);
void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& skeletonPose);
// Bones 1 to 23 (never the hips), then the fingers of the hands the human has.
void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose);
// The inverse: the muscles of bones 1 to 23 and of the fingers read from a
// local skeleton pose; muscles of unmapped bones are left as they are.
void ReadBodyMuscles(const Human& human, const SkeletonPose& skeletonPose, HumanPose& pose);
}
