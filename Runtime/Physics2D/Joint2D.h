// The 2D joints' bases: Joint2D (class 230, abstract) ties the body of the
// Rigidbody2D on its own game object (body A) to a connected rigid body's body,
// or to the static ground body; AnchoredJoint2D (class 229, abstract) adds the
// two anchors. A structural change never edits the Box2D joint: it is destroyed
// and made again from the fields, with the anchors scaled by the transforms'
// world scale (Box2D bodies have none).
#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scene/Behaviour.h"

class b2Body;
class b2Joint;
struct b2JointDef;

class Joint2D : public Behaviour
{
    DECLARE_ENGINE_CLASS(Joint2D, Behaviour)

public:
    Joint2D(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }
    // Destroyed without a deactivation (an unload): the joint goes now.
    ~Joint2D() override;

    DECLARE_OBJECT_SERIALIZE()

    // Destroys the joint; no connected body, not colliding with it.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int kind) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Destroys the joint and makes it again when the component is enabled on an active game object.
    void RecreateJoint(bool resetReferenceAngle);
    // The hinge and the slider keep their reference angle unless resetReferenceAngle.
    virtual void DestroyJoint(bool resetReferenceAngle);
    // The Box2D joint each class builds from its fields.
    virtual void CreateJoint() = 0;
    b2Joint* GetJoint() const { return m_Joint; }
    // The Box2D world forgets its joints at shut-down: the pointer goes, nothing is freed.
    void ForgetJoint() { m_Joint = nullptr; }

    const PPtr<Rigidbody2D>& GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetConnectedBody(const PPtr<Rigidbody2D>& body);
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide);

protected:
    // The body of the Rigidbody2D on the joint's game object (made when missing); null without one.
    b2Body* GetOwnBody();
    // The connected rigid body's body (made when missing), else the ground body.
    b2Body* GetConnectedBodyOrGround();
    // Steps 1 and 2 of every creation: an active game object and, when a rigid
    // body is connected, an active one. requireConnected refuses the ground body.
    bool CanCreate(bool requireConnected);
    // Bodies, collide-connected and user data into the definition, then the joint;
    // a joint connected to its own body logs the connects-to-itself warning.
    void FinishCreateJoint(b2JointDef& definition);

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected = false;
    b2Joint* m_Joint = nullptr;
};

class AnchoredJoint2D : public Joint2D
{
    DECLARE_ENGINE_CLASS(AnchoredJoint2D, Joint2D)

public:
    AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode)
        : Joint2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    // A non-finite anchor becomes (0, 0).
    void CheckConsistency() override;

    const Vector2f& GetAnchor() const { return m_Anchor; }
    virtual void SetAnchor(const Vector2f& anchor);
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    virtual void SetConnectedAnchor(const Vector2f& anchor);

protected:
    // The anchors in the bodies' units: scaled by the own and the connected
    // transform's world scale.
    void GetScaledAnchors(Vector2f& anchorA, Vector2f& anchorB);

    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

// Force and torque of a joint over a time step; zero without a joint or for a
// step below 0.0001 (the torque as Box2D gives it, not converted).
Vector2f GetJointReactionForce(const b2Joint* joint, float timeStep);
float GetJointReactionTorque(const b2Joint* joint, float timeStep);
