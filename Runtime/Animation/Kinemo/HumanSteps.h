// The animator's human steps after the layers are blended: the human pose
// retargeted onto the human skeleton (body by centre of mass, foot goals
// stabilised), the look-at and IK pass with the foot goals remembered and the
// requests cleared, and the write-back into the avatar skeleton's pose with
// the limb twists distributed.
#pragma once

#include "Runtime/Animation/Kinemo/AvatarConstant.h"
#include "Runtime/Animation/Kinemo/ControllerConstant.h"
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"

namespace kinemo
{
// Nothing for a generic avatar or without a controller.
void RetargetHumanPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                       AvatarWorkspace& workspace, const ControllerConstant* controller);
void ApplyHumanIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                  AvatarWorkspace& workspace, const ControllerConstant* controller);
// Nothing for a generic avatar.
void WriteHumanToAvatarPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                            AvatarWorkspace& workspace);
}
