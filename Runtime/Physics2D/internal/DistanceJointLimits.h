// The length and limits of a running Box2D distance joint, shared by the
// distance and the spring joint. Box2D clamps each limit against the other, so
// they are set in the order that lets both reach their values.
#pragma once

#include "Runtime/Physics2D/internal/Box2DGlue.h"

constexpr float kMinimumJointDistance = 0.005f;
constexpr float kMaximumJointDistance = 1000000.0f;

inline void SetDistanceJointLimits(b2DistanceJoint& joint, float length, float minimum, float maximum)
{
    joint.SetLength(length);
    if (minimum > joint.GetMaxLength())
    {
        joint.SetMaxLength(maximum);
        joint.SetMinLength(minimum);
    }
    else
    {
        joint.SetMinLength(minimum);
        joint.SetMaxLength(maximum);
    }
}
