// Joint (class 57, abstract): ties its game object's Rigidbody to a connected
// body or to the world through a kit joint. This base holds what every joint
// shares: the connection and anchor data, the kit joint's life cycle, the
// local frames, the break limits. A joint whose game object has no Rigidbody
// makes no kit joint.
#pragma once

#include <functional>
#include "Platform/PhysicsKit/NxJoint.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/JointTypes.h"
#include "Runtime/Physics/Rigidbody.h"

class Transform;

// The masks of ApplyAnchorsAndAxes.
enum JointFrameMask : int
{
    kJointAxes = 1,
    kJointAnchors = 2,
    kJointAnchorsAndAxes = 3,
};

class Joint : public Component
{
    DECLARE_ENGINE_CLASS(Joint, Component)

public:
    Joint(MemLabelId label, ObjectCreationMode mode);
    // Releases the kit joint.
    ~Joint() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A connected body that is the joint's own body is cleared.
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    virtual void SetEnableCollision(bool enable);
    // World anchor, axis and normal of the joint frame.
    virtual void CalculateGlobalAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Builds the kind's descriptor and reloads the live joint or creates one.
    virtual void Create() = 0;
    // With an active game object and a live joint: the local frames of the mask filled again.
    virtual void ApplyAnchorsAndAxes(int mask);

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    // Creates the joint again when the game object is active, also for the same body.
    void SetConnectedBody(PPtr<Rigidbody> body);
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);

    NxJoint* GetKitJoint() const { return m_Joint; }
    void ReleaseJoint();
    // The kit broke and released the joint: forget it.
    void KitJointBroken() { m_Joint = nullptr; }

protected:
    // Breaks, user data, collision flag, the actors of both sides (own side 0,
    // or 1 for swapped bodies); releases a live joint whose actors changed;
    // fills the local frames when they never were or there is no live joint.
    // False (and no joint) without an own body or actor. filledFrames tells
    // whether this call filled the frames.
    bool FinalizeDescriptor(NxJointDesc& desc, int ownSide, bool* filledFrames = nullptr);
    void FillLocalAnchorsAndAxes(NxJointDesc& desc, int mask);
    Vector3f CalculateConnectedAnchor();
    // The connected body's transform when it resolves to a body on an active game object.
    Transform* GetConnectedTransform() const;
    Rigidbody* GetConnectedRigidbody() const;
    Transform& GetTransform() const;
    bool IsGameObjectActive() const;
    // Saves the live joint's descriptor, changes it and loads it again; false without a live joint.
    virtual bool ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change) = 0;
    // The first (creates) or reloading (keeps) step after the descriptor is final.
    void LoadOrCreate(const NxJointDesc& desc, const std::function<bool(const NxJointDesc&)>& reload);

    template<class TransferFunction>
    void TransferHead(TransferFunction& transfer, bool anchors, bool axis);
    template<class TransferFunction>
    void TransferTail(TransferFunction& transfer);

    NxJoint* m_Joint = nullptr;
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_LocalFramesFilled = false;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    PPtr<Rigidbody> m_ConnectedBody;
};

template<class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, bool anchors, bool axis)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    if (anchors)
        transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    if (axis)
        transfer.Transfer(m_Axis, "m_Axis", 0x800);
    if (anchors)
    {
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 0x800);
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800);
    }
}

template<class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Align();
}

// Changes a live kit joint of the descriptor's kind through its descriptor.
template<class Desc, class KitJoint>
bool ModifyKitJoint(NxJoint* joint, KitJoint* (NxJoint::*as)(), const std::function<void(Desc&)>& change)
{
    KitJoint* kit = joint != nullptr ? (joint->*as)() : nullptr;
    if (kit == nullptr)
        return false;
    Desc desc;
    kit->saveToDesc(desc);
    change(desc);
    kit->loadFromDesc(desc);
    return true;
}

// A soft limit in the kit's terms (degrees to radians when angular).
NxJointLimitSoftDesc ToKitSoftLimit(const SoftJointLimit& limit, bool angular);
NxJointDriveDesc ToKitDrive(const JointDrive& drive);
