// Collider2D (class 53, abstract): what every 2D collider shares. A collider
// turns its geometry into Box2D fixtures on the body of the nearest active
// Rigidbody2D on its game object or an ancestor, else on the world's static
// ground body, always in that body's frame with the transforms' scale baked in.
// It rebuilds them whenever its geometry, trigger flag, transform, attachment or
// activation changes, and keeps an error state telling why a build made no (or
// fewer) shapes.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Scene/Behaviour.h"

class b2Body;
class b2Fixture;
class b2Shape;
class Rigidbody2D;
class Transform;

enum Collider2DErrorState : int
{
    kNoColliderError = 0,
    kColliderShapeCreationFailed = 1, // the geometry gave no valid shape
    kColliderShapesRemoved = 2,       // a polygon collider dropped some of its pieces
};

class Collider2D : public Behaviour
{
    DECLARE_ENGINE_CLASS(Collider2D, Behaviour)

public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);
    // Forgets the collider's contacts and ignored pairs; its fixtures are gone by then.
    ~Collider2D() override;

    DECLARE_OBJECT_SERIALIZE()

    // Material none, not a trigger.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int kind) override;
    // Builds the shapes when it has none.
    void AddToManager() override;
    // Destroys the shapes; their contacts end without exit messages.
    void RemoveFromManager() override;

    // Builds the shapes of this collider's geometry (nothing while the game object
    // is missing or inactive); ignore is a rigid body not to attach to.
    virtual void CreateShapes(Rigidbody2D* ignore) = 0;
    // Destroys the shapes and, when the collider is enabled, builds them again.
    // keepContacts carries ongoing contacts over the rebuild.
    void RecreateShapes(bool keepContacts, Rigidbody2D* ignore);
    void DestroyShapes(bool keepContacts);
    // The body to attach to and the matrix from the collider's space to that
    // body's space (its transform's position and z rotation only).
    b2Body* FindAttachBody(Rigidbody2D* ignore, Matrix4x4f& matrix);
    // One fixture per shape on the body, with the material, trigger flag and the
    // collider as user data (nothing unless active and enabled).
    void CreateFixtures(b2Body* body, const b2Shape* const* shapes, int count);

    // The rigid body whose body holds the first fixture, when that body is not static.
    Rigidbody2D* GetAttachedRigidbody() const;
    // Whether a fixture's shape holds the world point (edges hold none).
    bool OverlapPoint(const Vector2f& point) const;
    // The fixtures' world box without the polygon skin; z from the transform, no depth.
    AABB GetBounds();

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    const PPtr<PhysicsMaterial2D>& GetMaterial() const { return m_Material; }
    // Stored only: the fixtures keep their values until the next rebuild.
    void SetMaterial(const PPtr<PhysicsMaterial2D>& material) { m_Material = material; }

    // Flags every fixture's contacts for the contact filter.
    void Refilter();
    // "OnTransformChanged" and "OnLayersChanged".
    void TransformChanged(int mask);
    void LayersChanged() { Refilter(); }

    int GetErrorState() const { return m_ErrorState; }
    // Scripts see the shapes the collider's geometry made (an edge chain counts once).
    virtual int GetShapeCount() const { return static_cast<int>(m_Shapes.size()); }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Shapes; }
    // The Box2D world forgets its fixtures at shut-down: the pointers go, nothing is freed.
    void ForgetFixtures() { m_Shapes.clear(); }

    Transform* GetTransformPtr() const;

    // Class initialisation: the transform and layer handlers.
    static void InitializeClass();

protected:
    void SetErrorState(int state) { m_ErrorState = state; }
    // The skin radius of every polygon, edge and chain shape (the settings' polygon radius).
    static float GetSkinRadius();

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;

private:
    int m_ErrorState = kNoColliderError;
    std::vector<b2Fixture*> m_Shapes;
};

// Box2D's preconditions of a convex polygon: 3 to 8 points that stay 3 after
// welding points closer than 0.05, a closed convex hull of at most 8 points with
// edges longer than float epsilon and an area above it.
bool ValidatePolygonForBox2D(const Vector2f* points, int count);
