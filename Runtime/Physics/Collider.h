// Collider (class 56, abstract): gives a game object a shape in the physics
// world. The concrete classes fill a kit shape descriptor; the common creation
// step puts the shape on the actor of the nearest active Rigidbody on the game
// object or up its parents, or on a static actor of its own. A shape exists
// only while the game object is active and the collider enabled.
#pragma once

#include <cstdint>
#include "Platform/PhysicsKit/NxShape.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/RaycastHit.h"

class NxShape;
class PhysicMaterial;
class Rigidbody;
class Transform;

// Transform-change bits the colliders read, and the one their own setters add.
enum ColliderChangeMask : int
{
    kColliderPositionChanged = 0x1,
    kColliderRotationChanged = 0x2,
    kColliderScaleChanged = 0x8,
    kColliderParentChanged = 0x20,
    kColliderInternalChange = int(0x80000000u),
};

class Collider : public Component
{
    DECLARE_ENGINE_CLASS(Collider, Component)

public:
    Collider(MemLabelId label, ObjectCreationMode mode);
    // Subclasses release their shape in their own destructor (their clean-up may do more).
    ~Collider() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Sets the contact-report group of a static actor from the game object's scripts.
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int operation) override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    virtual AABB GetBounds();
    // Builds the kind's descriptor and calls CreateShape.
    virtual void Create(const Rigidbody* ignoreRigidbody) = 0;
    // Pushes the dimensions that depend on the lossy scale into the shape.
    virtual void ScaleChanged() = 0;
    // Releases the shape (and a static actor with it).
    virtual void Cleanup();
    // With a shape: cleaned up and created again.
    virtual void ReCreate();
    virtual bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose);
    virtual void TransformChanged(int mask);
    virtual void ApplyWorldPose();
    virtual NxCCDSkeleton* CreateCCDSkeleton(float scale)
    {
        (void)scale;
        return nullptr;
    }
    // The texture coordinate of a ray hit at the world point, for kinds whose
    // shape gives one without a mesh (terrains); false for the others.
    virtual bool CalculateHitTextureCoordinate(const Vector3f& point, Vector2f& coordinate) const
    {
        (void)point;
        (void)coordinate;
        return false;
    }

    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // The kit material index of the material, 0 without one.
    uint16_t GetMaterialIndex() const;
    // The body owning the shape's actor; null without a shape or on a static actor.
    Rigidbody* GetAttachedRigidbody() const;
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance);
    // Against this collider alone.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit);
    NxShape* GetShape() const { return m_Shape; }

    // ---- The creation protocol of the kinds and of Rigidbody ----
    void CreateShape(NxShapeDesc& desc, bool applyMaterial, const Rigidbody* ignoreRigidbody);
    Rigidbody* FindRigidbody(const Rigidbody* ignoreRigidbody) const;
    void CreateIfNeeded();
    void CreateIgnoringRigidbody(const Rigidbody* body);
    void UpdateRigidbodyMass();
    void UpdateCCDSkeleton();
    bool ComputeLocalPoseWithCenter(Transform& colliderTransform, Transform& bodyTransform, const Vector3f& center,
                                    NxMat34& pose);
    void ApplyWorldPoseWithCenter(const Vector3f& center);
    // The pose check of both helpers: false, with the error logged, for an infinite or NaN entry.
    static bool CheckPose(const NxMat34& pose);
    // The body pose relative to which a shape on that body's actor is placed.
    static bool ComputeRelativePose(Transform& bodyTransform, const NxMat34& world, NxMat34& pose);

    Transform& GetTransform() const;
    bool IsActiveAndEnabled() const;

protected:
    // The base part of TransformChanged: moves the shape to the body its parents now have.
    void CheckParentChange(int mask);
    // The common pose update after the parent check: body-local or world pose, then
    // the body's mass (another game object's body, a scale change, or with
    // massOnInternalChange a change from the collider's own setters), then the scale.
    void UpdatePose(int mask, bool massOnInternalChange);
    void SetShapeGroupFromLayer();
    // A kit CCD skeleton of the mesh (32-bit indices, three per triangle); null without an SDK.
    static NxCCDSkeleton* MakeCCDSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t* triangles,
                                          int triangleCount);

    PPtr<PhysicMaterial> m_Material;
    NxShape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

// The body of an actor (its user data), or null for a static actor.
Rigidbody* RigidbodyOfShape(const NxShape* shape);
// The collider of a kit shape (its user data).
inline Collider* ColliderOfShape(const NxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}
