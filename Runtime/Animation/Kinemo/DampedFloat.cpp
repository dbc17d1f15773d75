// The damped float step.
#include "Runtime/Animation/Kinemo/DampedFloat.h"

#include <cmath>

namespace kinemo
{
void DampFloat(DampedFloat& damped, float target, float deltaTime)
{
    const float step = std::fabs(deltaTime);
    // Dividing by step plus damp time keeps a long frame from overshooting the target; 0.1 and 0.1
    // cover half the gap.
    if (damped.m_DampTime > 0.0f)
        damped.m_Value = damped.m_Value + step * (target - damped.m_Value) / (step + damped.m_DampTime);
    else
        damped.m_Value = target;
}
}
