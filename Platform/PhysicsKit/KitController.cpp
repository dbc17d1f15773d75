// Character controllers: collide-and-slide of an upright capsule with Bullet
// convex sweeps, in three passes per move (up by the step offset and any
// upward motion, sideways, down by the step offset and any downward motion),
// keeping a gap of the skin width to what it touches. Walls stop and slide the
// sideways pass; walkable slopes are climbed; steep ground slides.
#include <algorithm>
#include <cmath>
#include <memory>
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace kit
{
namespace
{
// Upper bound on the sweeps one Slide call makes; motion still left after the last one is dropped,
// so a corner that keeps turning the capsule cannot loop forever.
constexpr int kMaxSlides = 8;
// Distance left between the grown capsule and whatever it meets, so the next sweep does not start
// in contact. Depenetrate adds the same distance to each push.
constexpr float kContactGap = 1e-3f;
// Lengths at or below this count as no motion. Squared lengths are compared with its square, which
// spares a root.
constexpr float kTinyMotion = 1e-6f;

// Selects how Slide answers a hit: Up stops at once, Side climbs or follows a wall, Down lands or
// slides off steep ground.
enum class Pass
{
    Up,
    Side,
    Down,
};

// Keeps the deepest contact of a pair test as one push vector. Contacts are not summed, because
// several points on the same face would push the capsule out several times over.
struct OverlapPush : public btCollisionWorld::ContactResultCallback
{
    btVector3 push = btVector3(0, 0, 0);
    bool queryIsA = true;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                             int, int) override
    {
        const float depth = point.getDistance();
        if (depth < 0.0f)
        {
            // The normal points from B to A; move the query out of the other object.
            const btVector3 normal = queryIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            // Depth is negative on overlap, so negating it gives an outward push: a distance of
            // -0.02 with normal (0, 1, 0) yields (0, 0.02, 0).
            const btVector3 out = normal * -depth;
            if (out.length2() > push.length2())
                push = out;
        }
        return 0.0f;
    }
};
}

// Holds the capsule's centre in m_Position and does its own sweeps against the scene. The actor is
// only a follower: moves are worked out here first and passed to it afterwards by Finish.
class Controller : public NxController
{
public:
    Controller(Scene& scene, const NxCapsuleControllerDesc& desc, Actor& actor)
        : m_Scene(scene)
        , m_Actor(&actor)
        , m_Position(desc.position)
        , m_Filtered(desc.position)
        , m_Debug(desc.position)
        , m_Radius(desc.radius)
        , m_Height(desc.height)
        , m_SlopeLimit(desc.slopeLimit)
        , m_SkinWidth(desc.skinWidth)
        , m_StepOffset(desc.stepOffset)
        , m_Callback(desc.callback)
        , m_UserData(desc.userData)
    {
    }

    ~Controller() override
    {
        // The controller gives back the actor it was handed at construction, so the scene has to
        // outlive it.
        if (m_Actor != nullptr)
            m_Scene.releaseActor(*m_Actor);
    }

    void move(const Vector3f& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags, float,
              const void*) override
    {
        // Cleared before any early return, so a rejected or collision-free move reports no
        // contact.
        collisionFlags = 0;
        if (!IsFinite(displacement))
            return;
        // Keeps the position from before this move, ahead of any push out of an overlap.
        m_Debug = m_Position;
        if (!m_Collision)
        {
            // With collision off the displacement is applied whole, with no sweep, no stepping and
            // no hit reports.
            Translate(ToBt(displacement));
            Finish();
            return;
        }
        // Sweep, Slide and Depenetrate read these two members, so they must be set before the
        // first query.
        m_Groups = activeGroups;
        m_MinDistance = std::max(0.0f, minDistance);
        m_Scene.Prepare();
        Depenetrate();

        // Stepping is tried only when there is sideways motion; a purely vertical move would
        // otherwise rise and drop by the step offset for nothing.
        const bool sideways = displacement.x * displacement.x + displacement.z * displacement.z > kTinyMotion * kTinyMotion;
        // Taken after Depenetrate, so going back for a second attempt keeps the push out of any
        // overlap.
        const NxExtendedVec3 start = m_Position;
        collisionFlags = Attempt(displacement, sideways ? m_StepOffset : 0.0f);
        // A step that could not be climbed: the move again, without stepping.
        if (sideways && m_StepOffset > 0.0f && m_SideTouched && !m_Landed)
        {
            m_Position = start;
            collisionFlags = Attempt(displacement, 0.0f);
        }
        // Reporting waits until the attempt is settled. Attempt empties the list when it starts,
        // so hits from an abandoned step never reach the callback. Callbacks run before Finish:
        // getPosition already gives the new place, while getFilteredPosition still gives the old
        // one.
        for (const auto& [hit, direction, length] : m_Hits)
            Report(hit, direction, length);
        m_Hits.clear();
        Finish();
    }

    bool setPosition(const NxExtendedVec3& position) override
    {
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
            return false;
        // A jump without sweeps: all three positions become equal, and an overlap at the new place
        // is resolved only by the next move with collision on.
        m_Position = m_Filtered = m_Debug = position;
        if (m_Actor != nullptr)
            m_Actor->setGlobalPosition(Vector3f(float(position.x), float(position.y), float(position.z)));
        return true;
    }
    const NxExtendedVec3& getPosition() const override { return m_Position; }
    const NxExtendedVec3& getFilteredPosition() const override { return m_Filtered; }
    const NxExtendedVec3& getDebugPosition() const override { return m_Debug; }
    NxActor* getActor() const override { return m_Actor; }
    void setStepOffset(float offset) override
    {
        // Negative or non-finite values leave the old offset in force. Zero turns off both
        // stepping and the second attempt in move.
        if (IsFinite(offset) && offset >= 0.0f)
            m_StepOffset = offset;
    }
    float getStepOffset() const override { return m_StepOffset; }
    void setCollision(bool enabled) override
    {
        // The flag makes move skip its sweeps, and the actor's own flag is switched with it so
        // that the two agree.
        m_Collision = enabled;
        if (enabled)
            m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
        else
            m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    }
    bool getCollision() const override { return m_Collision; }
    void reportSceneChanged() override {}
    void* getUserData() const override { return m_UserData; }
    void setRadius(float radius) override
    {
        if (!IsFinite(radius) || radius <= 0.0f)
            return;
        // The sweep capsule is built from m_Radius at each use, so the next move already uses the
        // new size. The centre stays put, and growing into a neighbour is left to Depenetrate.
        m_Radius = radius;
        if (NxCapsuleShape* capsule = Capsule())
            capsule->setRadius(radius);
    }
    float getRadius() const override { return m_Radius; }
    void setHeight(float height) override
    {
        if (!IsFinite(height) || height <= 0.0f)
            return;
        // The centre does not move, so both ends shift by half the change: going from 1.2 to 1.0
        // lifts the feet by 0.1. A caller who wants the feet to stay put must also set the
        // position.
        m_Height = height;
        if (NxCapsuleShape* capsule = Capsule())
            capsule->setHeight(height);
    }
    float getHeight() const override { return m_Height; }
    float getSlopeLimit() const override { return m_SlopeLimit; }
    float getSkinWidth() const override { return m_SkinWidth; }

    Scene& GetScene() const { return m_Scene; }

private:
    NxCapsuleShape* Capsule() const
    {
        // createController gives the actor a single capsule, which is why the first shape is the
        // one to resize.
        return m_Actor != nullptr && m_Actor->getNbShapes() > 0 ? m_Actor->getShapes()[0]->isCapsule() : nullptr;
    }

    // Bullet queries take this narrowed copy; the stored position keeps its wider type.
    btVector3 Centre() const { return btVector3(float(m_Position.x), float(m_Position.y), float(m_Position.z)); }

    void Translate(const btVector3& delta)
    {
        // Summed in double, so short moves are not rounded away when the position is far from the
        // origin.
        m_Position.x += double(delta.x());
        m_Position.y += double(delta.y());
        m_Position.z += double(delta.z());
    }

    void Finish()
    {
        // No smoothing is applied: the filtered position equals the real one after every completed
        // move.
        m_Filtered = m_Position;
        m_Actor->moveGlobalPosition(Vector3f(float(m_Position.x), float(m_Position.y), float(m_Position.z)));
    }

    // The slope limit is compared with the normal's height, so it is the cosine of the steepest
    // walkable angle: 0.707 allows about 45 degrees. The second test keeps vertical walls and
    // ceilings unwalkable even with a limit of zero.
    bool Walkable(const btVector3& normal) const { return normal.y() >= m_SlopeLimit && normal.y() > 0.0f; }

    // The capsule the sweeps move: the controller's capsule grown by its skin.
    btCapsuleShape SweepShape() const { return btCapsuleShape(m_Radius + m_SkinWidth, m_Height); }

    bool Sweep(const btVector3& motion, NxSweepQueryHit& hit) const
    {
        // Height is the distance between the cap centres, so the skin widens the radius and also
        // lengthens the ends: radius 0.3, height 1.2 and skin 0.05 sweep a capsule 1.9 tall
        // instead of 1.8.
        const btCapsuleShape capsule = SweepShape();
        Scene::SweepFilter filter;
        filter.groups = m_Groups;
        // The sweep starts inside the controller's own actor, which would otherwise be hit at
        // once.
        filter.ignoreActor = m_Actor;
        std::vector<NxSweepQueryHit> hits;
        m_Scene.SweepConvex(capsule, btTransform(btQuaternion::getIdentity(), Centre()), motion, filter, false, hits);
        if (hits.empty())
            return false;
        // Only the first entry is used. When nothing is hit, the caller's hit is left untouched.
        hit = hits.front();
        return true;
    }

    void Report(const NxSweepQueryHit& hit, const btVector3& direction, float length)
    {
        if (m_Callback == nullptr || hit.hitShape == nullptr)
            return;
        NxControllerShapeHit report;
        report.controller = this;
        report.shape = hit.hitShape;
        report.worldPos = NxExtendedVec3(hit.point.x, hit.point.y, hit.point.z);
        report.worldNormal = hit.normal;
        report.dir = FromBt(direction);
        report.length = length;
        m_Callback->onShapeHit(report);
    }

    // The three passes of a move with the given step offset; answers the collision flags.
    uint32_t Attempt(const Vector3f& displacement, float stepUp)
    {
        // Everything the previous attempt recorded is reset here, since move may run this twice
        // and reads these members afterwards.
        m_Hits.clear();
        m_SideTouched = false;
        m_Landed = false;
        uint32_t flags = 0;
        const btVector3 up(0, 1, 0);
        const float vertical = displacement.y;
        const btVector3 horizontal(displacement.x, 0.0f, displacement.z);
        // Jump and step share one upward sweep. With vertical 0.2 and step 0.3 the capsule rises
        // up to 0.5.
        const float upDistance = std::max(vertical, 0.0f) + stepUp;
        float climbed = 0.0f;
        if (upDistance > 0.0f)
        {
            const double before = m_Position.y;
            const bool blocked = Slide(up * upDistance, Pass::Up);
            // The height really gained, which a low ceiling can make less than was asked for.
            climbed = float(m_Position.y - before);
            // A ceiling met only by the step lift is not flagged, because the caller asked for no
            // upward motion.
            if (blocked && vertical > 0.0f)
                flags |= NXCC_COLLISION_UP;
        }
        if (horizontal.length2() > kTinyMotion * kTinyMotion && Slide(horizontal, Pass::Side))
        {
            flags |= NXCC_COLLISION_SIDES;
            m_SideTouched = true;
        }
        // Takes back the step lift but never more than was climbed. A step of 0.3 cut to 0.1 by a
        // ceiling, with a fall of 0.05, sweeps down 0.15; a free jump of 0.2 with the same step
        // keeps its 0.2.
        const float downDistance = std::max(-vertical, 0.0f) + std::min(stepUp, climbed);
        if (downDistance > 0.0f && Slide(-up * downDistance, Pass::Down))
            flags |= NXCC_COLLISION_DOWN;
        return flags;
    }

    // Moves along the motion, sliding on what it meets; true when something stopped or turned it.
    bool Slide(btVector3 motion, Pass pass)
    {
        bool touched = false;
        const float requested = motion.length();
        // Hits are reported with the direction and length first asked of the pass, not those of
        // the slid remainder.
        const btVector3 requestedDirection = requested > 0.0f ? motion / requested : btVector3(0, 0, 0);
        for (int i = 0; i < kMaxSlides; ++i)
        {
            const float length = motion.length();
            // Remainders no longer than the caller's minimum distance are dropped, so a large
            // minimum can cancel a whole pass, the step lift included.
            if (length <= std::max(kTinyMotion, m_MinDistance))
                break;
            const btVector3 direction = motion / length;
            NxSweepQueryHit hit;
            if (!Sweep(motion, hit))
            {
                Translate(motion);
                break;
            }
            // The hit time is a fraction of this motion: 0.5 of a length of 0.2 gives 0.1, less
            // the gap 0.099. The clamp stops a capsule already closer than the gap from being
            // moved backwards.
            const float travel = std::max(0.0f, hit.t * length - kContactGap);
            Translate(direction * travel);
            m_Hits.push_back({hit, requestedDirection, requested});
            btVector3 normal = ToBt(hit.normal);
            // Made to face against the motion, so that the projections below remove the part going
            // into the surface.
            if (normal.dot(direction) > 0.0f)
                normal = -normal;
            btVector3 rest = motion - direction * travel;
            if (pass == Pass::Up)
            {
                touched = true;
                break;
            }
            if (pass == Pass::Down)
            {
                // Landed: the first thing met below is ground to stand on.
                if (!touched)
                    m_Landed = Walkable(normal);
                touched = true;
                if (Walkable(normal))
                    break;
                // Too steep to stand on: slide down along it.
                rest -= normal * rest.dot(normal);
                // Once the motion has a sideways part, a second surface could turn it upward; the
                // down pass must not raise the capsule.
                if (rest.y() > 0.0f)
                    rest.setY(0.0f);
                motion = rest;
                continue;
            }
            if (Walkable(normal))
            {
                // Turns the remainder up the slope: (1, 0, 0) against normal (-0.6, 0.8, 0)
                // becomes (0.64, 0.48, 0). Contact is not marked, so climbing walkable ground sets
                // no side flag and triggers no second attempt.
                rest -= normal * rest.dot(normal);
            }
            else
            {
                touched = true;
                // Steep ground is treated as an upright wall by dropping the normal's height;
                // projecting on the full normal would let sideways motion climb it.
                btVector3 wall(normal.x(), 0.0f, normal.z());
                // A nearly vertical normal, such as a flat ceiling's, leaves no sideways direction
                // to slide along or to normalize.
                if (wall.length2() <= SIMD_EPSILON)
                    break;
                wall.normalize();
                rest -= wall * rest.dot(wall);
                // Also discards any rise picked up from a walkable slope earlier in this pass.
                rest.setY(0.0f);
            }
            motion = rest;
        }
        return touched;
    }

    // A controller that starts inside something is pushed out first.
    void Depenetrate()
    {
        const btCapsuleShape capsule = SweepShape();
        // Each round applies only the deepest push and then queries again, because one push can
        // clear or create other overlaps. After four rounds the move goes on from wherever the
        // capsule is.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            btCollisionObject query;
            // Bullet wants a non-const pointer and does not take ownership; the capsule outlives
            // the query object declared inside the loop.
            query.setCollisionShape(const_cast<btCapsuleShape*>(&capsule));
            query.setWorldTransform(btTransform(btQuaternion::getIdentity(), Centre()));
            btVector3 aabbMin, aabbMax;
            capsule.getAabb(query.getWorldTransform(), aabbMin, aabbMax);
            std::vector<ShapeState*> candidates;
            m_Scene.CollectShapes(aabbMin, aabbMax, NX_ALL_SHAPES, m_Groups, false, candidates);
            OverlapPush deepest;
            for (ShapeState* shape : candidates)
            {
                // The same actor is ignored as in Sweep, and shapes that do not block cannot push
                // the controller.
                if (shape->actor == m_Actor || shape->IsTrigger() || (shape->flags & NX_SF_DISABLE_COLLISION) != 0)
                    continue;
                btCollisionObject other;
                other.setCollisionShape(shape->btShape.get());
                other.setWorldTransform(shape->GetWorldTransform());
                OverlapPush push;
                m_Scene.GetWorld().contactPairTest(&query, &other, push);
                if (push.push.length2() > deepest.push.length2())
                    deepest.push = push.push;
            }
            // Compares squares, so the cutoff is a tenth of the contact gap; shallower overlaps
            // are left alone.
            if (deepest.push.length2() <= kContactGap * kContactGap * 0.01f)
                return;
            Translate(deepest.push + deepest.push.normalized() * kContactGap);
        }
    }

    Scene& m_Scene;
    Actor* m_Actor;
    NxExtendedVec3 m_Position;
    NxExtendedVec3 m_Filtered;
    NxExtendedVec3 m_Debug;
    float m_Radius;
    float m_Height;
    float m_SlopeLimit;
    float m_SkinWidth;
    float m_StepOffset;
    NxUserControllerHitReport* m_Callback;
    void* m_UserData;
    bool m_Collision = true;
    uint32_t m_Groups = 0xFFFFFFFFu;
    float m_MinDistance = 0.0f;
    // Within one move: the hits to report, and how the last attempt ended.
    struct PendingHit
    {
        NxSweepQueryHit hit;
        btVector3 direction;
        float length;
    };
    // Filled by Slide in the order surfaces are met; the same shape can appear more than once.
    std::vector<PendingHit> m_Hits;
    bool m_SideTouched = false;
    bool m_Landed = false;
};

// Owns the controllers it creates. Destroying it destroys them, and each then releases its actor,
// so their scenes must still exist at that point.
class ControllerManager : public NxControllerManager
{
public:
    ~ControllerManager() override { purgeControllers(); }

    NxController* createController(NxScene* nxScene, const NxCapsuleControllerDesc& desc) override
    {
        // Only Y is accepted as the up axis, because the passes and the walkable test treat Y as
        // vertical.
        if (nxScene == nullptr || !desc.isValid() || desc.upDirection != NX_Y)
        {
            KIT_ERROR(NXE_INVALID_PARAMETER, "NxControllerManager::createController: controller descriptor invalid");
            return nullptr;
        }
        Scene& scene = static_cast<Scene&>(*nxScene);
        NxBodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        // Kinematic, so the actor goes where the controller sends it instead of being driven by
        // forces.
        body.flags |= NX_BF_KINEMATIC;
        NxCapsuleShapeDesc capsule;
        capsule.radius = desc.radius;
        capsule.height = desc.height;
        NxActorDesc actorDesc;
        // The descriptor holds pointers to these locals, so they must stay in scope until
        // createActor returns.
        actorDesc.body = &body;
        actorDesc.shapes.push_back(&capsule);
        actorDesc.globalPose.t = Vector3f(float(desc.position.x), float(desc.position.y), float(desc.position.z));
        NxActor* actor = scene.createActor(actorDesc);
        if (actor == nullptr)
            return nullptr;
        // The controller takes over releasing the actor. Each one is allocated separately, so
        // returned pointers stay valid when the vector grows.
        m_Controllers.push_back(std::make_unique<Controller>(scene, desc, *ActorOf(actor)));
        return m_Controllers.back().get();
    }

    void releaseController(NxController& controller) override
    {
        // Matches by address, and an unknown controller changes nothing. The reference is dead
        // afterwards, and later controllers move down one index.
        m_Controllers.erase(std::remove_if(m_Controllers.begin(), m_Controllers.end(),
                                           [&](const std::unique_ptr<Controller>& c) { return c.get() == &controller; }),
                            m_Controllers.end());
    }

    uint32_t getNbControllers() const override { return uint32_t(m_Controllers.size()); }
    NxController* getController(uint32_t index) override
    {
        return index < m_Controllers.size() ? m_Controllers[index].get() : nullptr;
    }
    void purgeControllers() override { m_Controllers.clear(); }

private:
    std::vector<std::unique_ptr<Controller>> m_Controllers;
};
}

// The allocator argument is ignored. The caller owns the result and hands it back through
// NxReleaseControllerManager.
NxControllerManager* NxCreateControllerManager(NxUserAllocator*) { return new kit::ControllerManager(); }

void NxReleaseControllerManager(NxControllerManager* manager) { delete manager; }
