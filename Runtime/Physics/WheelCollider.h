// WheelCollider (class 146): a vehicle wheel on the kit's ray-cast wheel shape,
// with a spring-damper suspension, tire curves forward and sideways, and the
// motor torque, brake torque and steer angle that live in the shape alone. It
// works only on a body; it takes no material and is never a trigger.
#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/JointTypes.h"

struct NxTireFunctionDesc;

// The kit's tire force curve: rising to the extremum, flat after the asymptote.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 20000.0f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 10000.0f;
    float stiffness = 1.0f;

    bool operator==(const WheelFrictionCurve& o) const
    {
        return extremumSlip == o.extremumSlip && extremumValue == o.extremumValue && asymptoteSlip == o.asymptoteSlip &&
               asymptoteValue == o.asymptoteValue && stiffness == o.stiffness;
    }
    bool operator!=(const WheelFrictionCurve& o) const { return !(*this == o); }

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", 0x800);
        transfer.Transfer(extremumValue, "extremumValue", 0x800);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", 0x800);
        transfer.Transfer(asymptoteValue, "asymptoteValue", 0x800);
        transfer.Transfer(stiffness, "stiffnessFactor", 0x800);
    }
};

// The ground contact of a wheel.
struct WheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force = 0.0f;
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider
{
    DECLARE_ENGINE_CLASS(WheelCollider, Collider)

public:
    WheelCollider(MemLabelId label, ObjectCreationMode mode);
    ~WheelCollider() override;

    DECLARE_OBJECT_SERIALIZE()
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetAndNotify() override;
    bool SupportsMaterial() const override { return false; }

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    float GetMass() const { return m_Mass; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    // Each wakes the body when it reaches the shape.
    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetMass(float mass);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    void SetMotorTorque(float torque);
    void SetBrakeTorque(float torque);
    // Degrees.
    void SetSteerAngle(float degrees);
    // 0 or false without a shape.
    float GetMotorTorque() const;
    float GetBrakeTorque() const;
    float GetSteerAngle() const;
    bool IsGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;
    float GetRpm() const;
    float GetGlobalRadius();
    float GetGlobalSuspensionDistance();

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose) override;
    // No parent check; wakes the body.
    void TransformChanged(int mask) override;
    void ApplyWorldPose() override;

private:
    NxWheelShape* Wheel() const { return m_Shape != nullptr ? m_Shape->isWheel() : nullptr; }
    void Wake();

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

// The kit's tire function of a curve.
NxTireFunctionDesc ToTireFunction(const WheelFrictionCurve& curve);
