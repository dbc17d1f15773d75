// The avatar builder: the transforms under a game object become an avatar
// skeleton keyed by path hashes, with the reference and default poses, and
// either a human mapped from a human description (hands, axes, collision
// volumes, limits) or the root-motion chain of a generic avatar. The
// description is validated first; its first fault is the build's message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Avatar;
class GameObject;
class Transform;

struct HumanLimit
{
    Vector3f min{0.0f, 0.0f, 0.0f};
    Vector3f max{0.0f, 0.0f, 0.0f};
    Vector3f value{0.0f, 0.0f, 0.0f};
    float axisLength = 0.0f;
    bool modified = false; // min and max replace the computed limits
};

struct HumanBone
{
    std::string boneName;  // the transform that plays the bone
    std::string humanName; // the human bone's name ("Hips", "LeftUpperLeg", ...)
    HumanLimit limit;
};

struct SkeletonBone
{
    std::string name;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f scale{1.0f, 1.0f, 1.0f};
    bool transformModified = false;
};

struct HumanDescription
{
    std::vector<HumanBone> human;
    std::vector<SkeletonBone> skeleton;
    float armTwist = 0.5f;
    float foreArmTwist = 0.5f;
    float upperLegTwist = 0.5f;
    float legTwist = 0.5f;
    float armStretch = 0.05f;
    float legStretch = 0.05f;
    float feetSpacing = 0.0f;
    std::string rootMotionBoneName;
};

struct AvatarBuildOptions
{
    int32_t avatarType = 3; // 3 human; anything else generic (2 tests its root-motion name)
    bool readTransformPose = false;
    bool restrictToSkeleton = false;
};

struct NamedTransform
{
    std::string name;
    std::string path;
    Transform* transform = nullptr;
};
typedef std::vector<NamedTransform> NamedTransforms;

namespace AvatarBuilder
{
// On success the message is empty and the avatar holds the new constant; on
// failure the message is "AvatarBuilder '<object>': <fault>" and the avatar is untouched.
void BuildAvatar(std::string& message, Avatar& avatar, GameObject& gameObject, const HumanDescription& description,
                 const AvatarBuildOptions& options);

// The collection and its checks (an empty message on success).
std::string CollectAndValidate(GameObject& gameObject, const HumanDescription& description, int32_t avatarType,
                               bool restrictToSkeleton, NamedTransforms& transforms);
// Depth first, the root first; a filter (when not empty) picks names but never prunes.
void CollectTransforms(Transform& root, NamedTransforms& transforms, const std::vector<std::string>& filter);
std::string CheckHumanDescription(const HumanDescription& description);
std::string ValidateHumanMapping(const HumanDescription& description, const NamedTransforms& transforms);
}

int FindNamedTransformIndex(const NamedTransforms& transforms, const std::string& name);
// The first human bone of that human name, or null.
const HumanBone* FindHumanBoneByHumanName(const std::vector<HumanBone>& bones, const std::string& name);
