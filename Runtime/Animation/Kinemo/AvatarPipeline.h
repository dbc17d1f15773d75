// The avatar evaluation pipeline: every layer evaluated and blended into the
// avatar output with its weight (override or additive), untouched values
// completed with their defaults, animated parameters written back, and for a
// human avatar the feet pivot kept in place and the provisional root placed;
// later the root advanced by the evaluation's root motion.
#pragma once

#include "Runtime/Animation/Kinemo/EvaluationRecords.h"

namespace kinemo
{
void BlendAvatarLayers(const EvaluationConstantSet& constants, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory);
void AdvanceAvatarRoot(const AvatarConstant& avatar, const AvatarInput& input, const AvatarOutput& output, AvatarMemory& memory,
                       AvatarWorkspace& workspace);
}
