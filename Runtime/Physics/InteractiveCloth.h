// InteractiveCloth (class 160): a free cloth simulated in world space in the
// main scene, colliding both ways with bodies, attachable to colliders,
// tearable and inflatable. A ClothRenderer on its game object draws it.
#pragma once

#include <vector>
#include "Runtime/Physics/Cloth.h"

class Collider;

// A collider the cloth is pinned to when it is made.
struct ClothAttachment
{
    PPtr<Collider> collider;
    bool twoWayInteraction = false;
    bool tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(collider, "m_Collider");
        transfer.Transfer(twoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(tearable, "m_Tearable");
    }
};

class InteractiveCloth : public Cloth
{
    DECLARE_ENGINE_CLASS(InteractiveCloth, Cloth)

public:
    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);
    ~InteractiveCloth() override;

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // Re-creates the kit cloth for another mesh, re-applies the settings.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The cloth part, then a tear ends the pressure for good.
    void FixedUpdate() override;
    void UpdateRenderData() override;
    // A paused cloth is static and collides with nothing.
    void Sleep() override;
    void Wake() override;
    void Create() override;

    // False for a null collider or one without a kit shape (inactive); the
    // attachment is not added to the serialized list.
    bool AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    void DetachFromCollider(Collider* collider);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode);
    Mesh* GetMesh() const;
    // Another mesh makes the kit cloth again.
    void SetMesh(Mesh* mesh);

    float GetFriction() const { return m_Friction; }
    void SetFriction(float friction);
    float GetDensity() const { return m_Density; }
    // The kit fixes density when it makes a cloth: a new one re-creates it.
    void SetDensity(float density);
    float GetPressure() const { return m_Pressure; }
    void SetPressure(float pressure);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetCollisionResponse(float response);
    float GetTearFactor() const { return m_TearFactor; }
    // Turning tearing on or off re-creates the kit cloth.
    void SetTearFactor(float factor);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentTearFactor(float factor);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    void SetAttachmentResponse(float response);
    bool GetIsTeared() const { return m_IsTeared; }
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }

private:
    void CheckTear();

    float m_Friction = 0.5f;
    float m_Density = 1.0f;
    float m_Pressure = 0.0f;
    float m_CollisionResponse = 0.0f;
    float m_TearFactor = 0.0f;
    float m_AttachmentTearFactor = 0.5f;
    float m_AttachmentResponse = 0.2f;
    std::vector<ClothAttachment> m_AttachedColliders;
    bool m_IsTeared = false;
    PPtr<Mesh> m_CreatedMesh;
};
