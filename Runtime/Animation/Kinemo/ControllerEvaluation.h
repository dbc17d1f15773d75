// The controller step of an animator evaluation: every state machine advanced
// by the frame's time step, with each motion set's timing weight taken from
// the layers using the machine, the IK-on-feet requests gathered, and the
// triggers finished transitions consumed cleared once all machines ran.
#pragma once

#include "Runtime/Animation/Kinemo/EvaluationRecords.h"

namespace kinemo
{
// Nothing without a controller constant; the avatar constant and output are not read.
void EvaluateStateMachines(const AvatarConstant* avatarConstant, AvatarInput& avatarInput, AvatarOutput* avatarOutput,
                           AvatarMemory& avatarMemory, AvatarWorkspace& avatarWorkspace,
                           const ControllerConstant* controllerConstant, const AnimationSet* animationSet);

}
