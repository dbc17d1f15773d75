// The module record, the world's life cycle, the fixed step with the pose
// write-back, interpolation between steps, ignored collider pairs and the
// contact filter.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <cmath>
#include <functional>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// The fixed step when no time manager is loaded (tools and tests without one).
const float kDefaultFixedDeltaTime = 0.02f;

// Box2D calls this object during a step, and each call is passed straight to the
// CollisionListener2D. The adapter holds a reference only, so the listener has to live at least as
// long as the adapter.
class ContactListenerAdapter : public b2ContactListener
{
public:
    explicit ContactListenerAdapter(CollisionListener2D& listener)
        : m_Listener(listener)
    {
    }
    void BeginContact(b2Contact* contact) override { m_Listener.BeginContact(contact); }
    void EndContact(b2Contact* contact) override { m_Listener.EndContact(contact); }
    void PreSolve(b2Contact* contact, const b2Manifold*) override { m_Listener.PreSolve(contact); }
    // The solver's impulses are dropped; the collision listener gets nothing from this callback.
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

private:
    CollisionListener2D& m_Listener;
};

// Installing this replaces Box2D's default filter, so fixture category, mask and group bits have
// no say unless ShouldCollide2D reads them. It keeps no state of its own.
class ContactFilterAdapter : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override { return ShouldCollide2D(fixtureA, fixtureB); }
};

// The world holds raw pointers to the two adapters stored here, so it has to be deleted while this
// record still exists. CleanupPhysics2DModule does that.
struct Physics2DModuleState
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    // Declared before listenerAdapter, whose initialiser binds a reference to it; members are
    // built in declaration order and destroyed in reverse.
    CollisionListener2D collisionListener;
    ContactListenerAdapter listenerAdapter{collisionListener};
    ContactFilterAdapter contactFilter;
};

Physics2DModuleState g_Module;

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
}

bool IsFinite(float value) { return std::isfinite(value); }

void SetRigidbodyTransformMessageEnabled(bool enabled)
{
    if (MessageDispatchTable* table = GetMessageHandler())
        table->SetMessageEnabled(kOnTransformChanged.messageID, kClassRigidbody2D, enabled);
}
}

// ---- The module record ----

Physics2DManager* GetPhysics2DManager() { return g_Module.manager; }

b2World* GetPhysics2DWorld() { return g_Module.world; }

b2Body* GetPhysics2DGroundBody() { return g_Module.groundBody; }

CollisionListener2D& GetCollisionListener2D() { return g_Module.collisionListener; }

// A second call does nothing while a manager exists. The loop hooks are filled last, so no step
// can arrive before the world, its listener, its filter and the ground body are in place.
void InitializePhysics2DModule()
{
    if (g_Module.manager != nullptr)
        return;
    g_Module.manager = new Physics2DManager();
    IPhysics2DSlot().Fill(g_Module.manager);

    g_Module.world = new b2World(b2Vec2(0.0f, -9.81f));
    g_Module.world->SetContactListener(&g_Module.listenerAdapter);
    g_Module.world->SetContactFilter(&g_Module.contactFilter);

    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.position.Set(0.0f, 0.0f);
    ground.angle = 0.0f;
    ground.allowSleep = true;
    ground.awake = true;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    // The world owns this body and copies the definition, so the local may go out of scope.
    // Cleanup only nulls the pointer, because deleting the world frees the body.
    g_Module.groundBody = g_Module.world->CreateBody(&ground);

    // The lambdas capture nothing and read g_Module.manager at each call without a null check, so
    // the hooks must be cleared before the manager is deleted.
    Physics2DLoopHooksSlot().Fill(
        {.fixedStep = [] { g_Module.manager->FixedUpdate(); }, .interpolate = [] { g_Module.manager->InterpolatePoses(); }});
}

void CleanupPhysics2DModule()
{
    // Goes first so that the player loop can no longer call into a manager or world that is being
    // taken down.
    Physics2DLoopHooksSlot().Clear();
    if (g_Module.world != nullptr)
    {
        // Components outlive the world: each forgets its Box2D objects, which the
        // world frees with itself.
        for (b2Body* body = g_Module.world->GetBodyList(); body != nullptr; body = body->GetNext())
        {
            // A collider with several fixtures is told once per fixture, so ForgetFixtures has to
            // accept repeated calls. It must not destroy the fixture either, since the loop still
            // reads GetNext from it.
            for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
                if (Collider2D* collider = ColliderOf(fixture))
                    collider->ForgetFixtures();
            if (Rigidbody2D* rigidbody = RigidbodyOf(body))
                rigidbody->ForgetBody();
        }
        for (b2Joint* joint = g_Module.world->GetJointList(); joint != nullptr; joint = joint->GetNext())
            if (Joint2D* owner = JointOf(joint))
                owner->ForgetJoint();
        g_Module.collisionListener.Clear();
        delete g_Module.world;
        g_Module.world = nullptr;
        g_Module.groundBody = nullptr;
    }
    delete g_Module.manager;
    g_Module.manager = nullptr;
    IPhysics2DSlot().Clear();
}

// ---- The manager ----

size_t Physics2DManager::PairKeyHash::operator()(const PairKey& key) const
{
    const size_t a = std::hash<const void*>()(key.first);
    const size_t b = std::hash<const void*>()(key.second);
    // The mix is not symmetric: swapping first and second generally changes the hash. Lookups
    // therefore depend on every key coming from MakeKey, which fixes the order.
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

// Puts the collider with the lower instance ID first, so both argument orders give one key. With
// IDs 12 and 7, either call yields the pair (7, 12). Both pointers are dereferenced and must not
// be null.
Physics2DManager::PairKey Physics2DManager::MakeKey(const Collider2D* a, const Collider2D* b)
{
    if (b->GetInstanceID() < a->GetInstanceID())
        return {b, a};
    return {a, b};
}

// The collider class IDs are gathered once, here. A collider class registered after this point
// would not have its messages switched by SetColliderTransformMessagesEnabled.
Physics2DManager::Physics2DManager() { FindAllDerivedClasses(kClassCollider2D, m_ColliderClassIDs, true); }

// The list nodes belong to the rigid bodies, which can outlive the manager. Unlinking them keeps a
// surviving body from pointing at a list head that has been freed.
Physics2DManager::~Physics2DManager()
{
    m_InterpolationList.UnlinkAll();
    for (Rigidbody2DListNode& list : m_DepthLists)
        list.UnlinkAll();
}

void Physics2DManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    if (MessageDispatchTable* table = GetMessageHandler())
        for (int classID : m_ColliderClassIDs)
            table->SetMessageEnabled(kOnTransformChanged.messageID, classID, enabled);
    // The flag records the last request even when there is no message table to apply it to.
    m_ColliderTransformMessagesEnabled = enabled;
}

// A body without a transform is filed at depth 0. Setting m_RigidbodiesChanged makes the next
// FixedUpdate rebuild the interpolation list, which is how a new interpolated body gets onto it.
void Physics2DManager::AddRigidbody(Rigidbody2D& rigidbody)
{
    int depth = 0;
    if (Transform* transform = rigidbody.GetTransformPtr())
        depth = transform->GetDepth();
    // Depths of 63 and more share the last list: depth 5 goes to list 5, depth 70 to list 63.
    const int index = depth < kDepthListCount - 1 ? depth : kDepthListCount - 1;
    // The lists are circular with the array element as head, so inserting before the head appends
    // at the end.
    rigidbody.GetDepthNode().InsertBefore(m_DepthLists[index]);
    m_RigidbodiesChanged = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& rigidbody)
{
    rigidbody.GetDepthNode().Unlink();
    rigidbody.GetInterpolationNode().Unlink();
    m_RigidbodiesChanged = true;
}

size_t Physics2DManager::GetInterpolationListSize() const
{
    size_t count = 0;
    for (const Rigidbody2DListNode* node = m_InterpolationList.Next(); node != &m_InterpolationList; node = node->Next())
        ++count;
    return count;
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = g_Module.world;
    if (world == nullptr)
        return;
    const float dt = FixedDeltaTime();

    // Runs before the step, so the saved pose is the one the body is about to leave. A listed body
    // whose mode has since become none gets its previous pose invalidated, so InterpolatePoses
    // skips it.
    for (Rigidbody2DListNode* node = m_InterpolationList.Next(); node != &m_InterpolationList; node = node->Next())
    {
        Rigidbody2D& rigidbody = *node->GetOwner();
        if (!rigidbody.IsSimulated())
            continue;
        if (rigidbody.GetInterpolation() != kRigidbodyInterpolationNone)
            rigidbody.SavePreviousPose();
        else
            rigidbody.InvalidatePreviousPose();
    }

    const Physics2DSettings& settings = GetPhysics2DSettings();
    world->Step(dt, settings.GetVelocityIterations(), settings.GetPositionIterations());

    // The fixtures already moved with their bodies inside the world, so the colliders need not
    // react to the transform writes that follow.
    SetColliderTransformMessagesEnabled(false);
    // After a change the list is emptied and WriteBack links the interpolated bodies again. As
    // that happens in depth order, InterpolatePoses also meets parents before children.
    if (m_RigidbodiesChanged)
        m_InterpolationList.UnlinkAll();
    // Parents before children: one pass over the lists by hierarchy depth.
    for (Rigidbody2DListNode& list : m_DepthLists)
    {
        for (Rigidbody2DListNode* node = list.Next(); node != &list;)
        {
            // Read before the write, so the walk does not depend on this node staying where it is.
            Rigidbody2DListNode* next = node->Next();
            WriteBack(*node->GetOwner(), dt);
            node = next;
        }
    }
    m_RigidbodiesChanged = false;
    SetColliderTransformMessagesEnabled(true);

    // Scripts that destroy objects from their messages destroy them after the report.
    const bool disabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    g_Module.collisionListener.ReportCollisions();
    // Restores the earlier value instead of false, so a caller that had already disabled immediate
    // destruction keeps it disabled.
    SetDisableImmediateDestruction(disabled);
}

void Physics2DManager::WriteBack(Rigidbody2D& rigidbody, float dt)
{
    if (!rigidbody.IsSimulated())
        return;
    // Read before EndMovePosition closes the move, because the pose computed further down still
    // depends on it.
    const bool moved = rigidbody.IsMovePositionPending();
    rigidbody.EndMovePosition();
    rigidbody.EndMoveRotation();
    // Comes before the sleep test on purpose: a body asleep during a rebuild must still be listed,
    // or it would not be interpolated after waking until the next rebuild.
    if (m_RigidbodiesChanged && rigidbody.GetInterpolation() != kRigidbodyInterpolationNone)
        rigidbody.GetInterpolationNode().InsertBefore(m_InterpolationList);
    if (rigidbody.IsSleeping())
        return;

    b2Body* body = rigidbody.GetBody();
    b2Vec2 position = body->GetPosition();
    float angle = body->GetAngle();
    // A moved body shows where its move ends: the step's gravity share is taken back.
    if (moved && body->GetMass() > 0.0f)
    {
        const Vector2f& gravity = GetPhysics2DSettings().GetGravity();
        const float k = dt * body->GetGravityScale() / body->GetMass();
        position.x += gravity.x * k;
        position.y += gravity.y * k;
    }
    // A NaN or infinite value must not reach the transform, where children would inherit it. The
    // pose is read again after the reset, replacing the values computed above.
    if (!IsFinite(position.x) || !IsFinite(position.y) || !IsFinite(angle))
    {
        rigidbody.ResetPose();
        position = body->GetPosition();
        angle = body->GetAngle();
    }

    Transform* transform = rigidbody.GetTransformPtr();
    if (transform == nullptr)
        return;
    Vector3f current;
    Quaternionf rotation;
    transform->GetPositionAndRotation(current, rotation);
    // A turn about the world z axis: any tilt about x or y stays, and a
    // transform turned about z alone ends at exactly the body angle.
    const bool flat = rotation.x == 0.0f && rotation.y == 0.0f;
    // Box2D has no z, so the transform keeps its own. For a tilted transform only the difference
    // is applied: with a body angle of 1.5 and a current z angle of 1.0, the rotation is turned by
    // 0.5 about world z.
    const Pose2D pose = {Vector3f(position.x, position.y, current.z),
                         flat ? ZRotation(angle) : ZRotation(angle - ZAngleOfRotation(rotation)) * rotation};
    // The flag is raised around the write so that the rigid body can tell this transform change
    // from one made by other code.
    rigidbody.SetWritingPose(true);
    transform->SetPositionAndRotation(pose.position, pose.rotation);
    rigidbody.SetCurrentPose(pose);
    rigidbody.SetLastWrittenPose(pose);
    rigidbody.SetWritingPose(false);
}

// Works purely on the transforms; the Box2D bodies keep their simulated poses. With no listed body
// it returns before touching the message switches.
void Physics2DManager::InterpolatePoses()
{
    if (!m_InterpolationList.IsLinked())
        return;
    SetColliderTransformMessagesEnabled(false);
    SetRigidbodyTransformMessageEnabled(false);

    // Without a time manager elapsed stays 0, so interpolated bodies show their previous pose and
    // extrapolated ones their current pose.
    float elapsed = 0.0f;
    float step = kDefaultFixedDeltaTime;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        elapsed = static_cast<float>(time->GetActiveTime().curTime) - static_cast<float>(time->GetFixedTimeRecord().curTime);
        step = time->GetFixedDeltaTime();
    }
    const float t = elapsed / step;
    // With a step of 0.02 and 0.005 elapsed, alpha is 0.25. The clamp keeps interpolation between
    // the two saved poses; extrapolation uses the unclamped elapsed time.
    const float alpha = t < 0.0f ? 0.0f : std::min(1.0f, t);

    for (Rigidbody2DListNode* node = m_InterpolationList.Next(); node != &m_InterpolationList; node = node->Next())
    {
        Rigidbody2D& rigidbody = *node->GetOwner();
        if (!rigidbody.IsSimulated() || !rigidbody.IsPreviousPoseValid() || rigidbody.IsSleeping())
            continue;
        const Pose2D& previous = rigidbody.GetPreviousPose();
        const Pose2D& current = rigidbody.GetCurrentPose();
        Pose2D pose;
        if (rigidbody.GetInterpolation() == kRigidbodyInterpolationInterpolate)
        {
            // Alpha 0 gives the previous pose and 1 the current one, so the display trails the
            // simulation by up to one step.
            pose.position = previous.position * (1.0f - alpha) + current.position * alpha;
            pose.rotation = Slerp(previous.rotation, current.rotation, alpha);
        }
        else if (rigidbody.GetInterpolation() == kRigidbodyInterpolationExtrapolate)
        {
            // Only the position is carried forward: at velocity 2 and 0.01 elapsed, x moves 0.02
            // past the simulated pose. The rotation stays at its last simulated value.
            const Vector2f velocity = rigidbody.GetVelocity();
            pose.position = Vector3f(current.position.x + velocity.x * elapsed, current.position.y + velocity.y * elapsed,
                                     current.position.z);
            pose.rotation = current.rotation;
        }
        else
        {
            continue;
        }
        Transform* transform = rigidbody.GetTransformPtr();
        if (transform == nullptr)
            continue;
        rigidbody.SetWritingPose(true);
        transform->SetPositionAndRotation(pose.position, pose.rotation);
        // Only the last written pose is updated. The current pose has to remain the simulated one,
        // since the next frame blends from it again.
        rigidbody.SetLastWrittenPose(pose);
        rigidbody.SetWritingPose(false);
    }

    SetRigidbodyTransformMessageEnabled(true);
    SetColliderTransformMessagesEnabled(true);
}

// ---- Collision control ----

void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    const PairKey key = MakeKey(a, b);
    Collider2D* first = const_cast<Collider2D*>(key.first);
    Collider2D* second = const_cast<Collider2D*>(key.second);
    if (ignore)
        m_IgnoredPairs.insert(key);
    else if (m_IgnoredPairs.erase(key) == 0)
        return;
    first->Refilter();
    second->Refilter();
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(MakeKey(a, b)) != 0;
}

// The collider can be either half of a pair, so the whole set is scanned. The keys are raw
// pointers, so this must run before the collider is freed. Unlike IgnoreCollision, it refilters
// nothing.
void Physics2DManager::RemoveIgnoredPairs(const Collider2D& collider)
{
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
    {
        if (it->first == &collider || it->second == &collider)
            it = m_IgnoredPairs.erase(it);
        else
            ++it;
    }
}

void Physics2DManager::SuspendColliderContacts(const Collider2D& collider, int32_t state)
{
    g_Module.collisionListener.SuspendColliderContacts(collider, state);
}

void Physics2DManager::RemoveColliderContacts(const Collider2D& collider)
{
    g_Module.collisionListener.RemoveColliderContacts(collider);
}

void Physics2DManager::RemoveRigidbodyContacts(const Rigidbody2D& rigidbody)
{
    g_Module.collisionListener.RemoveRigidbodyContacts(rigidbody);
}

// ---- The contact filter ----

bool ShouldCollide2D(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two solid fixtures need at least one dynamic body: kinematic against static is refused. A
    // sensor on either side lifts that condition.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    // A fixture without a collider never touches anything, and neither does one whose collider is
    // disabled.
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    GameObject* gameObjectA = a->GetGameObjectPtr();
    GameObject* gameObjectB = b->GetGameObjectPtr();
    // The layer matrix applies only when both colliders have a game object; otherwise the test is
    // skipped and the pair goes on to the ignore check.
    if (gameObjectA != nullptr && gameObjectB != nullptr &&
        GetPhysics2DSettings().GetIgnoreLayerCollision(int(gameObjectA->GetLayer()), int(gameObjectB->GetLayer())))
        return false;
    Physics2DManager* manager = g_Module.manager;
    // With no manager there are no ignored pairs, so whatever passed the earlier tests collides.
    return manager == nullptr || !manager->GetIgnoreCollision(a, b);
}
