// BoxCollider2D (class 61): one rectangle of m_Size around m_Center, in the
// transform's space.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    DECLARE_ENGINE_CLASS(BoxCollider2D, Collider2D)

public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode)
        : Collider2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // Size (1, 1), centre (0, 0).
    void Reset() override;
    // The renderer's mesh bounds when there are some.
    void ResetAndNotify() override;
    // A non-finite size becomes (1, 1), a side not above 0.0001 that value; a
    // non-finite centre (0, 0).
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* ignore) override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);

private:
    Vector2f m_Size;
    Vector2f m_Center;
};
