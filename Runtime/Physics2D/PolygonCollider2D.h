// The polygon colliders: PolygonColliderBase2D (class 69, abstract) builds any
// outline (one or more closed paths, concave, overlapping or nested) as convex
// pieces of at most 8 points, one fixture each; PolygonCollider2D (class 60)
// keeps that outline as a Polygon2D.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Graphics/Sprite/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

class Sprite;

class PolygonColliderBase2D : public Collider2D
{
    DECLARE_ENGINE_CLASS(PolygonColliderBase2D, Collider2D)

public:
    PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode)
        : Collider2D(label, mode)
    {
    }

    // No path, or a first path of fewer than 3 points: no fixture, no error.
    void CreateShapes(Rigidbody2D* ignore) override;
    virtual const Polygon2D& GetPolygon() const = 0;
};

class PolygonCollider2D : public PolygonColliderBase2D
{
    DECLARE_ENGINE_CLASS(PolygonCollider2D, PolygonColliderBase2D)

public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode)
        : PolygonColliderBase2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // A regular pentagon of radius 1 around the origin.
    void Reset() override;
    // The sprite's outline when the game object draws one, else a pentagon
    // over the renderer's mesh bounds.
    void ResetAndNotify() override;
    const Polygon2D& GetPolygon() const override { return m_Poly; }

    // Every change rebuilds the fixtures, keeping ongoing contacts.
    void SetPoints(const Vector2f* points, size_t count);
    void SetPath(int index, const Vector2f* points, size_t count);
    void SetPathCount(int count);
    int GetTotalPointCount() const;
    // A regular polygon of sides points, scale radii, around offset, as the only path.
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset);
    // The outline of the sprite as the only paths (detail 0.25, alpha 200, holes);
    // false, nothing changed, when it has none.
    bool SetPathsFromSprite(Sprite& sprite);

private:
    Polygon2D m_Poly;
};

// Path points mapped through the matrix, each closer than 0.005 to the kept one
// before it dropped; nothing when a point is not finite or lies 1e6 or more away.
std::vector<Vector2f> TransformPolygonPath(const Polygon2D::Path& path, const Matrix4x4f& matrix);
// The polygon's paths (3 or more points each) mapped through the matrix and cut
// into convex pieces of at most 8 points with the odd winding rule: nested paths
// cut holes, overlaps cancel. Pieces Box2D would refuse are left out (removed set
// to true). False when no path or no piece is left.
bool DecomposePolygon(const Polygon2D& polygon, const Matrix4x4f& matrix, std::vector<std::vector<Vector2f>>& pieces,
                      bool& removed);
// n points of radii (rx, ry) around (cx, cy), the first straight above and the
// others clockwise, as the polygon's only path.
void CreateRegularPolygon(Polygon2D& polygon, int n, float rx, float ry, float cx, float cy);
