// EdgeCollider2D (class 68): one open polyline. Box2D 2.4's chains collide on
// one side only, so the line is built as two-sided edge fixtures, one per
// segment; scripts still see one shape.
#pragma once

#include <vector>
#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    DECLARE_ENGINE_CLASS(EdgeCollider2D, Collider2D)

public:
    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode)
        : Collider2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // The points (-0.5, 0) and (0.5, 0).
    void Reset() override;
    void ResetAndNotify() override;
    void CreateShapes(Rigidbody2D* ignore) override;
    int GetShapeCount() const override { return GetFixtures().empty() ? 0 : 1; }

    const std::vector<Vector2f>& GetPoints() const { return m_Points; }
    // False (nothing changes) for fewer than two points; else stores and rebuilds.
    bool SetPoints(const Vector2f* points, int count);

private:
    std::vector<Vector2f> m_Points;
};
