// The human rig: the axes and collision volumes a human gets from its
// reference pose, the body's centre of mass and orientation, the placement of
// a human pose on the skeleton, foot-goal stabilisation and the limb IK steps
// (stretch, two-bone solve, goal rotation).
#pragma once

#include "Runtime/Animation/Kinemo/Human.h"
#include "Runtime/Animation/Kinemo/HumanTraits.h"
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
float4 Cross3(const float4& a, const float4& b);
// A zero vector stays zero.
float4 Normalize3(const float4& v);

// One node's axes from its global transform, the definition, its child (-1 for
// none) and the length factor; nothing for a node without axes.
void SetupAxes(Skeleton& skeleton, const SkeletonPose& globalPose, const DefaultAxes& definition, int32_t node, int32_t childNode,
               bool left, float lengthFactor);
// Root transform, scale, reference local pose and the body axes of a human,
// from its skeleton's global pose.
void HumanSetupAxes(Human& human, const SkeletonPose& globalPose);
void HandSetupAxes(const Hand& hand, const SkeletonPose& globalPose, Skeleton& skeleton, bool left);
// One volume per mapped body bone, sized from the axes lengths and the
// shoulder and hip widths.
void HumanSetupCollisions(Human& human, const SkeletonPose& globalPose);

float4 BoneMassCenter(const Human& human, const SkeletonPose& globalPose, uint32_t bone);
float4 BodyCenterOfMass(const Human& human, const SkeletonPose& globalPose);
float4 BodyRotation(const Human& human, const SkeletonPose& globalPose);

// The human pose placed on the human skeleton: out gets the pose in avatar
// space, localPose the skeleton's local transforms (node 0 the body), and
// globalPose is scratch. fullPose, when given, drives every bone but the hips
// and the goals.
void HumanPoseToSkeleton(const Human& human, const HumanPose& rootPose, const HumanPose* fullPose, const xform& avatarX,
                         HumanPose& outPose, SkeletonPose& localPose, SkeletonPose& globalPose);

// What one foot's stabilisation reads beside its goal.
struct FootStabilization
{
    xform previousFoot;    // the goal the last evaluation's IK left
    xform previousAvatarX; // the avatar root of the last evaluation
    xform avatarX;         // this evaluation's provisional root
    float deltaTime = 0.0f;
    float translationSpeed = 0.0f; // the animation's own foot speeds
    float rotationSpeed = 0.0f;
    bool stabilize = false;
    bool firstEvaluation = true;
    float scale = 1.0f;
    float feetSpacing = 0.0f;
};
// Full weights; then, stabilising, the goal moves from the previous foot only
// as fast as the foot and the avatar move; then the feet spacing.
void StabilizeFootGoal(bool left, const FootStabilization& state, HumanGoal& goal);
// The speed a foot goal may move at: none at or below low, the summed speed
// up to high, twice it above.
float AllowedSpeed(float speed, float low, float high);

float4 BoneAxisRotation(const Skeleton& skeleton, int32_t node, const float4& q);
float4 BoneRotationFromAxis(const Skeleton& skeleton, int32_t node, const float4& a);
void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& target, const float4& stretch,
                 SkeletonPose& localPose, SkeletonPose& globalPose);
void SolveLimb(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& goal, float weight,
               SkeletonPose& localPose, SkeletonPose& globalPose);
// The end bone of goal 0-3 (left foot, right foot, left hand, right hand) takes
// the global rotation; the mid bone's twist is fixed against it.
void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& localPose, SkeletonPose& globalPose,
                     SkeletonPose& scratchPose);

// The rotation that gives the node the reference's bone direction, keeping
// as much of its own twist as that allows.
void AlignBoneDirection(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);
// The parent's twist, scaled by the factor, moves to the child, whose
// rotation relative to the parent's parent stays.
void DistributeTwist(const Human& human, SkeletonPose& pose, SkeletonPose& scratchPose, uint32_t parentBone, uint32_t childBone,
                     float factor);
// Forearms, arms, lower legs, upper legs, left before right, by the human's factors.
void DistributeLimbTwists(const Human& human, SkeletonPose& pose, SkeletonPose& scratchPose);
// After a goal rotation: the end's twist against the reference moves into the mid bone.
void FixLimbTwist(const Human& human, SkeletonPose& pose, SkeletonPose& scratchPose, uint32_t midBone, uint32_t endBone);

// The rotation about the pivot turning the frame's negative axis toward the
// target, scaled by the weight.
float4 AimRotation(const float4& pivot, const float4& origin, const float4& frame, const float4& axis, const float4& target,
                   float weight);
// The look-at target limited to the cone of (1 - clamp) × 180 degrees around
// the look direction (scaled to the target's distance) seen from the eye point.
float4 ClampLookAtTarget(const float4& eyePoint, const float4& lookDirection, const float4& target, float clamp);
// Look-at (cone, body, head, eyes), then the goal positions, then the goal rotations.
void EvaluateHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose,
                     SkeletonPose& scratchPose);
}
