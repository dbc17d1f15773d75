// The 2D collision listener: during a step it only records, per touching pair of
// colliders, one contact record; after the step it sends the six script
// messages ("OnCollisionEnter2D", "OnCollisionStay2D", "OnCollisionExit2D" and
// the trigger three). Contacts stay continuous across a collider's rebuild of
// its fixtures: a pair still touching afterwards gets no new enter, one no
// longer touching gets its exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/HashMap.h"

class b2Contact;
class Collider2D;
class Rigidbody2D;

enum ContactState2D : int32_t
{
    kContactNone = 0,      // dropped without messages
    kContactEnter = 1,     // began since the last report
    kContactExit = 2,      // ended since the last report
    kContactStay = 3,      // touching and already reported
    kContactSuspended = 4, // a collider of the pair is rebuilding its fixtures
};

struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;    // manifold points at the last PreSolve
    int32_t touchingCount = 0; // touching Box2D contacts between the pair's fixtures
    Vector2f normal;           // world manifold of the last PreSolve, from A towards B
    Vector2f points[2];
    float separations[2] = {0.0f, 0.0f};
    Vector2f relativeVelocity; // B's velocity minus A's at the first point
    int32_t state = kContactNone;
    uint8_t receiverSide = 0; // 1 while the message goes to side A's receivers
    uint8_t trigger = 0;
    uint8_t reported = 0; // the pair's enter has been sent
};

class CollisionListener2D
{
public:
    CollisionListener2D();

    // Box2D's callbacks, forwarded from the world's contact listener.
    void BeginContact(b2Contact* contact);
    void EndContact(b2Contact* contact);
    void PreSolve(b2Contact* contact);

    // Sends the messages of everything recorded since the last report.
    void ReportCollisions();
    // Every record of the collider not in kContactNone gets the state; copies
    // being reported that name it get state 0.
    void SuspendColliderContacts(const Collider2D& collider, int32_t state);
    void RemoveColliderContacts(const Collider2D& collider);
    void RemoveRigidbodyContacts(const Rigidbody2D& rigidbody);
    // Forgets everything (the world went away).
    void Clear();

    size_t GetRecordCount() const { return m_Contacts.Size(); }
    // The record of a pair, in either order; null when there is none.
    const ContactRecord2D* FindRecord(const Collider2D* a, const Collider2D* b) const;

private:
    // The pair in a fixed order, so that both orders find one record.
    struct PairKey
    {
        const Collider2D* first;
        const Collider2D* second;
        bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
    };
    struct PairKeyHash
    {
        uint32_t operator()(const PairKey& key) const;
    };
    typedef DenseHashMap<PairKey, ContactRecord2D, PairKeyHash> ContactTable;
    static PairKey MakeKey(const Collider2D* a, const Collider2D* b);
    void Send(ContactRecord2D& copy);
    template<class Part>
    void RemoveContactsOf(const Part& part);
    template<class Part>
    void DropReportsOf(const Part& part);

    // Looked up for every touching contact in every step: one flat table.
    ContactTable m_Contacts;
    std::vector<ContactRecord2D> m_ReportList;
};
