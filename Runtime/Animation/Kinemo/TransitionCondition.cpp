// Transition conditions: parameter tests and exit times.
#include "Runtime/Animation/Kinemo/TransitionCondition.h"

#include <cmath>

namespace kinemo
{
namespace
{
// The parameter the condition names, or null when it is missing.
const ValueConstant* FindParameter(const ValueArrayConstant* constants, uint32_t id)
{
    // A negative index from the lookup becomes null, so callers test one pointer. The result
    // points into the constants' own array and is not owned by the caller.
    const int32_t index = FindValueIndex(constants, id);
    return index < 0 ? nullptr : &constants->m_ValueArray[uint32_t(index)];
}

// Triggers and plain bools share one array, so either type can be read here. On false, out is left
// as it was.
bool ReadBool(const ValueArray& values, const ValueConstant& parameter, bool& out)
{
    if ((parameter.m_Type != kBoolValue && parameter.m_Type != kTriggerValue) || parameter.m_Index >= values.m_BoolValues.size)
        return false;
    out = values.m_BoolValues[parameter.m_Index];
    return true;
}

// The integer is returned as a float because thresholds are floats; the conversion is exact up to
// a magnitude of 2^24.
bool ReadInt(const ValueArray& values, const ValueConstant& parameter, float& out)
{
    if (parameter.m_Type != kIntValue || parameter.m_Index >= values.m_IntValues.size)
        return false;
    out = float(values.m_IntValues[parameter.m_Index]);
    return true;
}

// An int read as a float, or a float.
bool ReadNumber(const ValueArray& values, const ValueConstant& parameter, float& out)
{
    if (parameter.m_Type == kFloatValue && parameter.m_Index < values.m_FloatValues.size)
    {
        out = values.m_FloatValues[parameter.m_Index];
        return true;
    }
    // A float parameter that failed the test above fails here too, on its type.
    return ReadInt(values, parameter, out);
}

// Whether the state's time passed the exit time in this evaluation, and by how much.
bool ExitTimePassed(float exitTime, float previous, float now, float& overshoot)
{
    if (exitTime > 1.0f)
    {
        // Once, for a state that does not loop.
        if (previous < exitTime && now >= exitTime)
        {
            overshoot = now - exitTime;
            return true;
        }
        return false;
    }
    // In every loop of the state.
    const float previousFraction = std::fmod(previous, 1.0f);
    // Only the fractions matter from here. An exit time of exactly 1 takes this path and passes on
    // the wrap, since a fraction stays below 1.
    const float fraction = std::fmod(now, 1.0f);
    const bool wrapped = previousFraction > fraction;
    const float from = wrapped ? previousFraction - 1.0f : previousFraction;
    const float to = wrapped ? fraction + 1.0f : fraction;
    // Catches an exit time just after the wrap. With exit 0.1, previous 0.9 and now 1.2, from is
    // -0.1 and fraction 0.2, so it passes with overshoot 0.1.
    if (from < exitTime && fraction >= exitTime)
    {
        overshoot = fraction - exitTime;
        return true;
    }
    // Catches an exit time before the wrap. With exit 0.95 and the same times, to is 1.2, so it
    // passes with overshoot 0.25.
    if (previousFraction < exitTime && to >= exitTime)
    {
        overshoot = to - exitTime;
        return true;
    }
    return false;
}

bool ConditionHolds(const ConditionConstant& condition, const TransitionInput& input, const ValueArrayConstant* constants,
                    float& overshoot)
{
    const uint32_t mode = condition.m_ConditionMode;
    // Tested before the parameter checks, because an exit time needs neither values nor a
    // parameter.
    if (mode == kConditionExitTime)
        return ExitTimePassed(condition.m_ExitTime, input.m_PreviousNormalizedTime, input.m_NormalizedTime, overshoot);
    if (mode < kConditionIf || mode > kConditionNotEqual || input.m_Values == nullptr)
        return false;
    const ValueConstant* parameter = FindParameter(constants, condition.m_EventID);
    if (parameter == nullptr)
        return false;
    const ValueArray& values = *input.m_Values;
    bool flag = false;
    float number = 0.0f;
    switch (mode)
    {
    case kConditionIf:
        return ReadBool(values, *parameter, flag) && flag;
    case kConditionIfNot:
        // A failed read fails this test as well; a missing parameter does not count as false.
        return ReadBool(values, *parameter, flag) && !flag;
    case kConditionGreater:
        return ReadNumber(values, *parameter, number) && number > condition.m_EventThreshold;
    case kConditionLess:
        return ReadNumber(values, *parameter, number) && number < condition.m_EventThreshold;
    case kConditionEquals:
        // Equality goes through ReadInt, so a float parameter fails both this test and the
        // not-equal one.
        return ReadInt(values, *parameter, number) && number == condition.m_EventThreshold;
    case kConditionNotEqual:
        return ReadInt(values, *parameter, number) && number != condition.m_EventThreshold;
    default:
        return false;
    }
}
}

void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionResult& result,
                        const ValueArrayConstant* valueConstants)
{
    result.m_Fires = false;
    result.m_Overshoot = 0.0f;
    // Each condition must hold; the first that does not ends the test.
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_ConditionConstantArray)
    {
        // Cleared again each round so that an early return reports false even after earlier
        // conditions held. The overshoot is not cleared then, so it has meaning only when m_Fires
        // is true. With several exit times, the last one tested sets it.
        result.m_Fires = false;
        if (!ConditionHolds(*condition, input, valueConstants, result.m_Overshoot))
            return;
        result.m_Fires = true;
    }
}
}
