// CircleCollider2D (class 58): one circle; its radius grows with the larger of
// the transform's x and y scale.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    DECLARE_ENGINE_CLASS(CircleCollider2D, Collider2D)

public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode)
        : Collider2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // Radius 0.5, centre (0, 0).
    void Reset() override;
    void ResetAndNotify() override;
    // Radius into [0.0001, 1000000]; a non-finite centre (0, 0).
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* ignore) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);

private:
    float m_Radius = 0.5f;
    Vector2f m_Center;
};
