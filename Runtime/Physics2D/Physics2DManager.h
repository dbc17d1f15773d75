// The 2D physics manager and the module's one Box2D world. The manager steps the
// world once per fixed step, writes the simulated poses back into the transforms
// (parents before children, by hierarchy depth), blends them between steps for
// interpolated and extrapolated bodies, keeps the collider pairs that must not
// collide, hands the step's contacts to the collision listener and answers the
// 2D queries (Physics2DQueries.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Physics2D/Rigidbody2DList.h"

class b2Body;
class b2Fixture;
class b2World;
class Collider2D;
class CollisionListener2D;
class Rigidbody2D;

// One hit of a query; the managed RaycastHit2D has the same layout, so hits are
// written straight into managed arrays.
struct RaycastHit2D
{
    Vector2f centroid; // line queries: the hit point; casts: the cast shape's position at contact
    Vector2f point;
    Vector2f normal; // away from the hit collider
    float distance = 0.0f;
    float fraction = 0.0f; // 0 at the start, 1 at the end; the distance for infinite rays
    Collider2D* collider = nullptr;
};

class Physics2DManager : public IPhysics2D
{
public:
    enum
    {
        kDepthListCount = 64
    };

    Physics2DManager();
    ~Physics2DManager() override;

    // ---- Stepping (the player loop's two slots) ----
    void FixedUpdate() override;
    void Interpolate() override { InterpolatePoses(); }
    void InterpolatePoses();
    // Switches the transform-changed message of every collider class.
    void SetColliderTransformMessagesEnabled(bool enabled);
    bool GetColliderTransformMessagesEnabled() const { return m_ColliderTransformMessagesEnabled; }

    // ---- Rigid bodies ----
    // Files the body under its transform's hierarchy depth (again on a reparent).
    void AddRigidbody(Rigidbody2D& rigidbody);
    void RemoveRigidbody(Rigidbody2D& rigidbody);

    // ---- Collision control ----
    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    void RemoveIgnoredPairs(const Collider2D& collider);
    void SuspendColliderContacts(const Collider2D& collider, int32_t state);
    void RemoveColliderContacts(const Collider2D& collider);
    void RemoveRigidbodyContacts(const Rigidbody2D& rigidbody);

    // ---- Queries (Physics2DQueries.cpp) ----
    // NonAlloc forms write at most capacity hits into buffer and return how many;
    // All forms append to the list and return its size; depth ranges are swapped
    // when given the wrong way round.
    int LinecastNonAlloc(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                         RaycastHit2D* buffer, int capacity);
    int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                    std::vector<RaycastHit2D>& hits);
    int RaycastNonAlloc(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                        float maxDepth, RaycastHit2D* buffer, int capacity);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, std::vector<RaycastHit2D>& hits);
    int CircleCastNonAlloc(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                           float minDepth, float maxDepth, RaycastHit2D* buffer, int capacity);
    int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                      float minDepth, float maxDepth, std::vector<RaycastHit2D>& hits);
    int BoxCastNonAlloc(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
                        int layerMask, float minDepth, float maxDepth, RaycastHit2D* buffer, int capacity);
    int BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
                   int layerMask, float minDepth, float maxDepth, std::vector<RaycastHit2D>& hits);
    int GetRayIntersectionNonAlloc(const Ray& ray, float distance, int layerMask, RaycastHit2D* buffer, int capacity);
    int GetRayIntersectionAll(const Ray& ray, float distance, int layerMask, std::vector<RaycastHit2D>& hits);
    // Overlaps clear the list and order it by the colliders' world z, lowest first.
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth);
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        std::vector<Collider2D*>& colliders);
    Collider2D* OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth);
    int OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                         std::vector<Collider2D*>& colliders);
    Collider2D* OverlapArea(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth, float maxDepth);
    int OverlapAreaAll(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth, float maxDepth,
                       std::vector<Collider2D*>& colliders);

    // The list of interpolated bodies (for tests: its length).
    size_t GetInterpolationListSize() const;

private:
    struct PairKey
    {
        const Collider2D* first;
        const Collider2D* second;
        bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
    };
    struct PairKeyHash
    {
        size_t operator()(const PairKey& key) const;
    };
    static PairKey MakeKey(const Collider2D* a, const Collider2D* b);
    void WriteBack(Rigidbody2D& rigidbody, float fixedDeltaTime);

    std::unordered_set<PairKey, PairKeyHash> m_IgnoredPairs;
    Rigidbody2DListNode m_DepthLists[kDepthListCount];
    Rigidbody2DListNode m_InterpolationList;
    std::vector<int> m_ColliderClassIDs;
    bool m_ColliderTransformMessagesEnabled = true;
    bool m_RigidbodiesChanged = true;
};

// The module's record; every pointer is null before InitializePhysics2DModule
// and after CleanupPhysics2DModule.
Physics2DManager* GetPhysics2DManager();
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
CollisionListener2D& GetCollisionListener2D();

// The contact filter Box2D asks for every new (or re-filtered) fixture pair.
bool ShouldCollide2D(b2Fixture* fixtureA, b2Fixture* fixtureB);

// Creates the manager, the world (gravity (0, -9.81)) with its listener, filter
// and ground body, and fills the interface and player-loop slots.
void InitializePhysics2DModule();
// Lets every component forget its Box2D objects, destroys the world and the
// manager and empties the slots.
void CleanupPhysics2DModule();
