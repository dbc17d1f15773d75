// Queries and reports of a kit scene: ray casts, sweeps, overlaps, triggers,
// contact events by actor group and material combination.
#include <algorithm>
#include <cmath>
#include "tests/Platform/PhysicsKit/KitTestScene.h"

namespace
{
struct TriggerRecorder : public NxUserTriggerReport
{
    // Events are kept in the order they arrive, so the first and last entries show how a visit to
    // the trigger began and ended.
    void onTrigger(NxShape& trigger, NxShape& other, NxShapeFlag status) override
    {
        events.push_back({&trigger, &other, uint32_t(status)});
    }
    struct Event
    {
        NxShape* trigger;
        NxShape* other;
        uint32_t status;
    };
    std::vector<Event> events;
};

// Entry i of the three lists belongs to the same report, so they must be filled together. The
// single last values are overwritten by later reports.
struct ContactRecorder : public NxUserContactReport
{
    void onContactNotify(NxContactPair& pair, uint32_t events) override
    {
        this->events.push_back(events);
        pointCounts.push_back(pair.pointCount);
        // A report may come without points, as when a touch ends, so the first point is read only
        // if there is one; otherwise the older normal stays.
        if (pair.pointCount > 0)
            lastNormal = pair.points[0].normal;
        lastNormalForce = pair.sumNormalForce;
        actors.push_back({pair.actors[0], pair.actors[1]});
    }
    std::vector<uint32_t> events;
    std::vector<uint32_t> pointCounts;
    std::vector<std::pair<NxActor*, NxActor*>> actors;
    Vector3f lastNormal;
    Vector3f lastNormalForce;
};
}

TEST_F(KitScene, ARayAlongZHitsAUnitBoxFace)
{
    NxActor* box = MakeStaticBox(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f));
    NxRaycastHit hit;
    NxShape* shape = scene->raycastClosestShape(NxRay(Vector3f(), Vector3f(0.0f, 0.0f, 1.0f)), NX_ALL_SHAPES, hit);
    ASSERT_EQ(shape, box->getShapes()[0]);
    // The face towards the origin is at 5 - 0.5 = 4.5, and its normal points back along the ray.
    EXPECT_NEAR(hit.worldImpact.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.worldNormal.z, -1.0f, 1e-5f);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // An empty group mask lets no shape through.
    EXPECT_FALSE(scene->raycastAnyShape(NxRay(Vector3f(), Vector3f(0.0f, 0.0f, 1.0f)), NX_ALL_SHAPES, 0u));
    // The limit of 4 ends the ray before the face at 4.5.
    EXPECT_FALSE(scene->raycastAnyShape(NxRay(Vector3f(), Vector3f(0.0f, 0.0f, 1.0f)), NX_ALL_SHAPES, 0xFFFFFFFF, 4.0f));
    // The box is static, so a query for dynamic shapes passes it by.
    EXPECT_FALSE(scene->raycastAnyShape(NxRay(Vector3f(), Vector3f(0.0f, 0.0f, 1.0f)), NX_DYNAMIC_SHAPES));
    box->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    EXPECT_FALSE(scene->raycastAnyShape(NxRay(Vector3f(), Vector3f(0.0f, 0.0f, 1.0f)), NX_ALL_SHAPES));
}

TEST_F(KitScene, ShapeRaycastSeesOnlyItsShape)
{
    NxActor* near = MakeStaticBox(Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.5f, 0.5f, 0.5f));
    NxActor* far = MakeStaticBox(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f));
    NxRaycastHit hit;
    const NxRay ray(Vector3f(), Vector3f(0.0f, 0.0f, 1.0f));
    // The near box stands in the ray's way, but this query tests only the far shape and reports
    // its face at 4.5.
    ASSERT_TRUE(far->getShapes()[0]->raycast(ray, NX_MAX_REAL, 0xFFFFFFFF, hit, false));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // The near face is at 1.5, beyond the limit of 1.
    EXPECT_FALSE(near->getShapes()[0]->raycast(ray, 1.0f, 0xFFFFFFFF, hit, false));
}

TEST_F(KitScene, SweepsReportEveryHitNearestFirst)
{
    for (int i = 0; i < 200; ++i)
        MakeStaticBox(Vector3f(0.0f, 0.0f, 2.0f + float(i)), Vector3f(0.25f, 0.25f, 0.25f));
    NxActor* mover = MakeSphere(Vector3f(), 0.25f, 1.0f);
    std::vector<NxSweepQueryHit> all;
    struct Collect : public NxUserEntityReport<NxSweepQueryHit>
    {
        std::vector<NxSweepQueryHit>* out;
        // Hits may arrive in several batches, so each is appended. Returning true asks for the
        // rest.
        bool onEvent(uint32_t count, NxSweepQueryHit* hits) override
        {
            out->insert(out->end(), hits, hits + count);
            return true;
        }
    } collect;
    collect.out = &all;
    // No buffer is given, so the hits go to the report object.
    const uint32_t found = mover->linearSweep(Vector3f(0.0f, 0.0f, 1000.0f), NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS,
                                              nullptr, 0, nullptr, &collect);
    EXPECT_EQ(found, 200u);
    ASSERT_EQ(all.size(), 200u);
    // t is a fraction of the motion. The first face is at 1.75 and the sphere's radius is 0.25, so
    // the centre travels 1.5 of 1000 and t is 0.0015.
    EXPECT_NEAR(all[0].t * 1000.0f, 1.5f, 1e-3f);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].t, all[i].t);
    NxSweepQueryHit first;
    // Without the all-hits flag the sweep gives just the nearest hit, written into the caller's
    // buffer.
    EXPECT_EQ(mover->linearSweep(Vector3f(0.0f, 0.0f, 1000.0f), NX_SF_STATICS, nullptr, 1, &first, nullptr), 1u);
    EXPECT_EQ(first.hitShape, all[0].hitShape);
}

TEST_F(KitScene, OverlapsFindShapesTouchingTheVolume)
{
    NxActor* a = MakeStaticBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    MakeStaticBox(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    NxSphere sphere;
    sphere.center = Vector3f(1.0f, 0.0f, 0.0f);
    // The box ends at x = 0.5. From x = 1 a radius of 0.6 reaches 0.4 and overlaps it, while the
    // 0.4 used later stops at 0.6.
    sphere.radius = 0.6f;
    NxShape* shapes[4] = {};
    ASSERT_EQ(scene->overlapSphereShapes(sphere, NX_ALL_SHAPES, 4, shapes, nullptr), 1u);
    EXPECT_EQ(shapes[0], a->getShapes()[0]);
    EXPECT_TRUE(scene->checkOverlapSphere(sphere));
    sphere.radius = 0.4f;
    EXPECT_FALSE(scene->checkOverlapSphere(sphere));
    NxCapsule capsule;
    // The capsule starts well clear of the first box and runs through the second, which spans 4.5
    // to 5.5. Its ends lie outside that box, so the test needs the whole segment.
    capsule.p0 = Vector3f(2.0f, 0.0f, 0.0f);
    capsule.p1 = Vector3f(6.0f, 0.0f, 0.0f);
    capsule.radius = 0.1f;
    EXPECT_TRUE(scene->checkOverlapCapsule(capsule));
    EXPECT_FALSE(scene->checkOverlapCapsule(capsule, NX_ALL_SHAPES, 0u));
}

TEST_F(KitScene, ATriggerReportsEnterStayAndLeave)
{
    TriggerRecorder recorder;
    scene->setUserTriggerReport(&recorder);
    NxActor* zone = MakeStaticBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.2f, 1.0f));
    NxShape* trigger = zone->getShapes()[0];
    // As a trigger the box no longer blocks, so the ball falls through it.
    trigger->setFlag(NX_TRIGGER_ENABLE, true);
    NxActor* ball = MakeSphere(Vector3f(0.0f, 1.0f, 0.0f), 0.1f, 1.0f);
    Run(1.0f, 0.02f);
    ASSERT_GE(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events.front().status, uint32_t(NX_TRIGGER_ON_ENTER));
    EXPECT_EQ(recorder.events.front().trigger, trigger);
    EXPECT_EQ(recorder.events.front().other, ball->getShapes()[0]);
    EXPECT_EQ(recorder.events.back().status, uint32_t(NX_TRIGGER_ON_LEAVE));
    size_t stays = 0;
    for (const auto& event : recorder.events)
        stays += event.status == NX_TRIGGER_ON_STAY ? 1 : 0;
    // One enter and one leave frame the visit, and what lies between must be stays. The ball is
    // inside for about 0.14 seconds, some seven steps.
    EXPECT_EQ(stays, recorder.events.size() - 2);
    EXPECT_LT(ball->getGlobalPosition().y, -1.0f); // passed through
}

TEST_F(KitScene, ContactEventsFollowTheActorGroupPairFlags)
{
    ContactRecorder recorder;
    scene->setUserContactReport(&recorder);
    // Only touches between groups 0 and 1 are asked for, and only their start and end.
    scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH);
    NxActor* ground = MakeStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(5.0f, 0.5f, 5.0f));
    NxActor* ball = MakeSphere(Vector3f(0.0f, 0.6f, 0.0f), 0.5f, 1.0f);
    Run(0.5f, 0.02f);
    EXPECT_TRUE(recorder.events.empty()); // group 0 with group 0: nothing asked
    // The ball already lies on the ground here. Joining group 1 makes the touch count as a new one
    // for the report.
    ball->setGroup(1);
    Run(0.2f, 0.02f);
    // Ten steps give a single report, because lasting touches were not asked for.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0], uint32_t(NX_NOTIFY_ON_START_TOUCH));
    EXPECT_GT(recorder.pointCounts[0], 0u);
    // Either actor may come first in the pair. The normal points towards the first one, so its
    // expected sign depends on the order.
    const bool ballFirst = recorder.actors[0].first == ball;
    EXPECT_NEAR(recorder.lastNormal.y, ballFirst ? 1.0f : -1.0f, 1e-3f);
    ball->setLinearVelocity(Vector3f(0.0f, 5.0f, 0.0f));
    Run(0.1f, 0.02f);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1], uint32_t(NX_NOTIFY_ON_END_TOUCH));
    (void)ground;
}

TEST_F(KitScene, BouncinessCombinesByTheHigherMode)
{
    NxMaterialDesc bouncy;
    bouncy.restitution = 1.0f;
    bouncy.restitutionCombineMode = NX_CM_MAX;
    NxMaterial* material = scene->createMaterial(bouncy);
    ASSERT_NE(material, nullptr);
    // Index 0 is already taken by the default material.
    EXPECT_EQ(material->getMaterialIndex(), 1);
    MakeStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(5.0f, 0.5f, 5.0f));
    NxActor* ball = MakeSphere(Vector3f(0.0f, 2.0f, 0.0f), 0.25f, 1.0f);
    // Only the ball is bouncy; the ground keeps the default material. The ball's MAX mode has to
    // win for the bounce to happen.
    ball->getShapes()[0]->setMaterial(material->getMaterialIndex());
    float highest = 0.0f;
    bool bounced = false;
    for (int i = 0; i < 150; ++i)
    {
        Step(0.01f);
        // A falling ball has a negative speed, so an upward one proves a bounce. Heights count
        // only from then on, or the start at 2 would pass the test by itself.
        if (ball->getLinearVelocity().y > 1.0f)
            bounced = true;
        if (bounced)
            highest = std::max(highest, ball->getGlobalPosition().y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(highest, 1.6f);
}

// Touch reports stay with their pairs while Bullet's manifolds change places
// (a pair that parts takes its manifold out of the middle) and while a new
// actor takes the place of a released one: its pair starts anew.
TEST_F(KitScene, TouchReportsFollowTheirPairsAsManifoldsMoveAndActorsAreReplaced)
{
    ContactRecorder recorder;
    scene->setUserContactReport(&recorder);
    scene->setActorGroupPairFlags(0, 1, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH | NX_NOTIFY_ON_END_TOUCH);
    NxActor* ground = MakeStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 0.5f, 10.0f));
    std::vector<NxActor*> boxes;
    for (int i = 0; i < 4; ++i)
    {
        // The boxes stand at x = -3, -1, 1 and 3, just on the ground and 1 apart, so each touches
        // the ground alone.
        boxes.push_back(MakeBox(Vector3f(-3.0f + 2.0f * float(i), 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), 1.0f));
        boxes.back()->setGroup(1);
    }
    // The ground may be either actor of a pair, so this picks the one that is not the ground.
    const auto other = [&](size_t report) {
        return recorder.actors[report].first == ground ? recorder.actors[report].second : recorder.actors[report].first;
    };
    // The events each box's pair had in the reports so far.
    const auto eventsOf = [&](NxActor* box) {
        // The flags of a box's reports are joined with OR, so the result tells which events
        // occurred but not how often.
        uint32_t events = 0;
        for (size_t i = 0; i < recorder.events.size(); ++i)
            if (other(i) == box)
                events |= recorder.events[i];
        return events;
    };
    Run(0.2f, 0.02f);
    for (NxActor* box : boxes)
        EXPECT_EQ(eventsOf(box), uint32_t(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));

    // The first box leaves: its manifold goes, a later one moves into its place.
    boxes[0]->setLinearVelocity(Vector3f(0.0f, 8.0f, 0.0f));
    // The last is replaced by a new box, which may take the released one's
    // memory and its manifold's place.
    scene->releaseActor(*boxes[3]);
    // From here on boxes[3] points to a released actor and must not be used.
    NxActor* replacement = MakeBox(Vector3f(3.0f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), 1.0f);
    replacement->setGroup(1);
    // Assigning over the recorder empties it while its address, which the scene was given, stays
    // the same.
    recorder = ContactRecorder();
    Run(0.3f, 0.02f);
    // Only the end bit is checked, since other events of this box may fall in the same run.
    EXPECT_EQ(eventsOf(boxes[0]) & NX_NOTIFY_ON_END_TOUCH, uint32_t(NX_NOTIFY_ON_END_TOUCH));
    EXPECT_EQ(eventsOf(replacement) & NX_NOTIFY_ON_START_TOUCH, uint32_t(NX_NOTIFY_ON_START_TOUCH));

    // One more step: every pair still touching reports its own points.
    recorder = ContactRecorder();
    // The box sent up at 8 units a second is still in the air, so three pairs are left, and none
    // of them begins or ends in this step.
    Step(0.02f);
    std::vector<NxActor*> touching;
    for (size_t i = 0; i < recorder.events.size(); ++i)
    {
        EXPECT_EQ(recorder.events[i], uint32_t(NX_NOTIFY_ON_TOUCH));
        EXPECT_GT(recorder.pointCounts[i], 0u);
        touching.push_back(other(i));
    }
    // The order of the reports is not part of the test, so both lists are sorted by address.
    // Comparing whole lists also catches a pair reported twice.
    std::sort(touching.begin(), touching.end());
    std::vector<NxActor*> expected = {boxes[1], boxes[2], replacement};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(touching, expected);
}
