// Box2D for the module's .cpp files only (never included by a public header):
// the library, conversions to and from the engine's vectors, and the user data
// that ties Box2D's bodies, fixtures and joints to their components.
#pragma once

#include <box2d/box2d.h>
#include <box2d/b2_time_of_impact.h>
#include "Runtime/Core/Math/Vector2.h"

class Collider2D;
class Joint2D;
class Rigidbody2D;

inline b2Vec2 ToB2(const Vector2f& v) { return b2Vec2(v.x, v.y); }
inline Vector2f FromB2(const b2Vec2& v) { return Vector2f(v.x, v.y); }

inline Rigidbody2D* RigidbodyOf(b2Body* body)
{
    return body != nullptr ? reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer) : nullptr;
}
inline Collider2D* ColliderOf(b2Fixture* fixture)
{
    return fixture != nullptr ? reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer) : nullptr;
}
inline Joint2D* JointOf(b2Joint* joint)
{
    return joint != nullptr ? reinterpret_cast<Joint2D*>(joint->GetUserData().pointer) : nullptr;
}
