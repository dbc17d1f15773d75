// Collider2D: attachment, fixture creation and destruction, contacts kept over
// rebuilds, point tests, bounds, re-filtering, the transform handler, the
// serialized common fields and Box2D's polygon preconditions.
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Friction and restitution without a material that resolves.
const float kDefaultFriction = 0.4f;
const float kDefaultRestitution = 0.0f;

// The rigid body of the game object when it is usable for attachment: not the
// ignored one, active and with a body.
Rigidbody2D* AttachableRigidbody(GameObject& gameObject, const Rigidbody2D* ignore)
{
    Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(gameObject.QueryComponentExactType(kClassRigidbody2D));
    // A rigidbody that fails any of these tests counts as absent, so FindAttachBody goes on to the
    // next ancestor.
    if (rigidbody == nullptr || rigidbody == ignore || !gameObject.IsActive() || rigidbody->GetBody() == nullptr)
        return nullptr;
    return rigidbody;
}

Matrix4x4f ZRotationMatrix(float angle)
{
    Matrix4x4f rotation;
    rotation.SetTR(Vector3f(0.0f, 0.0f, 0.0f), ZRotation(angle));
    return rotation;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(a, b, result);
    return result;
}
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_IsTrigger(false)
{
}

Collider2D::~Collider2D()
{
    // Destroyed without a deactivation (an unload): the fixtures go now.
    DestroyShapes(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        // The manager's records refer to this collider, so they have to go before the object does.
        manager->RemoveColliderContacts(*this);
        manager->RemoveIgnoredPairs(*this);
    }
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

Transform* Collider2D::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

float Collider2D::GetSkinRadius() { return GetBox2DTuning().polygonRadius; }

// ---- Life cycle ----

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int kAnimatedAwake = 16;
    // Only the animated mode keeps contacts over the rebuild; the other two drop them. Any other
    // mode leaves the fixtures as they are.
    if (IsGameObjectActive() &&
        (mode == kDefaultAwakeFromLoad || mode == kInstantiateOrStateChangeAwake || mode == kAnimatedAwake))
        RecreateShapes(mode == kAnimatedAwake, nullptr);
}

void Collider2D::AddToManager()
{
    // AwakeFromLoad may have built the fixtures already. Creating them again would overwrite the
    // pointers in m_Shapes and leave the old fixtures on the body with nothing to destroy them.
    if (m_Shapes.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager() { DestroyShapes(false); }

void Collider2D::Deactivate(int kind)
{
    Super::Deactivate(kind);
    DestroyShapes(false);
    // Done here as well because DestroyShapes returns early when there are no fixtures, and
    // ignored pairs can exist without them.
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveColliderContacts(*this);
        manager->RemoveIgnoredPairs(*this);
    }
}

void Collider2D::RecreateShapes(bool keepContacts, Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
    {
        DestroyShapes(false);
        return;
    }
    // Contacts are kept only if new fixtures will follow. A disabled collider loses its fixtures
    // and gets none back, so its contacts are dropped. Destruction must precede creation, since
    // CreateFixtures overwrites m_Shapes.
    DestroyShapes(keepContacts && GetEnabled());
    if (GetEnabled())
        CreateShapes(ignore);
}

void Collider2D::DestroyShapes(bool keepContacts)
{
    // Cleared before the early return, so a collider whose last creation failed, and which
    // therefore has no fixtures, starts its next attempt without the old error.
    m_ErrorState = kNoColliderError;
    if (m_Shapes.empty())
        return;
    // This must precede DestroyFixture, because Box2D ends a fixture's contacts inside that call
    // and the manager has to know by then whether they are suspended or dropped.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->SuspendColliderContacts(*this, keepContacts ? kContactSuspended : kContactNone);
    b2Body* body = m_Shapes.front()->GetBody();
    if (GetPhysics2DWorld() != nullptr)
    {
        for (b2Fixture* fixture : m_Shapes)
            fixture->GetBody()->DestroyFixture(fixture);
    }
    m_Shapes.clear();
    // Box2D computed the mass data itself when the fixtures went.
    if (Rigidbody2D* rigidbody = RigidbodyOf(body))
        rigidbody->ResetMassData();
}

b2Body* Collider2D::FindAttachBody(Rigidbody2D* ignore, Matrix4x4f& matrix)
{
    // Picks the body in a fixed order: the object's own rigidbody, the nearest usable ancestor's,
    // then the ground body. The matrix it fills takes points from the collider's local space into
    // that body's frame, which is where Box2D expects shape vertices.
    Transform* transform = GetTransformPtr();
    GameObject* gameObject = GetGameObjectPtr();
    if (transform == nullptr || gameObject == nullptr)
    {
        matrix.SetIdentity();
        return GetPhysics2DGroundBody();
    }
    Matrix4x4f localToWorld;
    transform->GetLocalToWorldMatrix(localToWorld);

    if (Rigidbody2D* own = AttachableRigidbody(*gameObject, ignore))
    {
        // The body shares this transform's position and z angle, so both are taken out and the
        // scale stays. With a 90 degree turn and a scale of 2, local (1, 0) becomes (0, 2) after
        // localToWorld and (2, 0) after turning back.
        const float angle = ZAngleOfRotation(transform->GetRotation());
        Matrix4x4f withoutTranslation = localToWorld;
        withoutTranslation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        matrix = Multiply(ZRotationMatrix(-angle), withoutTranslation);
        return own->GetBody();
    }
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        if (Rigidbody2D* ancestor = AttachableRigidbody(*owner, ignore))
        {
            Vector3f position;
            Quaternionf rotation;
            parent->GetPositionAndRotation(position, rotation);
            Matrix4x4f translate;
            translate.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
            // Read from right to left: local to world, then relative to the ancestor's position,
            // then turned back by its z angle. For an ancestor at (10, 0) turned by 90 degrees and
            // a collider at (12, 1), the collider's origin goes to (2, 1) and then to (1, -2).
            matrix = Multiply(Multiply(ZRotationMatrix(-ZAngleOfRotation(rotation)), translate), localToWorld);
            return ancestor->GetBody();
        }
    }
    // With no rigidbody the vertices are plain world coordinates, so each move of the transform
    // needs new fixtures.
    matrix = localToWorld;
    return GetPhysics2DGroundBody();
}

void Collider2D::CreateFixtures(b2Body* body, const b2Shape* const* shapes, int count)
{
    if (body == nullptr || !IsGameObjectActive() || !GetEnabled())
        return;
    b2FixtureDef def;
    def.friction = kDefaultFriction;
    def.restitution = kDefaultRestitution;
    // The collider's own material wins, then the default from the settings, then the constants
    // already in the definition.
    const PhysicsMaterial2D* material = m_Material.Resolve();
    if (material == nullptr)
        material = GetPhysics2DSettings().GetDefaultMaterial().Resolve();
    if (material != nullptr)
    {
        def.friction = material->GetFriction();
        def.restitution = material->GetBounciness();
    }
    // The velocity threshold of the settings reaches Box2D through each fixture.
    def.restitutionThreshold = GetBox2DTuning().velocityThreshold;
    def.density = 1.0f;
    // The address is stored as a Collider2D pointer, so whoever reads it back must cast to that
    // type and not to a derived one.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.isSensor = m_IsTrigger;
    m_Shapes.resize(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        def.shape = shapes[i];
        // Box2D clones the shape, so callers can pass shapes from their stack and one definition
        // serves all pieces.
        m_Shapes[i] = body->CreateFixture(&def);
    }
    // Box2D recomputes the body's mass data when a fixture with density is added, so the rigidbody
    // resets it once all pieces are in place.
    if (Rigidbody2D* rigidbody = RigidbodyOf(body))
        rigidbody->ResetMassData();
}

// ---- Queries ----

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Shapes.empty())
        return nullptr;
    b2Body* body = m_Shapes.front()->GetBody();
    // A static body gives null, even if a rigidbody owns it.
    return body->GetType() != b2_staticBody ? RigidbodyOf(body) : nullptr;
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsGameObjectActive())
        return false;
    // The point is in world space. Edge and chain shapes have no inside, so Box2D's TestPoint is
    // false for them.
    for (b2Fixture* fixture : m_Shapes)
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), ToB2(point)))
            return true;
    return false;
}

AABB Collider2D::GetBounds()
{
    Transform* transform = GetTransformPtr();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f();
    if (m_Shapes.empty())
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    b2AABB total;
    total.lowerBound.Set(0.0f, 0.0f);
    total.upperBound.Set(0.0f, 0.0f);
    bool first = true;
    for (b2Fixture* fixture : m_Shapes)
    {
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& bodyTransform = fixture->GetBody()->GetTransform();
        for (int child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            shape->ComputeAABB(&box, bodyTransform, child);
            // The skin does not count (edges stand for a chain, whose box has none).
            if (shape->GetType() == b2Shape::e_edge || shape->GetType() == b2Shape::e_polygon)
            {
                // ComputeAABB grows edge and polygon boxes by the radius, and this takes it off
                // again: with a radius of 0.01, a side from -0.51 to 0.51 returns to -0.5 to 0.5.
                // A circle's radius is its real size and stays.
                box.lowerBound += b2Vec2(shape->m_radius, shape->m_radius);
                box.upperBound -= b2Vec2(shape->m_radius, shape->m_radius);
            }
            // The first box replaces the zero box instead of joining it; otherwise a collider from
            // 5 to 6 would report bounds from 0 to 6.
            if (first)
                total = box;
            else
                total.Combine(box);
            first = false;
        }
    }
    const Vector3f center((total.lowerBound.x + total.upperBound.x) * 0.5f, (total.lowerBound.y + total.upperBound.y) * 0.5f,
                          position.z);
    const Vector3f extent((total.upperBound.x - total.lowerBound.x) * 0.5f, (total.upperBound.y - total.lowerBound.y) * 0.5f,
                          0.0f);
    return AABB(center, extent);
}

// ---- Changes ----

void Collider2D::SetIsTrigger(bool trigger)
{
    if (m_IsTrigger == trigger)
        return;
    m_IsTrigger = trigger;
    // The flag reaches Box2D through the fixture definition, so live fixtures are rebuilt. An
    // inactive or disabled collider picks it up when its fixtures are next created.
    if (IsGameObjectActive() && GetEnabled())
        RecreateShapes(true, nullptr);
}

void Collider2D::Refilter()
{
    // Every fixture, not only the first: a many-piece polygon stops colliding as a whole.
    for (b2Fixture* fixture : m_Shapes)
        fixture->Refilter();
}

void Collider2D::TransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // While the manager has these messages turned off, neither a new parent nor a new pose
    // rebuilds anything.
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr && !manager->GetColliderTransformMessagesEnabled())
        return;
    if ((mask & kParentChanged) != 0)
    {
        // A collider on a static body counts as having no rigidbody, so moving it between parents
        // without one is no change of attachment.
        Rigidbody2D* current = nullptr;
        if (!m_Shapes.empty() && m_Shapes.front()->GetBody()->GetType() != b2_staticBody)
            current = RigidbodyOf(m_Shapes.front()->GetBody());
        GameObject* gameObject = GetGameObjectPtr();
        Rigidbody2D* found = gameObject != nullptr ? FindRigidbody2DInHierarchy(*gameObject, nullptr) : nullptr;
        if (current != found)
        {
            RecreateShapes(true, nullptr);
            // The rebuild already used the new pose, so going on would only repeat it.
            return;
        }
    }
    // Position, rotation and scale are baked into the shapes relative to the body, so a change to
    // any of them makes the fixtures stale.
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0)
        RecreateShapes(true, nullptr);
}

void Collider2D::InitializeClass()
{
    RegisterMessageCallback(
        kClassCollider2D, kOnTransformChanged,
        [](void* receiver, int, MessageArgs& args) {
            // The receiver is cast to Object first and then down to Collider2D, so the compiler
            // can apply any base-class offset.
            static_cast<Collider2D*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(args.data));
        },
        kMessageParamInt);
    RegisterMessageCallback(
        kClassCollider2D, kOnLayersChanged,
        [](void* receiver, int, MessageArgs&) { static_cast<Collider2D*>(static_cast<Object*>(receiver))->LayersChanged(); },
        kMessageParamNone);
}

// ---- Serialized form ----

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    // The flag is a single byte, so the stream is padded here before a derived class transfers its
    // own fields.
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(Collider2D)

void Collider2D::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void Collider2D::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void Collider2D::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }
void Collider2D::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

IMPLEMENT_ENGINE_CLASS(Collider2D)

// ---- Box2D's polygon preconditions ----

bool ValidatePolygonForBox2D(const Vector2f* points, int count)
{
    // Tests whether the points give Box2D a usable convex hull: merge close points, wrap the hull,
    // then check edges and area. Only the verdict is returned, and the input is left as it was. A
    // concave outline can pass, because its hull is what gets tested.
    if (count < 3 || count > 8)
        return false;
    Vector2f kept[8];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < keptCount; ++j)
        {
            const float dx = points[i].x - kept[j].x, dy = points[i].y - kept[j].y;
            // The distance is squared, so points less than 0.05 apart merge. Each point is
            // compared with kept points only: of x = 0, 0.04 and 0.08 on a line, the second is
            // dropped and the third stays, being 0.08 from the first.
            if (dx * dx + dy * dy < 0.0025f)
            {
                unique = false;
                break;
            }
        }
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // Gift wrapping from the rightmost point (lowest y on a tie).
    int start = 0;
    // An extreme point is certain to be a hull corner, which the wrapping needs for its start and
    // its end.
    for (int i = 1; i < keptCount; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[8];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // A full hull of eight closes before reaching this test again. It stops a walk that never
        // returns to its start, as NaN coordinates can cause, before hull overflows.
        if (hullCount == 8)
            return false;
        hull[hullCount++] = current;
        int next = 0;
        for (int j = 1; j < keptCount; ++j)
        {
            // The candidate starts at index 0, which may be the current point itself; the next
            // point then takes its place.
            if (next == current)
            {
                next = j;
                continue;
            }
            const float rx = kept[next].x - kept[current].x, ry = kept[next].y - kept[current].y;
            const float vx = kept[j].x - kept[current].x, vy = kept[j].y - kept[current].y;
            const float c = rx * vy - ry * vx;
            // A negative cross product means j lies clockwise of the candidate, so j takes over
            // and the hull runs counter-clockwise. From (1, 0) with candidate (0, 1), point (1, 1)
            // gives c = -1 and wins. On a tie the farther point wins, which leaves out points in
            // the middle of a side.
            if (c < 0.0f || (c == 0.0f && vx * vx + vy * vy > rx * rx + ry * ry))
                next = j;
        }
        current = next;
        if (current == start)
            break;
    }
    // Points on one line end here: (0, 0), (1, 0) and (2, 0) give a hull of only the two ends.
    if (hullCount < 3)
        return false;

    const float kEpsilon = 1.1920929e-7f;
    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = kept[hull[i]];
        const Vector2f& b = kept[hull[(i + 1) % hullCount]];
        const float dx = b.x - a.x, dy = b.y - a.y;
        // Written as a negated comparison so that a NaN length fails too.
        if (!(dx * dx + dy * dy > kEpsilon * kEpsilon))
            return false;
        // Shoelace sum, positive for counter-clockwise order. The unit square adds up to 2, which
        // halves to an area of 1.
        area += a.x * b.y - a.y * b.x;
    }
    area *= 0.5f;
    // The finite test rejects coordinates so large that the products overflow.
    return std::isfinite(area) && area > kEpsilon;
}
