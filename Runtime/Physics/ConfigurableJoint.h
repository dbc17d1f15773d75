// ConfigurableJoint (class 153): the whole kit six-degree-of-freedom joint:
// each translation and rotation locked, limited or free; soft limits; drives
// per axis or a slerp drive with their targets; projection; a frame given by
// two axes in local or world space; and the option to swap the two bodies.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"

// 0 locked, 1 limited, 2 free.
enum ConfigurableJointMotion : int
{
    kJointMotionLocked = 0,
    kJointMotionLimited = 1,
    kJointMotionFree = 2,
};

class ConfigurableJoint : public Joint
{
    DECLARE_ENGINE_CLASS(ConfigurableJoint, Joint)

public:
    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void Create() override;
    // The secondary axis is the normal; world directions when configured in world space.
    void CalculateGlobalAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;

    // The motions, limits, drives, rotation drive mode and projection: stored, then every drive setting applied.
    struct Settings
    {
        int xMotion = kJointMotionFree, yMotion = kJointMotionFree, zMotion = kJointMotionFree;
        int angularXMotion = kJointMotionFree, angularYMotion = kJointMotionFree, angularZMotion = kJointMotionFree;
        SoftJointLimit linearLimit, lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit;
        JointDrive xDrive, yDrive, zDrive, angularXDrive, angularYZDrive, slerpDrive;
        int rotationDriveMode = 0;
        int projectionMode = 0;
        float projectionDistance = 0.1f;
        float projectionAngle = 5.0f;
    };
    const Settings& GetSettings() const { return m_Settings; }
    void SetSettings(const Settings& settings);
    template<class Value>
    void SetSetting(Value Settings::*field, const Value& value)
    {
        m_Settings.*field = value;
        ApplyDriveSettings();
    }

    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }
    virtual void SetSecondaryAxis(const Vector3f& axis);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetConfiguredInWorldSpace(bool value);
    bool GetSwapBodies() const { return m_SwapBodies; }
    void SetSwapBodies(bool value);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(const Vector3f& position);
    // Sent to the kit unchanged.
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);

protected:
    bool ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change) override;

private:
    void FillDescriptor(NxD6JointDesc& desc) const;
    // The live joint (simulating or unbound, not broken) takes the drive settings; frames stay.
    void ApplyDriveSettings();
    // Released and made again.
    void Recreate();

    Settings m_Settings;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    Vector3f m_SecondaryAxis;
};
