// The ray-cast service other modules use: the nearest solid hit per segment,
// the instance IDs it names, short segments and triggers left out, static
// shapes only on request, every candidate tested however many, and batches
// cast from several threads at once.
#include <thread>
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

RaycastSegment Segment(const Vector3f& start, const Vector3f& end) { return {0.0f, start, end}; }

class RaycastServiceTest : public PhysicsTest
{
protected:
    // Dereferences the interface without a check, so the physics module must have registered it;
    // the first test asserts that before calling this.
    static IRaycast& Service() { return *GetRaycastInterface(); }

    // The Rigidbody makes the box a moving shape instead of a static one, which the static-only
    // flag then leaves out. Being kinematic, it is not pulled away by gravity.
    GameObject& Kinematic(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = Make(name, {"Rigidbody", "BoxCollider"}, position);
        Get<Rigidbody>(gameObject).SetIsKinematic(true);
        return gameObject;
    }
};

TEST_F(RaycastServiceTest, TheNearestSolidHitNamesItsColliderAndBody)
{
    ASSERT_NE(GetRaycastInterface(), nullptr);
    GameObject& wall = Make("Wall", {"BoxCollider"}, Vector3f(0, 0, 5));
    GameObject& crate = Kinematic("Crate", Vector3f(0, 0, 8));
    GameObject& zone = Make("Zone", {"BoxCollider"}, Vector3f(3, 0, 5));
    Get<BoxCollider>(zone).SetIsTrigger(true);

    // The last segment has no length at all: floats near 4.5 lie about 4.8e-7 apart, so adding
    // 1e-7 rounds back to 4.5.
    const RaycastSegment segments[] = {
        Segment(Vector3f(0, 0, 0), Vector3f(0, 0, 10)),              // wall, then crate: the wall
        Segment(Vector3f(0, 0, 10), Vector3f(0, 0, 6)),              // from behind: the crate
        Segment(Vector3f(3, 0, 0), Vector3f(3, 0, 10)),              // only the trigger: nothing
        Segment(Vector3f(0, 0, 4.5f), Vector3f(0, 0, 4.5f + 1e-7f)), // too short
    };
    // A segment yields at most its nearest hit, so one result per segment is enough room.
    RaycastBatchResult results[4];
    // Hits are packed at the front of the results: four segments give two entries, and
    // segmentIndex tells which segment each came from.
    ASSERT_EQ(Service().RaycastBatch(segments, 4, results, kAllLayers, false), 2);
    EXPECT_EQ(results[0].segmentIndex, 0);
    EXPECT_NEAR(results[0].hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(results[0].hit.normal.z, -1.0f, 1e-4f);
    // The wall has no Rigidbody, so its collider's ID stands in for the body's as well.
    const InstanceID wallID = Get<BoxCollider>(wall).GetInstanceID();
    EXPECT_EQ(results[0].hit.colliderInstanceID, wallID);
    EXPECT_EQ(results[0].hit.bodyInstanceID, wallID);
    EXPECT_EQ(results[1].segmentIndex, 1);
    // Cast back from z 10, the segment meets the crate's far face at 8 + 0.5.
    EXPECT_NEAR(results[1].hit.point.z, 8.5f, 1e-4f);
    EXPECT_EQ(results[1].hit.colliderInstanceID, Get<BoxCollider>(crate).GetInstanceID());
    EXPECT_EQ(results[1].hit.bodyInstanceID, Get<Rigidbody>(crate).GetInstanceID());

    // Static shapes only: the crate is not seen.
    EXPECT_EQ(Service().RaycastBatch(&segments[1], 1, results, kAllLayers, true), 0);
    // The same segment hit the wall above; with an empty layer mask it finds nothing.
    EXPECT_EQ(Service().RaycastBatch(segments, 1, results, 0, false), 0);
}

TEST_F(RaycastServiceTest, ASingleRayNamesWhatItHits)
{
    GameObject& crate = Kinematic("Crate", Vector3f(0, 0, 5));
    Ray ray;
    ray.m_Origin = Vector3f(0, 0, 0);
    ray.m_Direction = Vector3f(0, 0, 1);
    RaycastServiceHit hit;
    ASSERT_TRUE(Service().RaycastSingle(ray, 10.0f, kAllLayers, hit));
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_EQ(hit.bodyInstanceID, Get<Rigidbody>(crate).GetInstanceID());
    // The crate's near face is at 4.5, so a length of 4 falls short of it.
    EXPECT_FALSE(Service().RaycastSingle(ray, 4.0f, kAllLayers, hit));
}

// More candidates in the batch's box than any fixed buffer would hold.
TEST_F(RaycastServiceTest, EveryCandidateIsTested)
{
    // Posts are 1 wide and 2 apart, so segment i can meet post i alone.
    const int kBoxes = 300;
    for (int i = 0; i < kBoxes; ++i)
        Make("Post", {"BoxCollider"}, Vector3f(float(i) * 2.0f, 0, 5));
    std::vector<RaycastSegment> segments;
    for (int i = 0; i < kBoxes; ++i)
        segments.push_back(Segment(Vector3f(float(i) * 2.0f, 0, 0), Vector3f(float(i) * 2.0f, 0, 10)));
    std::vector<RaycastBatchResult> results(segments.size());
    ASSERT_EQ(Service().RaycastBatch(segments.data(), kBoxes, results.data(), kAllLayers, false), kBoxes);
    for (int i = 0; i < kBoxes; ++i)
    {
        // Since each segment hits, result i must come from segment i; a skipped candidate would
        // lower the count or shift the indices after it.
        EXPECT_EQ(results[size_t(i)].segmentIndex, i);
        EXPECT_NEAR(results[size_t(i)].hit.point.x, float(i) * 2.0f, 1e-4f);
    }
}

TEST_F(RaycastServiceTest, BatchesFromSeveralThreadsAgree)
{
    for (int i = 0; i < 20; ++i)
        Make("Post", {"BoxCollider"}, Vector3f(float(i) * 2.0f, 0, 5));
    std::vector<RaycastSegment> segments;
    // Segments are 1 apart and posts 2 apart: those at even x meet a post, those at odd x go
    // through the middle of a gap. The batch therefore mixes hits with misses.
    for (int i = 0; i < 40; ++i)
        segments.push_back(Segment(Vector3f(float(i), 0, 0), Vector3f(float(i), 0, 10)));
    // The answer from a single thread, taken first, is what the threads' answers are measured
    // against.
    std::vector<RaycastBatchResult> expected(segments.size());
    const int count = Service().RaycastBatch(segments.data(), int(segments.size()), expected.data(), kAllLayers, false);
    ASSERT_GT(count, 0);

    // -1 is no possible hit count, so a slot that a thread did not fill stands out.
    std::vector<int> counts(4, -1);
    // All buffers get their full size before a thread starts. Each thread then writes only to its
    // own slot and nothing reallocates while they run.
    std::vector<std::vector<RaycastBatchResult>> found(4, std::vector<RaycastBatchResult>(segments.size()));
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while threads run; the rest is captured
    // by reference and outlives them, as they are joined below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            counts[size_t(t)] =
                Service().RaycastBatch(segments.data(), int(segments.size()), found[size_t(t)].data(), kAllLayers, false);
        });
    // Joining comes before the results are read, and before the vector is destroyed: destroying a
    // thread that is still joinable ends the process.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
    {
        // The counts must agree first, since entries past a thread's own count hold no hit.
        ASSERT_EQ(counts[size_t(t)], count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(found[size_t(t)][size_t(i)].hit.colliderInstanceID, expected[size_t(i)].hit.colliderInstanceID);
    }
}
}
