// The joints' value records, serialized and handed to scripts as plain floats
// in this order: a motor, an angle range, a translation range, a suspension.
#pragma once

#include <cstdint>
#include "Runtime/Serialization/TransferBase.h"

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f; // degrees per second (the slider's too)
    float m_MaximumMotorForce = 10000.0f;

    static const char* GetTypeString() { return "JointMotor2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

// JointAngleLimits2D for scripts.
struct JointAngleLimit2D
{
    float m_LowerAngle = 0.0f; // degrees
    float m_UpperAngle = 359.0f;

    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;

    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f; // Hz
    float m_Angle = 90.0f;    // degrees

    static const char* GetTypeString() { return "JointSuspension2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
};

// Box2D's limit states, recomputed from the joint's position and limits the way
// its solver decides them (the state itself is not public in Box2D 2.4).
enum JointLimitState2D : int32_t
{
    kJointLimitInactive = 0,
    kJointLimitAtLower = 1,
    kJointLimitAtUpper = 2,
    kJointLimitEqual = 3,
};
