// The collision listener: contact records kept per collider pair during the
// step, and the report that sends the enter, stay and exit messages after it.
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"

namespace
{
bool IsActiveAndEnabled(const Collider2D& collider)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && collider.GetEnabled();
}

b2Vec2 VelocityAt(const b2Body* body, const b2Vec2& point)
{
    if (body == nullptr)
        return b2Vec2(0.0f, 0.0f);
    const b2Vec2 center = body->GetWorldCenter();
    const b2Vec2 velocity = body->GetLinearVelocity();
    const float omega = body->GetAngularVelocity();
    return b2Vec2(velocity.x - omega * (point.y - center.y), velocity.y + omega * (point.x - center.x));
}

bool Involves(const ContactRecord2D& record, const Collider2D& collider)
{
    return record.colliderA == &collider || record.colliderB == &collider;
}

bool Involves(const ContactRecord2D& record, const Rigidbody2D& rigidbody)
{
    return record.rigidbodyA == &rigidbody || record.rigidbodyB == &rigidbody;
}

// Whether the game object of a receiver has something that takes 2D collision
// messages (its supported-messages word; scripts set it for their methods).
bool HearsCollisions(const Component* receiver)
{
    GameObject* gameObject = receiver != nullptr ? receiver->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & kHasCollision2D) != 0;
}

// A collision copy whose four receivers would all ignore it need not be made.
bool AnyoneHears(const ContactRecord2D& record)
{
    return record.trigger != 0 || HearsCollisions(record.rigidbodyA) || HearsCollisions(record.colliderA) ||
           HearsCollisions(record.rigidbodyB) || HearsCollisions(record.colliderB);
}

const MessageDescriptor& TriggerMessage(int32_t state)
{
    return state == kContactEnter ? kOnTriggerEnter2D : state == kContactExit ? kOnTriggerExit2D : kOnTriggerStay2D;
}

const MessageDescriptor& CollisionMessage(int32_t state)
{
    return state == kContactEnter ? kOnCollisionEnter2D : state == kContactExit ? kOnCollisionExit2D : kOnCollisionStay2D;
}
}

uint32_t CollisionListener2D::PairKeyHash::operator()(const PairKey& key) const
{
    // Objects are 16-byte aligned: the low bits carry nothing.
    const uint64_t a = reinterpret_cast<uintptr_t>(key.first) >> 4;
    const uint64_t b = reinterpret_cast<uintptr_t>(key.second) >> 4;
    const uint64_t mixed = (a * 0x9e3779b97f4a7c15ull) ^ (b * 0xc2b2ae3d27d4eb4full);
    return static_cast<uint32_t>(mixed ^ (mixed >> 29));
}

CollisionListener2D::CollisionListener2D()
{
    // Keys no collider pair can be: null with null, and null with the address 16.
    m_Contacts.SetEmptyKey(PairKey{nullptr, nullptr});
    m_Contacts.SetDeletedKey(PairKey{nullptr, reinterpret_cast<const Collider2D*>(uintptr_t(16))});
}

// Either order of a pair finds one record; addresses order it without reading the colliders.
CollisionListener2D::PairKey CollisionListener2D::MakeKey(const Collider2D* a, const Collider2D* b)
{
    if (reinterpret_cast<uintptr_t>(b) < reinterpret_cast<uintptr_t>(a))
        return {b, a};
    return {a, b};
}

const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D* a, const Collider2D* b) const
{
    auto found = const_cast<ContactTable&>(m_Contacts).Find(MakeKey(a, b));
    return found != const_cast<ContactTable&>(m_Contacts).end() ? &found->second : nullptr;
}

void CollisionListener2D::Clear()
{
    m_Contacts.Clear();
    m_ReportList.clear();
}

// ---- Box2D's callbacks: records only ----

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    auto [entry, inserted] = m_Contacts.Insert(MakeKey(a, b), ContactRecord2D());
    ContactRecord2D& record = entry->second;
    bool resumed = false;
    if (!inserted)
    {
        if (record.state == kContactEnter || record.state == kContactStay)
        {
            ++record.touchingCount;
            return;
        }
        // A rebuilt collider touches again: the pair goes on without a new enter.
        resumed = record.state == kContactSuspended;
    }
    record.rigidbodyA = a->GetAttachedRigidbody();
    record.rigidbodyB = b->GetAttachedRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.touchingCount = 1;
    record.receiverSide = 0;
    record.state = resumed ? kContactStay : kContactEnter;
    record.trigger = (fixtureA->IsSensor() || fixtureB->IsSensor()) ? 1 : 0;
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    if (!resumed)
        record.reported = 0;
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    const PairKey key = MakeKey(a, b);
    auto found = m_Contacts.Find(key);
    if (found == m_Contacts.end())
        return;
    ContactRecord2D& record = found->second;
    if (--record.touchingCount > 0)
        return;
    if (!IsActiveAndEnabled(*a) || !IsActiveAndEnabled(*b))
    {
        record.state = kContactNone;
        return;
    }
    if (record.state == kContactNone || record.state == kContactSuspended)
        return;
    // Began and ended between two reports: nothing is said at all.
    if (record.reported == 0)
        m_Contacts.Erase(key);
    else
        record.state = kContactExit;
}

void CollisionListener2D::PreSolve(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Contacts.Find(MakeKey(a, b));
    if (found == m_Contacts.end())
        return;
    ContactRecord2D& record = found->second;
    if (record.state != kContactEnter && record.state != kContactStay && record.state != kContactSuspended)
        return;

    const b2Manifold* manifold = contact->GetManifold();
    b2WorldManifold world;
    world.Initialize(manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                     fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    // Each side moves with its rigid body's body, or with the ground body: the body its fixtures are on.
    const b2Vec2 relative = VelocityAt(fixtureB->GetBody(), world.points[0]) - VelocityAt(fixtureA->GetBody(), world.points[0]);
    // Another fixture pair of the same colliders may come the other way round:
    // the record keeps its own sides.
    const float side = a == record.colliderA ? 1.0f : -1.0f;
    record.pointCount = manifold->pointCount;
    record.normal = Vector2f(side * world.normal.x, side * world.normal.y);
    for (int i = 0; i < 2; ++i)
    {
        record.points[i] = FromB2(world.points[i]);
        record.separations[i] = world.separations[i];
    }
    record.relativeVelocity = Vector2f(side * relative.x, side * relative.y);
}

// ---- After the step ----

void CollisionListener2D::ReportCollisions()
{
    m_ReportList.clear();
    // Erasing leaves a tombstone in place: the walk goes on over the table.
    for (auto entry = m_Contacts.begin(); entry != m_Contacts.end(); ++entry)
    {
        ContactRecord2D& record = entry->second;
        switch (record.state)
        {
        case kContactExit:
            if (AnyoneHears(record))
                m_ReportList.push_back(record);
            m_Contacts.Erase(entry->first);
            break;
        case kContactSuspended:
            // The rebuilt collider no longer touches.
            record.state = kContactExit;
            if (AnyoneHears(record))
                m_ReportList.push_back(record);
            m_Contacts.Erase(entry->first);
            break;
        case kContactEnter:
            record.reported = 1;
            if (AnyoneHears(record))
                m_ReportList.push_back(record);
            record.state = kContactStay;
            break;
        case kContactStay:
            record.reported = 1;
            // Resting piles say nothing while both sides sleep.
            if (!(record.rigidbodyA != nullptr && record.rigidbodyB != nullptr && record.rigidbodyA->IsSleeping() &&
                  record.rigidbodyB->IsSleeping()) &&
                AnyoneHears(record))
                m_ReportList.push_back(record);
            break;
        default:
            m_Contacts.Erase(entry->first);
            break;
        }
    }
    // Handlers may change contacts but never add reports: the list stays put.
    for (size_t i = 0; i < m_ReportList.size(); ++i)
        Send(m_ReportList[i]);
    m_ReportList.clear();
}

void CollisionListener2D::Send(ContactRecord2D& copy)
{
    // A collider on its rigid body's game object: that game object hears it once.
    auto colliderReceiver = [](Collider2D* collider, Rigidbody2D* rigidbody) -> Component* {
        if (rigidbody != nullptr && collider->GetGameObjectPtr() == rigidbody->GetGameObjectPtr())
            return nullptr;
        return collider;
    };
    Component* receivers[4] = {copy.rigidbodyA, colliderReceiver(copy.colliderA, copy.rigidbodyA), copy.rigidbodyB,
                               colliderReceiver(copy.colliderB, copy.rigidbodyB)};
    const bool changeStops = GetPhysics2DSettings().GetChangeStopsCallbacks();
    if (copy.trigger != 0)
    {
        const MessageDescriptor& message = TriggerMessage(copy.state);
        Collider2D* arguments[4] = {copy.colliderB, copy.colliderB, copy.colliderA, copy.colliderA};
        for (int i = 0; i < 4; ++i)
        {
            if (i > 0 && changeStops && copy.state == kContactNone)
                return;
            if (receivers[i] == nullptr)
                continue;
            MessageArgs args = MessageArgs::Pointer(kClassCollider2D, arguments[i]);
            receivers[i]->SendMessageAny(message, args);
        }
        return;
    }
    const MessageDescriptor& message = CollisionMessage(copy.state);
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0 && changeStops && copy.state == kContactNone)
            return;
        // Side A's receivers see the pair from side A.
        copy.receiverSide = i < 2 ? 1 : 0;
        if (!HearsCollisions(receivers[i]))
            continue;
        MessageArgs args = MessageArgs::Pointer(kMessageParamCollision2D, &copy);
        receivers[i]->SendMessageAny(message, args);
    }
}

// ---- Changes made outside the step ----

void CollisionListener2D::SuspendColliderContacts(const Collider2D& collider, int32_t state)
{
    for (auto entry = m_Contacts.begin(); entry != m_Contacts.end(); ++entry)
        if (Involves(entry->second, collider) && entry->second.state != kContactNone)
            entry->second.state = state;
    DropReportsOf(collider);
}

void CollisionListener2D::RemoveColliderContacts(const Collider2D& collider) { RemoveContactsOf(collider); }

void CollisionListener2D::RemoveRigidbodyContacts(const Rigidbody2D& rigidbody) { RemoveContactsOf(rigidbody); }

template<class Part>
void CollisionListener2D::RemoveContactsOf(const Part& part)
{
    for (auto entry = m_Contacts.begin(); entry != m_Contacts.end(); ++entry)
        if (Involves(entry->second, part))
            m_Contacts.Erase(entry->first);
    DropReportsOf(part);
}

// Copies already made for this step stay in the list but are no longer sent.
template<class Part>
void CollisionListener2D::DropReportsOf(const Part& part)
{
    for (ContactRecord2D& copy : m_ReportList)
        if (Involves(copy, part))
            copy.state = kContactNone;
}
