// The animator's root motion of one frame, handed with "OnAnimatorMoveBuiltin"
// to the components that move their bodies by it (3D and 2D rigid bodies, the
// character controller); a handler that applies it sets didApply, so the
// animator leaves the transform alone.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition;     // world space
    Quaternionf targetRotation; // world space, normalised
    float gravityWeight = 1.0f; // how much of the body's own vertical velocity stays
    bool didApply = false;
};
