// The synthetic humanoid's bones in T-pose: 20 bones (no Neck) with their
// parents and global positions, the left side at -x, and the proportions
// that scale them (legs, torso, arms, shoulder and hip width).
#pragma once

#include <string>

struct HumanoidBone
{
    const char* name;
    const char* parent; // null for the hips
    float x, y, z;
};

inline constexpr HumanoidBone kHumanoidBones[] = {
    {"Hips", nullptr, 0.0f, 1.0f, 0.0f},
    {"Spine", "Hips", 0.0f, 1.1f, 0.0f},
    {"Chest", "Spine", 0.0f, 1.35f, 0.0f},
    {"Head", "Chest", 0.0f, 1.6f, 0.0f},
    {"LeftShoulder", "Chest", -0.05f, 1.5f, 0.0f},
    {"LeftUpperArm", "LeftShoulder", -0.18f, 1.5f, 0.0f},
    {"LeftLowerArm", "LeftUpperArm", -0.45f, 1.5f, 0.0f},
    {"LeftHand", "LeftLowerArm", -0.7f, 1.5f, 0.0f},
    {"RightShoulder", "Chest", 0.05f, 1.5f, 0.0f},
    {"RightUpperArm", "RightShoulder", 0.18f, 1.5f, 0.0f},
    {"RightLowerArm", "RightUpperArm", 0.45f, 1.5f, 0.0f},
    {"RightHand", "RightLowerArm", 0.7f, 1.5f, 0.0f},
    {"LeftUpperLeg", "Hips", -0.1f, 0.95f, 0.0f},
    {"LeftLowerLeg", "LeftUpperLeg", -0.1f, 0.5f, 0.01f},
    {"LeftFoot", "LeftLowerLeg", -0.1f, 0.08f, 0.0f},
    {"LeftToes", "LeftFoot", -0.1f, 0.02f, 0.12f},
    {"RightUpperLeg", "Hips", 0.1f, 0.95f, 0.0f},
    {"RightLowerLeg", "RightUpperLeg", 0.1f, 0.5f, 0.01f},
    {"RightFoot", "RightLowerLeg", 0.1f, 0.08f, 0.0f},
    {"RightToes", "RightFoot", 0.1f, 0.02f, 0.12f},
};
inline constexpr int kHumanoidBoneCount = int(sizeof(kHumanoidBones) / sizeof(kHumanoidBones[0]));

// Proportions of a synthetic humanoid: multipliers of the reference body.
struct BodyShape
{
    float legs = 1.0f;
    float torso = 1.0f;
    float arms = 1.0f;
    float width = 1.0f;
};

// The index of the bone's parent in kHumanoidBones, -1 for the hips.
inline int HumanoidParentIndex(int bone)
{
    for (int i = 0; i < kHumanoidBoneCount; ++i)
        if (kHumanoidBones[bone].parent != nullptr && std::string(kHumanoidBones[i].name) == kHumanoidBones[bone].parent)
            return i;
    return -1;
}

// The bone's global position in a body of the shape: each offset from the
// parent scaled by its limb's factor, shoulders and upper legs also by the width.
inline void HumanoidBonePosition(const BodyShape& shape, const float (*placed)[3], int bone, float out[3])
{
    const HumanoidBone& b = kHumanoidBones[bone];
    const int parent = HumanoidParentIndex(bone);
    if (parent < 0)
    {
        out[0] = b.x, out[1] = b.y * shape.legs, out[2] = b.z;
        return;
    }
    const std::string name = b.name;
    const bool arm = name.find("Arm") != std::string::npos || name.find("Hand") != std::string::npos;
    const bool leg =
        name.find("Leg") != std::string::npos || name.find("Foot") != std::string::npos || name.find("Toes") != std::string::npos;
    const float factor = arm ? shape.arms : (leg ? shape.legs : shape.torso);
    const HumanoidBone& p = kHumanoidBones[parent];
    float offset[3] = {(b.x - p.x) * factor, (b.y - p.y) * factor, (b.z - p.z) * factor};
    if (name.find("Shoulder") != std::string::npos || name == "LeftUpperLeg" || name == "RightUpperLeg")
        offset[0] *= shape.width;
    for (int i = 0; i < 3; ++i)
        out[i] = placed[parent][i] + offset[i];
}
