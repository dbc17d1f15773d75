// Whether a transition fires: all its conditions tested against the
// controller's parameters and the current state's normalized time, with the
// time the state ran past an exit time.
#pragma once

#include "Runtime/Animation/Kinemo/ControllerConstant.h"

namespace kinemo
{
struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_NormalizedTime = 0.0f;         // the current state's, after this evaluation
    float m_PreviousNormalizedTime = 0.0f; // before it
};

struct TransitionResult
{
    bool m_Fires = false;
    float m_Overshoot = 0.0f; // normalized time past a passing exit time
};

// A transition without conditions never fires. A parameter that is missing or
// of a type the test cannot read fails its condition.
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionResult& result,
                        const ValueArrayConstant* valueConstants);
}
