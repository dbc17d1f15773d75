// The 2D queries: line and ray casts, circle and box casts, point, circle and
// rectangle overlaps and a 3D ray through the 2D colliders, all against the
// module's one world. Each keeps at most one result per collider and filters
// fixtures by triggers, layer mask and the depth (world z) of the collider.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Rays and casts of infinite distance go this far; their fractions are then scaled back to distances.
const float kInfiniteDistance = 100000.0f;
// Squared float epsilon: below it a line has no length.
const float kMinimumLengthSquared = 1.4210855e-14f;
// Lower limit for cast shapes, itself excluded: CircleCastAll needs a larger radius and BoxCastAll
// needs both sides larger, otherwise they find nothing.
const float kMinimumCastSize = 0.0001f;
// OverlapCircleAll treats a circle with a smaller radius as its centre point; zero and negative
// radii fall in here too.
const float kPointModeRadius = 0.00001f;
// Box2D welds polygon points closer than half its linear slop.
const float kMinimumAreaSide = 0.0025f;

// Both ends belong to the range: a collider whose z equals minimum or maximum passes the filter.
struct DepthRange
{
    float minimum;
    float maximum;
};

// Infinities become the finite float extremes; a range the wrong way round (or with a NaN) is swapped.
DepthRange NormalizeDepth(float minDepth, float maxDepth)
{
    if (minDepth == -INFINITY)
        minDepth = -FLT_MAX;
    if (maxDepth == INFINITY)
        maxDepth = FLT_MAX;
    // For example (5, -5) becomes (-5, 5), so callers may give the ends in either order. A NaN end
    // stays NaN, and since comparisons with it are false, that end filters nothing out.
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
    return {minDepth, maxDepth};
}

// A collider without a transform counts as lying at z 0, both for the depth filter and for the
// sorting by depth.
float WorldZ(const Collider2D& collider)
{
    Transform* transform = collider.GetTransformPtr();
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// The fixture filter of every query, in its order.
struct FixtureFilter
{
    int layerMask;
    DepthRange depth;
    bool hitTriggers;

    // The trigger setting is read once here, so it stays the same for all fixtures of one query.
    FixtureFilter(int mask, const DepthRange& range)
        : layerMask(mask)
        , depth(range)
        , hitTriggers(GetPhysics2DSettings().GetRaycastsHitTriggers())
    {
    }

    // Returns the collider that owns the fixture, or null when the query must ignore it. The cheap
    // sensor test comes before the lookups of collider, game object and transform.
    Collider2D* Accept(b2Fixture* fixture) const
    {
        if (fixture->IsSensor() && !hitTriggers)
            return nullptr;
        Collider2D* collider = ColliderOf(fixture);
        if (collider == nullptr)
            return nullptr;
        GameObject* gameObject = collider->GetGameObjectPtr();
        if (gameObject == nullptr)
            return nullptr;
        const uint32_t layer = gameObject->GetLayer();
        // The bound on layer comes first because shifting a 32-bit value by 32 or more is
        // undefined. Layer 3 tests bit 8, so a mask of 8 accepts it and a mask of 4 does not; a
        // mask of -1 accepts layers 0 to 31.
        if (layer >= 32 || (uint32_t(layerMask) & (1u << layer)) == 0)
            return nullptr;
        // A NaN z passes.
        const float z = WorldZ(*collider);
        if (z < depth.minimum || z > depth.maximum)
            return nullptr;
        return collider;
    }
};

// The returned pointer points into the vector and dies with the next push_back, so callers write
// through it at once or not at all.
RaycastHit2D* FindHit(std::vector<RaycastHit2D>& hits, const Collider2D* collider)
{
    for (RaycastHit2D& hit : hits)
        if (hit.collider == collider)
            return &hit;
    return nullptr;
}

void SortByFraction(std::vector<RaycastHit2D>& hits)
{
    // Stability matters for ties: colliders holding the start of a line are added before the ray's
    // hits and stay ahead of those that also have fraction 0.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
}

void SortByDepth(std::vector<Collider2D*>& colliders)
{
    // The z values are fetched once into keys, so the comparison does not go back to the
    // transforms. The lowest z comes first, and equal depths keep the order in which Box2D
    // reported them.
    std::vector<std::pair<float, Collider2D*>> keyed;
    keyed.reserve(colliders.size());
    for (Collider2D* collider : colliders)
        keyed.emplace_back(WorldZ(*collider), collider);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        colliders[i] = keyed[i].second;
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// (3, 4) becomes (0.6, 0.8). A zero vector has no direction and comes back unchanged, which avoids
// a division by zero and makes the cast end where it starts.
Vector2f NormalizeDirection(const Vector2f& direction)
{
    const float length = Length(direction.x, direction.y);
    return length > 0.0f ? Vector2f(direction.x / length, direction.y / length) : direction;
}

bool IsPositiveInfinity(float distance) { return distance == INFINITY; }

// Returns the number written, not the number found. Hits past the capacity are dropped from the
// end of the list. Capacity must not be negative, or the count would be too; callers see to that.
// They pass a scale of 1 because the All variants have already scaled the fractions.
int CopyHits(const std::vector<RaycastHit2D>& hits, RaycastHit2D* buffer, int capacity, float fractionScale)
{
    const int count = std::min(capacity, int(hits.size()));
    for (int i = 0; i < count; ++i)
    {
        buffer[i] = hits[i];
        buffer[i].fraction *= fractionScale;
    }
    return count;
}

// ---- Overlaps ----

// One query callback for points, circles and rectangles: the fixture filter,
// each collider once, then the shape test.
class OverlapQuery2D : public b2QueryCallback
{
public:
    enum Mode
    {
        kPoint,
        kShape,
    };

    // Keeps a reference to the caller's vector, which must outlive the query. Colliders already in
    // it count as found and are not tested again.
    OverlapQuery2D(const FixtureFilter& filter, std::vector<Collider2D*>& results)
        : m_Filter(filter)
        , m_Results(results)
    {
    }

    void SetPoint(const Vector2f& point)
    {
        m_Mode = kPoint;
        m_Point = ToB2(point);
    }
    // Only the address is kept, so the shape must live until the query has run. Its coordinates
    // are taken as world coordinates.
    void SetShape(const b2Shape& shape)
    {
        m_Mode = kShape;
        m_Shape = &shape;
    }

    // Box2D calls this for fixtures whose broad-phase box meets the query box. That box is larger
    // than the shape, hence the exact test here. Returning true asks for the next fixture; false
    // would end the query.
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        // A collider may own several fixtures. It is skipped only once one of them has matched, so
        // a miss on the first still leaves the others to be tested.
        if (collider == nullptr || std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
            return true;
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& transform = fixture->GetBody()->GetTransform();
        bool inside = false;
        if (m_Mode == kPoint)
        {
            // Box2D's edge and chain shapes have no inside and answer false here, so a point query
            // does not find them.
            inside = shape->TestPoint(transform, m_Point);
        }
        else
        {
            // The query shape already lies in world space, so it gets the identity transform while
            // the fixture's shape gets that of its body.
            b2Transform identity;
            identity.SetIdentity();
            // A chain has one child per segment, and the loop stops at the first that overlaps.
            // Other Box2D shapes have a single child.
            const int children = shape->GetType() == b2Shape::e_chain ? shape->GetChildCount() : 1;
            for (int child = 0; child < children && !inside; ++child)
                inside = b2TestOverlap(m_Shape, 0, shape, child, identity, transform);
        }
        if (inside)
            m_Results.push_back(collider);
        return true;
    }

private:
    FixtureFilter m_Filter;
    std::vector<Collider2D*>& m_Results;
    Mode m_Mode = kPoint;
    b2Vec2 m_Point;
    // Not owned, and read only in kShape mode.
    const b2Shape* m_Shape = nullptr;
};

// The vector passed must be the one the query was built with, since it is sorted and counted here.
// Without a world nothing is added to it.
int RunOverlap(OverlapQuery2D& query, const b2AABB& box, std::vector<Collider2D*>& colliders)
{
    if (b2World* world = GetPhysics2DWorld())
        world->QueryAABB(&query, box);
    SortByDepth(colliders);
    return int(colliders.size());
}

// ---- Line casts ----

class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(const FixtureFilter& filter, const Vector2f& start, const Vector2f& end, std::vector<RaycastHit2D>& results)
        : m_Filter(filter)
        , m_Start(start)
        , m_End(end)
        , m_Results(results)
    {
    }

    // Box2D reports fixtures in no order of distance, and the return value steers the ray: -1
    // ignores this fixture, 1 goes on without shortening the ray. Returning fraction would clip
    // the ray and lose the colliders behind this one.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr)
            return -1.0f;
        const float distance = fraction > 0.0f ? Length(point.x - m_Start.x, point.y - m_Start.y) : 0.0f;
        RaycastHit2D hit;
        // A ray has no width, so the centre of what was cast and the point it hit are the same.
        hit.centroid = hit.point = FromB2(point);
        hit.normal = FromB2(normal);
        hit.distance = distance;
        hit.fraction = fraction;
        hit.collider = collider;
        // Every collider once, at its nearest fraction; the ray goes on to its end.
        if (RaycastHit2D* existing = FindHit(m_Results, collider))
        {
            // A collider already recorded as holding the start has fraction 0, which no later hit
            // can undercut, so its start hit stays.
            if (fraction < existing->fraction)
                *existing = hit;
        }
        else
        {
            m_Results.push_back(hit);
        }
        return 1.0f;
    }

    // Appends to the results without clearing them, unlike Cast2DQuery::Run, and returns the size
    // of the whole vector. The start is tested separately because Box2D's ray cast does not report
    // a circle or polygon that already holds the start.
    int Run()
    {
        const float dx = m_End.x - m_Start.x, dy = m_End.y - m_Start.y;
        const float lengthSquared = dx * dx + dy * dy;
        if (GetPhysics2DSettings().GetRaycastsStartInColliders())
        {
            // Colliders holding the start come first, at fraction 0, facing back along the line.
            std::vector<Collider2D*> inside;
            OverlapQuery2D overlap(m_Filter, inside);
            overlap.SetPoint(m_Start);
            b2AABB box;
            // A box of no size at the start point is enough, since the broad phase only needs to
            // touch it.
            box.lowerBound = box.upperBound = ToB2(m_Start);
            // This also sorts by depth, so among the colliders holding the start the one with the
            // lowest z is added first.
            RunOverlap(overlap, box, inside);
            Vector2f normal(0.0f, 0.0f);
            // A line without length has no direction to face back along, so its normal stays (0,
            // 0).
            if (lengthSquared > kMinimumLengthSquared)
            {
                const float length = std::sqrt(lengthSquared);
                normal = Vector2f(-dx / length, -dy / length);
            }
            for (Collider2D* collider : inside)
            {
                RaycastHit2D hit;
                hit.centroid = hit.point = m_Start;
                hit.normal = normal;
                hit.collider = collider;
                m_Results.push_back(hit);
            }
        }
        // Box2D asserts that a ray has length, so a line that is really a point skips the ray cast
        // and yields only the colliders found at its start. A NaN length fails this test as well.
        if (lengthSquared > kMinimumLengthSquared)
        {
            if (b2World* world = GetPhysics2DWorld())
                world->RayCast(this, ToB2(m_Start), ToB2(m_End));
            SortByFraction(m_Results);
        }
        return int(m_Results.size());
    }

private:
    FixtureFilter m_Filter;
    Vector2f m_Start;
    Vector2f m_End;
    std::vector<RaycastHit2D>& m_Results;
};

// ---- Shape casts ----

struct CastCandidate2D
{
    // Borrowed from the world, so a candidate is good only while the query runs.
    b2Fixture* fixture;
    int childIndex;
    // Fraction of the sweep from 0 at the start to 1 at the end; it becomes the fraction of the
    // hit.
    float toi;
    b2Transform castTransform; // the cast shape at the time of impact
};

// Sweeps a circle or a box from start to end: the swept box finds candidates,
// Box2D's time of impact orders them, a manifold at that time gives each hit.
// A shape that starts inside a collider does not report it.
class Cast2DQuery : public b2QueryCallback
{
public:
    // The shape is held by reference and must outlive the query. The angle is in radians and stays
    // fixed during the whole sweep.
    Cast2DQuery(const FixtureFilter& filter, const b2Shape& shape, const Vector2f& start, const Vector2f& end, float angle,
                std::vector<RaycastHit2D>& results)
        : m_Filter(filter)
        , m_Shape(shape)
        , m_Start(start)
        , m_End(end)
        , m_Angle(angle)
        , m_Results(results)
    {
    }

    // Only collects. One collider may appear with several fixtures, because which of them is met
    // first is not known until Run has worked out their times of impact.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (m_Filter.Accept(fixture) != nullptr)
            m_Candidates.push_back({fixture, -1, 0.0f, b2Transform()});
        return true;
    }

    int Run()
    {
        // Results start empty, so callers can scale the fractions of the whole vector afterwards
        // without touching older hits.
        m_Results.clear();
        m_Candidates.clear();
        b2World* world = GetPhysics2DWorld();
        if (world == nullptr)
            return 0;
        const b2Transform startTransform(ToB2(m_Start), b2Rot(m_Angle));
        const b2Transform endTransform(ToB2(m_End), b2Rot(m_Angle));
        b2AABB swept, endBox;
        // The shape does not turn, so the union of its boxes at both ends covers the path between
        // them. On a diagonal it covers much more, and the extra candidates drop out at the time
        // of impact.
        m_Shape.ComputeAABB(&swept, startTransform, 0);
        m_Shape.ComputeAABB(&endBox, endTransform, 0);
        swept.Combine(endBox);
        world->QueryAABB(this, swept);
        if (m_Candidates.empty())
            return 0;

        b2TOIInput input;
        input.proxyA.Set(&m_Shape, 0);
        // The cast shape is built around its own origin, so its centre travels exactly from start
        // to end.
        input.sweepA.localCenter.SetZero();
        input.sweepA.c0 = ToB2(m_Start);
        input.sweepA.c = ToB2(m_End);
        // Equal start and end angles mean no rotation during the sweep.
        input.sweepA.a0 = input.sweepA.a = m_Angle;
        input.sweepA.alpha0 = 0.0f;
        input.tMax = 1.0f;
        for (size_t i = 0; i < m_Candidates.size();)
        {
            CastCandidate2D& candidate = m_Candidates[i];
            const b2Body* body = candidate.fixture->GetBody();
            const b2Shape* shape = candidate.fixture->GetShape();
            // The body is held still by equal start and end values. Sweeps follow the centre of
            // mass, so the local centre is needed to get back to the body's origin; without it,
            // shapes off that centre would be tested in the wrong place.
            input.sweepB.localCenter = body->GetLocalCenter();
            input.sweepB.c0 = input.sweepB.c = body->GetWorldCenter();
            input.sweepB.a0 = input.sweepB.a = body->GetAngle();
            input.sweepB.alpha0 = 0.0f;
            // Greater than any time of impact, which lies between 0 and 1, so the first touching
            // child is taken.
            float best = 1000000.0f;
            int bestChild = -1;
            for (int child = 0; child < shape->GetChildCount(); ++child)
            {
                input.proxyB.Set(shape, child);
                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);
                // Only a real touch during the sweep counts. Box2D reports a different state for
                // shapes that overlap at the start or never meet, which is how a cast leaves out
                // what it starts in.
                if (output.state == b2TOIOutput::e_touching && output.t < best)
                {
                    best = output.t;
                    bestChild = child;
                }
            }
            if (bestChild < 0)
            {
                // The next candidate moves into slot i, so i is not advanced. The reference
                // candidate no longer refers to this entry after the erase.
                m_Candidates.erase(m_Candidates.begin() + long(i));
                continue;
            }
            candidate.toi = best;
            candidate.childIndex = bestChild;
            // The place of the cast shape at impact, by linear interpolation: from (0, 0) to (10,
            // 0) with t 0.25 it is at (2.5, 0).
            const float t = best;
            candidate.castTransform =
                b2Transform(b2Vec2((1.0f - t) * m_Start.x + t * m_End.x, (1.0f - t) * m_Start.y + t * m_End.y), b2Rot(m_Angle));
            ++i;
        }
        // Sorting before the hits are built puts them in the order of impact, and lets
        // AddOrUpdateHit meet the earliest fixture of a collider first.
        std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                         [](const CastCandidate2D& a, const CastCandidate2D& b) { return a.toi < b.toi; });
        for (const CastCandidate2D& candidate : m_Candidates)
            AddOrUpdateHit(candidate);
        return int(m_Results.size());
    }

private:
    // Called in rising time of impact, so the first fixture of a collider that yields a contact
    // point supplies its hit. A fixture without one leaves the way open for the collider's next.
    void AddOrUpdateHit(const CastCandidate2D& candidate)
    {
        Collider2D* collider = ColliderOf(candidate.fixture);
        RaycastHit2D hit;
        if (RaycastHit2D* existing = FindHit(m_Results, collider))
        {
            if (candidate.toi < existing->fraction && ComputeHit(candidate, hit))
                *existing = hit;
            return;
        }
        if (ComputeHit(candidate, hit))
            m_Results.push_back(hit);
    }

    // The contact manifold between the collider and the cast shape at the time
    // of impact; false when it has no point.
    bool ComputeHit(const CastCandidate2D& candidate, RaycastHit2D& hit) const
    {
        const b2Shape* shape = candidate.fixture->GetShape();
        const b2Transform& bodyTransform = candidate.fixture->GetBody()->GetTransform();
        const b2Transform& castTransform = candidate.castTransform;
        // Declared out here because shape may point to it for the rest of the function.
        b2EdgeShape edge;
        if (shape->GetType() == b2Shape::e_chain)
        {
            // The collide functions take no chains, so the one segment that was hit is copied out
            // as an edge. From here on a chain is handled by the edge case.
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, candidate.childIndex);
            shape = &edge;
        }
        // The collider is side A unless Box2D only pairs the two the other way round.
        b2Manifold manifold;
        // The default case leaves the manifold untouched, and the test after the switch then reads
        // this zero as no contact.
        manifold.pointCount = 0;
        bool castIsA = false;
        const bool castIsCircle = m_Shape.GetType() == b2Shape::e_circle;
        switch (shape->GetType())
        {
        case b2Shape::e_circle:
            if (castIsCircle)
            {
                b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), bodyTransform,
                                 static_cast<const b2CircleShape*>(&m_Shape), castTransform);
            }
            else
            {
                // Box2D takes the polygon before the circle, so here the cast box becomes side A.
                b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&m_Shape), castTransform,
                                          static_cast<const b2CircleShape*>(shape), bodyTransform);
                castIsA = true;
            }
            break;
        case b2Shape::e_polygon:
            if (castIsCircle)
                b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), bodyTransform,
                                          static_cast<const b2CircleShape*>(&m_Shape), castTransform);
            else
                b2CollidePolygons(&manifold, static_cast<const b2PolygonShape*>(shape), bodyTransform,
                                  static_cast<const b2PolygonShape*>(&m_Shape), castTransform);
            break;
        case b2Shape::e_edge:
            if (castIsCircle)
                b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), bodyTransform,
                                       static_cast<const b2CircleShape*>(&m_Shape), castTransform);
            else
                b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(shape), bodyTransform,
                                        static_cast<const b2PolygonShape*>(&m_Shape), castTransform);
            break;
        default:
            break;
        }
        if (manifold.pointCount == 0)
            return false;
        // Transforms and radii must go in with the same A and B as in the collide call, or the
        // points come out wrong. Box2D's world normal runs from A to B, so it is turned round when
        // the cast shape is A.
        b2WorldManifold world;
        if (castIsA)
            world.Initialize(&manifold, castTransform, m_Shape.m_radius, bodyTransform, shape->m_radius);
        else
            world.Initialize(&manifold, bodyTransform, shape->m_radius, castTransform, m_Shape.m_radius);
        // The normal points from the collider towards the cast shape.
        const b2Vec2 normal = castIsA ? -world.normal : world.normal;
        hit.collider = ColliderOf(candidate.fixture);
        // Two flat sides can touch in two points; the hit carries the first.
        hit.point = FromB2(world.points[0]);
        hit.normal = FromB2(normal);
        hit.fraction = candidate.toi;
        // Measured from the start of the cast to the contact point, not along the path of the
        // centre. A circle of radius 1 cast 10 units along x from the origin to a wall at x 5
        // stops with its centre near 4: fraction about 0.4, distance about 5.
        hit.distance = candidate.toi > 0.0f ? Length(hit.point.x - m_Start.x, hit.point.y - m_Start.y) : 0.0f;
        hit.centroid = FromB2(castTransform.p);
        return true;
    }

    FixtureFilter m_Filter;
    const b2Shape& m_Shape;
    Vector2f m_Start;
    Vector2f m_End;
    float m_Angle;
    std::vector<RaycastHit2D>& m_Results;
    std::vector<CastCandidate2D> m_Candidates;
};

// Takes the angle in radians and leaves fractions between 0 and 1; the callers scale them when the
// distance is infinite.
int RunCast(const b2Shape& shape, const Vector2f& origin, const Vector2f& direction, float distance, float angle, int layerMask,
            float minDepth, float maxDepth, std::vector<RaycastHit2D>& hits)
{
    const Vector2f unit = NormalizeDirection(direction);
    // Infinity cannot be used directly: a zero component of the direction times infinity is NaN,
    // and so would the end point be.
    const float reach = IsPositiveInfinity(distance) ? kInfiniteDistance : distance;
    const Vector2f end(origin.x + unit.x * reach, origin.y + unit.y * reach);
    Cast2DQuery query(FixtureFilter(layerMask, NormalizeDepth(minDepth, maxDepth)), shape, origin, end, angle, hits);
    return query.Run();
}
}

// ---- Line and ray casts ----

int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                                  std::vector<RaycastHit2D>& hits)
{
    // The query holds a reference to hits, adds to it and returns its total size, so a caller who
    // wants this line's hits alone passes an empty vector.
    Raycast2DQuery query(FixtureFilter(layerMask, NormalizeDepth(minDepth, maxDepth)), start, end, hits);
    return query.Run();
}

int Physics2DManager::LinecastNonAlloc(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                                       RaycastHit2D* buffer, int capacity)
{
    // Saves the query when there is no room for a result, and keeps a negative capacity from
    // CopyHits.
    if (capacity <= 0)
        return 0;
    std::vector<RaycastHit2D> hits;
    LinecastAll(start, end, layerMask, minDepth, maxDepth, hits);
    return CopyHits(hits, buffer, capacity, 1.0f);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                                 float maxDepth, std::vector<RaycastHit2D>& hits)
{
    const Vector2f unit = NormalizeDirection(direction);
    // An endless ray is cast 100000 units long. A hit 25 units away has fraction 0.00025 on it,
    // which is scaled back to 25 below.
    const bool infinite = IsPositiveInfinity(distance);
    const float reach = infinite ? kInfiniteDistance : distance;
    Vector2f end(origin.x + unit.x * reach, origin.y + unit.y * reach);
    // A huge but finite distance such as 1e30 overflows when squared in Length, which Box2D would
    // meet as well, so the ray is cut to the length of an endless one.
    if (!std::isfinite(Length(end.x - origin.x, end.y - origin.y)))
        end = Vector2f(origin.x + unit.x * kInfiniteDistance, origin.y + unit.y * kInfiniteDistance);
    const size_t first = hits.size();
    LinecastAll(origin, end, layerMask, minDepth, maxDepth, hits);
    // The fraction of an endless ray reads as the distance along it.
    if (infinite)
        for (size_t i = first; i < hits.size(); ++i)
            hits[i].fraction *= kInfiniteDistance;
    return int(hits.size());
}

int Physics2DManager::RaycastNonAlloc(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                      float minDepth, float maxDepth, RaycastHit2D* buffer, int capacity)
{
    if (capacity <= 0)
        return 0;
    std::vector<RaycastHit2D> hits;
    // Collects all hits first and copies afterwards, so a short buffer receives the nearest ones
    // instead of those Box2D happened to report first.
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits(hits, buffer, capacity, 1.0f);
}

// ---- Shape casts ----

int Physics2DManager::CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                                    int layerMask, float minDepth, float maxDepth, std::vector<RaycastHit2D>& hits)
{
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (!(radius > kMinimumCastSize))
        return 0;
    b2CircleShape circle;
    // The circle sits on its local origin because the sweep moves that origin from start to end.
    circle.m_p.SetZero();
    circle.m_radius = radius;
    // The angle is 0 because turning a circle changes nothing.
    RunCast(circle, origin, direction, distance, 0.0f, layerMask, minDepth, maxDepth, hits);
    // All hits can be scaled, since the cast cleared the vector before filling it.
    if (IsPositiveInfinity(distance))
        for (RaycastHit2D& hit : hits)
            hit.fraction *= kInfiniteDistance;
    return int(hits.size());
}

int Physics2DManager::CircleCastNonAlloc(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                                         int layerMask, float minDepth, float maxDepth, RaycastHit2D* buffer, int capacity)
{
    if (capacity <= 0)
        return 0;
    std::vector<RaycastHit2D> hits;
    CircleCastAll(origin, radius, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits(hits, buffer, capacity, 1.0f);
}

int Physics2DManager::BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                                 float distance, int layerMask, float minDepth, float maxDepth, std::vector<RaycastHit2D>& hits)
{
    // Both sides must pass, and the negated form rejects NaN as well. A negative size finds
    // nothing.
    if (!(size.x > kMinimumCastSize) || !(size.y > kMinimumCastSize))
        return 0;
    b2PolygonShape box;
    // Box2D takes half sizes: a box of 2 by 1 is set with 1 and 0.5.
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    // Set after SetAsBox so that the cast uses the tuned skin around the polygon, the same value
    // as the rectangle in OverlapAreaAll.
    box.m_radius = GetBox2DTuning().polygonRadius;
    // The interface gives degrees and Box2D wants radians: 90 becomes about 1.5708.
    RunCast(box, origin, direction, distance, angle * kDegreesToRadians, layerMask, minDepth, maxDepth, hits);
    if (IsPositiveInfinity(distance))
        for (RaycastHit2D& hit : hits)
            hit.fraction *= kInfiniteDistance;
    return int(hits.size());
}

int Physics2DManager::BoxCastNonAlloc(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                                      float distance, int layerMask, float minDepth, float maxDepth, RaycastHit2D* buffer,
                                      int capacity)
{
    if (capacity <= 0)
        return 0;
    std::vector<RaycastHit2D> hits;
    BoxCastAll(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits(hits, buffer, capacity, 1.0f);
}

// ---- A 3D ray through the 2D colliders ----

int Physics2DManager::GetRayIntersectionAll(const Ray& ray, float distance, int layerMask, std::vector<RaycastHit2D>& hits)
{
    hits.clear();
    // A direction of no length is passed on as it is instead of being divided by zero; the test on
    // z below then ends the query.
    const Vector3f direction = Magnitude(ray.m_Direction) > 0.0f ? Normalize(ray.m_Direction) : ray.m_Direction;
    const bool infinite = IsPositiveInfinity(distance);
    // Turns the length t along the ray into a fraction of the distance: t 5 of distance 20 gives
    // 0.25. For an endless ray it is 1 and the length itself is reported.
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const float reach = infinite ? kInfiniteDistance : distance;
    const float endZ = ray.m_Origin.z + direction.z * reach;
    // Colliders are flat layers of constant z, and a ray that hardly changes its z does not cross
    // from one to another.
    if (std::fabs(ray.m_Origin.z - endZ) < 0.000001f)
        return 0;

    std::vector<RaycastHit2D> lineHits;
    const Vector2f start(ray.m_Origin.x, ray.m_Origin.y);
    // The ray's shadow on the xy plane picks the candidates, and the z values at its two ends form
    // the depth range, swapped by NormalizeDepth when the ray runs towards lower z. A ray along z
    // casts a mere point as shadow, so it relies on the colliders found at the start, which depend
    // on the start-in-colliders setting.
    LinecastAll(start, Vector2f(start.x + direction.x * reach, start.y + direction.y * reach), layerMask, ray.m_Origin.z, endZ,
                lineHits);
    // Nearest layer first in the direction the ray travels.
    const bool forward = ray.m_Origin.z < ray.m_Direction.z;
    // Stable, so colliders at the same z keep their order by fraction from the line cast.
    std::stable_sort(lineHits.begin(), lineHits.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = WorldZ(*a.collider), zb = WorldZ(*b.collider);
        return forward ? za < zb : za > zb;
    });
    // With a direction of unit length, the t from the plane test is a length in world units.
    const Ray unitRay = {ray.m_Origin, direction};
    for (RaycastHit2D hit : lineHits)
    {
        const float z = WorldZ(*hit.collider);
        // Both forms describe the plane at the collider's z; they differ in the side the normal
        // faces.
        const Plane plane = forward ? Plane(0.0f, 0.0f, 1.0f, -z) : Plane(0.0f, 0.0f, -1.0f, z);
        float t = 0.0f;
        if (!IntersectRayPlane(unitRay, plane, &t))
            continue;
        // From (0, 0, -10) along (0.6, 0, 0.8), the plane at z 0 is met at t 12.5, which gives the
        // point (7.5, 0).
        const Vector2f point(ray.m_Origin.x + direction.x * t, ray.m_Origin.y + direction.y * t);
        // The line cast only showed that the shadow crosses the collider somewhere. The hit counts
        // only if the collider covers the very point where the ray passes through its plane.
        if (!hit.collider->OverlapPoint(point))
            continue;
        hit.point = point;
        hit.distance = hit.fraction = t * scale;
        hits.push_back(hit);
    }
    return int(hits.size());
}

int Physics2DManager::GetRayIntersectionNonAlloc(const Ray& ray, float distance, int layerMask, RaycastHit2D* buffer,
                                                 int capacity)
{
    std::vector<RaycastHit2D> hits;
    GetRayIntersectionAll(ray, distance, layerMask, hits);
    // There is no early return for an empty buffer here, so a negative capacity is raised to 0 to
    // keep the count from going below zero.
    return CopyHits(hits, buffer, std::max(capacity, 0), 1.0f);
}

// ---- Overlaps ----

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                      std::vector<Collider2D*>& colliders)
{
    // Must come before the query: leftovers would be taken for colliders already found and counted
    // in the result.
    colliders.clear();
    OverlapQuery2D query(FixtureFilter(layerMask, NormalizeDepth(minDepth, maxDepth)), colliders);
    query.SetPoint(point);
    b2AABB box;
    // Lower and upper corner coincide, and the exact test in ReportFixture does the rest.
    box.lowerBound = box.upperBound = ToB2(point);
    return RunOverlap(query, box, colliders);
}

int Physics2DManager::OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                                       std::vector<Collider2D*>& colliders)
{
    // The point test does not find edge and chain colliders, so this switch also changes what can
    // be found. A NaN radius is not caught here.
    if (radius < kPointModeRadius)
        return OverlapPointAll(center, layerMask, minDepth, maxDepth, colliders);
    colliders.clear();
    b2CircleShape circle;
    // The centre is put into the shape itself, as the overlap test gives the query shape no
    // transform.
    circle.m_p = ToB2(center);
    circle.m_radius = radius;
    OverlapQuery2D query(FixtureFilter(layerMask, NormalizeDepth(minDepth, maxDepth)), colliders);
    query.SetShape(circle);
    b2AABB box;
    box.lowerBound.Set(center.x - radius, center.y - radius);
    box.upperBound.Set(center.x + radius, center.y + radius);
    return RunOverlap(query, box, colliders);
}

int Physics2DManager::OverlapAreaAll(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth, float maxDepth,
                                     std::vector<Collider2D*>& colliders)
{
    colliders.clear();
    // Infinite or NaN corners have no usable middle or size, so they find nothing.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return 0;
    // The corners may be any two opposite ones: (3, 0) and (1, 2) give x from 1 to 3 and y from 0
    // to 2.
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    const float width = maxX - minX, height = maxY - minY;
    if (!(width >= 0.0f) || !(height >= 0.0f))
        return 0;
    b2AABB box;
    box.lowerBound.Set(minX, minY);
    box.upperBound.Set(maxX, maxY);
    OverlapQuery2D query(FixtureFilter(layerMask, NormalizeDepth(minDepth, maxDepth)), colliders);
    // Box2D would weld the corners of a rectangle narrower than its slop into a
    // unit box; such a rectangle is tested as the line or point it is.
    b2PolygonShape rectangle;
    // Both shapes are declared before the branches because the query keeps only a pointer to the
    // one chosen, and it must still exist when RunOverlap runs at the end.
    b2EdgeShape line;
    if (width > kMinimumAreaSide && height > kMinimumAreaSide)
    {
        const b2Vec2 corners[4] = {b2Vec2(minX, minY), b2Vec2(maxX, minY), b2Vec2(maxX, maxY), b2Vec2(minX, maxY)};
        rectangle.Set(corners, 4);
        rectangle.m_radius = GetBox2DTuning().polygonRadius;
        query.SetShape(rectangle);
    }
    else if (width > kMinimumAreaSide || height > kMinimumAreaSide)
    {
        // One side is too thin, so the rectangle shrinks to its middle line along the longer side:
        // 2 wide and 0.001 high becomes a horizontal line at half its height.
        const float midX = (minX + maxX) * 0.5f, midY = (minY + maxY) * 0.5f;
        if (width > height)
            line.SetTwoSided(b2Vec2(minX, midY), b2Vec2(maxX, midY));
        else
            line.SetTwoSided(b2Vec2(midX, minY), b2Vec2(midX, maxY));
        query.SetShape(line);
    }
    else
    {
        // Both sides are too small, so the middle stands for the whole. As in other point queries,
        // edges and chains are not found this way.
        query.SetPoint(Vector2f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f));
    }
    // The search box is the full rectangle in all three cases; only the exact test differs.
    return RunOverlap(query, box, colliders);
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth)
{
    std::vector<Collider2D*> colliders;
    // The list is sorted by depth, so the front is the match with the lowest world z. The whole
    // query runs even though a single collider is wanted, because Box2D reports them in no order
    // of depth.
    return OverlapPointAll(point, layerMask, minDepth, maxDepth, colliders) > 0 ? colliders.front() : nullptr;
}

Collider2D* Physics2DManager::OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth)
{
    std::vector<Collider2D*> colliders;
    // Lowest z first here too; a tiny radius ends up in the point query.
    return OverlapCircleAll(center, radius, layerMask, minDepth, maxDepth, colliders) > 0 ? colliders.front() : nullptr;
}

Collider2D* Physics2DManager::OverlapArea(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth, float maxDepth)
{
    std::vector<Collider2D*> colliders;
    // Null also stands for corners that are not finite, since OverlapAreaAll then reports no
    // colliders.
    return OverlapAreaAll(a, b, layerMask, minDepth, maxDepth, colliders) > 0 ? colliders.front() : nullptr;
}
