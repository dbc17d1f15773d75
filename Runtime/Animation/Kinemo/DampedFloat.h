// The damped step of a float parameter: a frame's share of the way from its
// current value towards a target, paced by a damp time.
#pragma once

namespace kinemo
{
struct DampedFloat
{
    float m_DampTime = 0.0f; // seconds
    float m_Value = 0.0f;    // updated in place
};

// A first-order lag; a damp time of 0 or less jumps to the target. The sign of
// the time step is ignored.
void DampFloat(DampedFloat& damped, float target, float deltaTime);
}
