// The occlusion kit over the two-room tome the Python baker writes: room A
// (z -10..0) and room B (z 0.5..10) split by a wall with one door (gate 0).
// Object 0 stands in room A, objects 1 and 2 in room B.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include "Platform/Occlusion/OcclusionKit.h"

using namespace OcclusionKit;

namespace
{
// Loads a small baked tome and asks which objects, boxes, lights and shadow casters can be seen
// through its two cells and one gate. The fixture keeps the tome's bytes, the loaded tome, a query
// built in the fixture's own memory, and a visibility result. A portal query for a camera comes
// first: it fills the visibility that the box, light and shadow queries then read. Gates count as
// open until a test attaches the state buffer, whose zeros mean closed.
std::vector<uint8_t> ReadTome(const char* name)
{
    std::ifstream file(std::string(NORVA_OCCLUSION_TOMES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Copies the word byte by byte, so the offset needs no alignment.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// Offsets in the two-room tome: 24-byte header, three objects and a gate of 28
// bytes, then per cell a 24-byte box, its link count, one word of object bits and
// one of cell bits, and its one link (gate, object word, cell word).
const size_t kCellA = 24 + 4 * 28;
// The header and four records take 24 + 112 = 136 bytes, so cell A starts at 136, its link count
// is at 160, the object bits at 164, the cell bits at 168 and the link's gate at 172.
const size_t kCellALinks = kCellA + 24;
const size_t kCellAObjectBits = kCellALinks + 4;
const size_t kCellACellBits = kCellALinks + 8;
const size_t kCellALinkGate = kCellALinks + 12;

class OcclusionKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bytes = ReadTome("TwoRooms.tome");
        // 136 bytes up to the cells and two cells of 48 make 232. The offsets above hold for this
        // layout only, so a differently baked file stops here.
        ASSERT_EQ(m_Bytes.size(), 232u);
        m_Tome = Tome::Load(m_Bytes.data(), m_Bytes.size());
        ASSERT_NE(m_Tome, nullptr);
        m_Query = Query::Create(*m_Tome, m_Block, sizeof(m_Block));
        ASSERT_NE(m_Query, nullptr);
        m_Gates.assign(Query::GetGateStateSize(*m_Tome), 0);
    }
    void TearDown() override
    {
        // The query was created on the tome, so it goes first.
        Query::Destroy(m_Query);
        Tome::Free(m_Tome);
    }

    // Sets a position and adds no planes, so the cell and its gates alone decide what is seen.
    static Frustum At(float x, float y, float z)
    {
        Frustum frustum;
        frustum.position[0] = x;
        frustum.position[1] = y;
        frustum.position[2] = z;
        return frustum;
    }

    // Runs the portal query and returns the object indices found. It also leaves its result in
    // m_Visibility, on which later calls in the same test depend.
    std::vector<int> Seen(const Frustum& frustum, QueryError* error = nullptr)
    {
        int storage[8];
        IndexList objects(storage, 8);
        const QueryError result = m_Query->QueryPortalVisibility(frustum, m_Visibility, objects, m_Work, sizeof(m_Work));
        if (error != nullptr)
            *error = result;
        // Only the first count entries were written; a failed query sets the count to 0 and gives
        // an empty vector.
        return std::vector<int>(storage, storage + objects.count);
    }

    std::vector<uint8_t> m_Bytes;
    Tome* m_Tome = nullptr;
    alignas(16) uint8_t m_Block[kQueryBlockSize];
    Query* m_Query = nullptr;
    std::vector<uint8_t> m_Gates;
    // Counted in words, so that sizeof gives kQueryWorkSize in bytes.
    uint32_t m_Work[kQueryWorkSize / 4];
    int m_Clusters[2];
    // Refers to m_Clusters, with room for the tome's two cells.
    Visibility m_Visibility{m_Clusters, 2};
};
}

TEST_F(OcclusionKitTest, LoadsTheBakedTome)
{
    EXPECT_FALSE(Tome::IsDeprecated(m_Bytes.data(), m_Bytes.size()));
    EXPECT_EQ(m_Tome->GetSize(), m_Bytes.size());
    EXPECT_EQ(std::memcmp(m_Tome->GetData(), m_Bytes.data(), m_Bytes.size()), 0);
    ASSERT_EQ(m_Tome->GetObjectCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Tome->GetObjectUserIndex(i), uint32_t(i));
    ASSERT_EQ(m_Tome->GetGateCount(), 1);
    // The gate's user index follows those of the three objects, 0 to 2.
    EXPECT_EQ(m_Tome->GetGateUserIndex(0), 3u);
    EXPECT_EQ(m_Tome->GetClusterCount(), 2);
    EXPECT_EQ(m_Tome->GetClusterBounds(1).min[2], 0.5f);
    EXPECT_EQ(m_Tome->GetObjectBounds(1).max[2], 5.5f);
}

TEST_F(OcclusionKitTest, DamagedAndForeignBytesAreRefused)
{
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t word;
        TomeStatus status;
    };
    const uint32_t nan = 0x7FC00000u;
    // Each row overwrites one word. Offset 28 is 4 bytes into object 0's record, where its box
    // begins. Bits 0x9 name objects 0 and 3, and 0x5 names cells 0 and 2, each one past the last
    // that exists. A link count of 0x40000000 times 12 bytes per link is 0 in 32-bit arithmetic,
    // so a size check done in 32 bits would let it through.
    const Case cases[] = {
        {"another magic", 0, 0x4D4F5458u, kTomeDeprecated},
        {"version 2", 4, 2, kTomeDeprecated},
        {"size one too large", 8, 233, kTomeDamaged},
        {"object count past the bytes", 12, 0xFFFFFFFFu, kTomeDamaged},
        {"cell count of 3", 20, 3, kTomeDamaged},
        {"a box of not-a-number", 28, nan, kTomeDamaged},
        {"a box with min above max", 28, 0x42C80000u /* 100 */, kTomeDamaged},
        {"two links where one is", kCellALinks, 2, kTomeDamaged},
        {"a link count past the bytes", kCellALinks, 0x40000000u, kTomeDamaged},
        {"object 3 of 3", kCellAObjectBits, 0x9u, kTomeDamaged},
        {"cell 2 of 2", kCellACellBits, 0x5u, kTomeDamaged},
        {"gate 1 of 1", kCellALinkGate, 1, kTomeDamaged},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each row, so that one damaged word alone causes the refusal.
        std::vector<uint8_t> bytes = m_Bytes;
        PutWord(bytes, c.offset, c.word);
        // Starts as loaded, so a refusal that does not write the status is noticed.
        TomeStatus status = kTomeLoaded;
        EXPECT_EQ(Tome::Load(bytes.data(), bytes.size(), &status), nullptr) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(Tome::IsDeprecated(bytes.data(), bytes.size()), c.status == kTomeDeprecated) << c.what;
    }
    // Cut anywhere, with or without the size field telling the new size.
    for (size_t size = 0; size < m_Bytes.size(); ++size)
    {
        std::vector<uint8_t> bytes(m_Bytes.begin(), m_Bytes.begin() + long(size));
        // With the size field matching the shortened data, the cut has to be found by checking the
        // contents against the end. Below 12 bytes the field does not fit.
        if (size >= 12)
            PutWord(bytes, 8, uint32_t(size));
        TomeStatus status = kTomeLoaded;
        EXPECT_EQ(Tome::Load(bytes.data(), bytes.size(), &status), nullptr) << size;
        // Magic and version take the first 8 bytes. With 7 the format cannot be recognised and
        // counts as deprecated; with 8 it is known but damaged.
        EXPECT_EQ(status, size < 8 ? kTomeDeprecated : kTomeDamaged) << size;
    }
}

TEST_F(OcclusionKitTest, TheDoorDecidesWhatRoomASees)
{
    // Without a gate-state buffer every gate is open.
    EXPECT_EQ(Seen(At(0.0f, 1.5f, -5.0f)), (std::vector<int>{0, 1, 2}));
    m_Query->AttachGateStates(m_Gates.data());
    EXPECT_FALSE(m_Query->IsGateOpen(0));
    EXPECT_EQ(Seen(At(0.0f, 1.5f, -5.0f)), (std::vector<int>{0}));
    EXPECT_EQ(Seen(At(0.0f, 1.5f, 5.0f)), (std::vector<int>{1, 2}));
    // The buffer is already attached, and changing it is enough for the next query to see the door
    // open.
    Query::SetGateState(m_Gates.data(), 0, true);
    EXPECT_EQ(Seen(At(0.0f, 1.5f, -5.0f)), (std::vector<int>{0, 1, 2}));
    Query::SetGateState(m_Gates.data(), 0, false);
    // Outside every cell nothing is hidden; in the wall (no cell) neither.
    EXPECT_EQ(Seen(At(0.0f, 1.5f, 30.0f)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Seen(At(5.0f, 1.5f, 0.25f)), (std::vector<int>{0, 1, 2}));
}

TEST_F(OcclusionKitTest, TheFrustumCullsWhatTheCellSees)
{
    // Only what lies at z >= 3: the objects of room B.
    Frustum frustum = At(0.0f, 1.5f, -5.0f);
    // A plane keeps points where its normal times the point plus the fourth value is at least 0,
    // here z - 3 >= 0. No gate states are attached, so the door is open and only the planes remove
    // objects.
    frustum.planeCount = 1;
    frustum.planes[0][2] = 1.0f;
    frustum.planes[0][3] = -3.0f;
    EXPECT_EQ(Seen(frustum), (std::vector<int>{1, 2}));
    // And at x <= 7.9: object 2 (x 9..9.8) falls out.
    frustum.planeCount = 2;
    // Here -x + 7.9 >= 0; the nearest point of object 2, at x = 9, gives -1.1.
    frustum.planes[1][0] = -1.0f;
    frustum.planes[1][3] = 7.9f;
    EXPECT_EQ(Seen(frustum), (std::vector<int>{1}));
}

TEST_F(OcclusionKitTest, QueryErrorsLeaveNothing)
{
    QueryError error = kQueryOk;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Seen(At(nan, 0.0f, 0.0f), &error).empty());
    EXPECT_EQ(error, kQueryBadFrustum);
    // A failed query also marks the visibility invalid, so an earlier result is not mistaken for
    // the answer.
    EXPECT_FALSE(m_Visibility.valid);
    Frustum infinite = At(0.0f, 1.5f, -5.0f);
    infinite.planeCount = 1;
    infinite.planes[0][3] = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(Seen(infinite, &error).empty());
    EXPECT_EQ(error, kQueryBadFrustum);

    int storage[2];
    IndexList tooShort(storage, 2);
    // All three objects are visible from outside the cells, but the list holds two. The count goes
    // to 0; no partial list is left.
    EXPECT_EQ(m_Query->QueryPortalVisibility(At(0.0f, 1.5f, 30.0f), m_Visibility, tooShort, m_Work, sizeof(m_Work)),
              kQueryOutOfMemory);
    EXPECT_EQ(tooShort.count, 0);
    IndexList objects(storage, 2);
    EXPECT_EQ(m_Query->QueryPortalVisibility(At(0.0f, 1.5f, -5.0f), m_Visibility, objects, m_Work, 4), kQueryOutOfMemory);
    int oneCluster[1];
    // The tome has two cells, and this visibility has room for one.
    Visibility small(oneCluster, 1);
    EXPECT_EQ(m_Query->QueryPortalVisibility(At(0.0f, 1.5f, -5.0f), small, objects, m_Work, sizeof(m_Work)), kQueryOutOfMemory);
}

TEST_F(OcclusionKitTest, BoxesAndLightsBehindTheClosedDoorAreHidden)
{
    m_Query->AttachGateStates(m_Gates.data());
    // One box lies wholly in room B, one beyond both cells, and one reaches from z = -1 in room A
    // through the wall into room B.
    const float inB[2][3] = {{-0.5f, 0.5f, 4.5f}, {0.5f, 1.5f, 5.5f}};
    const float outside[2][3] = {{-0.5f, 0.5f, 20.0f}, {0.5f, 1.5f, 21.0f}};
    const float spanning[2][3] = {{-0.5f, 0.5f, -1.0f}, {0.5f, 1.5f, 1.0f}};
    // Centre and radius. The third sphere covers z from -1.2 to 0.8, so it touches room A although
    // the rest of it is behind the wall.
    const float spheres[3][4] = {{0.0f, 1.0f, 5.0f, 1.0f}, {0.0f, 1.0f, 20.0f, 1.0f}, {0.0f, 1.0f, -0.2f, 1.0f}};

    ASSERT_TRUE(Seen(At(0.0f, 1.5f, -5.0f)).size() == 1);
    EXPECT_FALSE(m_Query->IsBoxVisible(m_Visibility, inB[0], inB[1]));
    // Nothing is known about space outside the cells, so a box there counts as visible.
    EXPECT_TRUE(m_Query->IsBoxVisible(m_Visibility, outside[0], outside[1]));
    EXPECT_TRUE(m_Query->IsBoxVisible(m_Visibility, spanning[0], spanning[1]));
    int lights[3] = {0, 1, 2};
    IndexList list(lights, 3);
    // The list is both input and output: it starts with the candidate lights and keeps those that
    // are visible. The constructor takes the capacity, so the count has to be set separately.
    list.count = 3;
    EXPECT_EQ(m_Query->QueryLightVisibility(m_Visibility, spheres, list), kQueryOk);
    EXPECT_EQ(std::vector<int>(lights, lights + list.count), (std::vector<int>{1, 2}));

    Query::SetGateState(m_Gates.data(), 0, true);
    // The query runs again because the box and light checks read m_Visibility, which was filled
    // while the door was closed.
    ASSERT_TRUE(Seen(At(0.0f, 1.5f, -5.0f)).size() == 3);
    EXPECT_TRUE(m_Query->IsBoxVisible(m_Visibility, inB[0], inB[1]));
    int all[3] = {0, 1, 2};
    IndexList open(all, 3);
    open.count = 3;
    EXPECT_EQ(m_Query->QueryLightVisibility(m_Visibility, spheres, open), kQueryOk);
    EXPECT_EQ(open.count, 3);

    // Behind the frustum a box in a seen cell is still hidden.
    Frustum frustum = At(0.0f, 1.5f, -5.0f);
    frustum.planeCount = 1;
    // Keeps z <= 0. The open door still makes room B a seen cell, so it is the plane that rejects
    // the box at z 4.5 to 5.5.
    frustum.planes[0][2] = -1.0f;
    ASSERT_EQ(Seen(frustum), (std::vector<int>{0}));
    EXPECT_FALSE(m_Query->IsBoxVisible(m_Visibility, inB[0], inB[1]));
}

TEST_F(OcclusionKitTest, QueriesNeedABlockOfTheKitsSize)
{
    alignas(16) static uint8_t small[64];
    // A block that is too small, or none, gives null; the query does not allocate memory in its
    // place.
    EXPECT_EQ(Query::Create(*m_Tome, small, sizeof(small)), nullptr);
    EXPECT_EQ(Query::Create(*m_Tome, nullptr, kQueryBlockSize), nullptr);
}

namespace
{
// The camera in room A at (0, 1.5, -5) looking along +z: 60 degrees across
// both ways, near 0.3, far 100.
Frustum CameraInRoomA()
{
    Frustum frustum;
    const float apex[3] = {0.0f, 1.5f, -5.0f};
    // Half of the 60 degrees, about 0.577. The side planes then allow |x| up to 0.577 times the
    // distance ahead, about 2.89 at z = 0, which is 5 in front of the camera.
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    const float normals[6][3] = {{1, 0, t}, {-1, 0, t}, {0, 1, t}, {0, -1, t}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
    {
        const float length =
            std::sqrt(normals[i][0] * normals[i][0] + normals[i][1] * normals[i][1] + normals[i][2] * normals[i][2]);
        // Minus the normal times the apex, so that the plane passes through the camera's position.
        float d = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            frustum.planes[i][axis] = normals[i][axis] / length;
            d -= frustum.planes[i][axis] * apex[axis];
        }
        frustum.planes[i][3] = d;
    }
    // Near and far move away from the apex along unit normals. Near goes from 5 to 4.7, which
    // keeps z >= -4.7; far goes from -5 to 95, which keeps z <= 95.
    frustum.planes[4][3] -= 0.3f;
    frustum.planes[5][3] += 100.0f;
    frustum.planeCount = 6;
    for (int axis = 0; axis < 3; ++axis)
        frustum.position[axis] = apex[axis];
    return frustum;
}
}

TEST_F(OcclusionKitTest, ShadowCastersAreThoseWhoseShadowFallsWhereTheCameraSees)
{
    m_Query->AttachGateStates(m_Gates.data());
    // Moving boxes: in room A, in room B, and beyond every cell (z 20..21).
    const Box boxes[3] = {{{-0.5f, 0.5f, -3.5f}, {0.5f, 1.5f, -2.5f}},
                          {{-0.5f, 0.5f, 6.5f}, {0.5f, 1.5f, 7.5f}},
                          {{-0.5f, 0.5f, 20.0f}, {0.5f, 1.5f, 21.0f}}};
    // The direction points to the light, so shadows fall the opposite way. Object 2 is absent
    // while the camera is in room A: at the far wall, z = 10, the view reaches x = 8.66, short of
    // the object's 9. Moving box 2 stays in each result because nothing outside the cells is
    // hidden.
    const struct
    {
        const char* what;
        bool doorOpen;
        Frustum camera;
        float toLight[3];
        std::vector<int> statics, moving;
    } cases[] = {
        // Shadows fall straight down: room B's shadows stay behind the closed door.
        {"sun overhead", false, CameraInRoomA(), {0, 1, 0}, {0}, {0, 2}},
        {"sun overhead, door open", true, CameraInRoomA(), {0, 1, 0}, {0, 1}, {0, 1, 2}},
        // Shadows fall towards the camera: object 1's reaches room A through the
        // wall, object 2's (x 9..9.8) never enters the view.
        {"light beyond room B", false, CameraInRoomA(), {0, 0, 1}, {0, 1}, {0, 1, 2}},
        // Shadows fall away from the camera, into room B only.
        {"light behind the camera", false, CameraInRoomA(), {0, 0, -1}, {0}, {0, 2}},
        // Outside every cell nothing is hidden.
        {"camera outside the cells", false, At(0.0f, 1.5f, 30.0f), {0, 1, 0}, {0, 1, 2}, {0, 1, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Query::SetGateState(m_Gates.data(), 0, c.doorOpen);
        // Starts as an error, so the check below passes only if the query wrote its result.
        QueryError error = kQueryOutOfMemory;
        Seen(c.camera, &error);
        ASSERT_EQ(error, kQueryOk);
        int statics[3];
        IndexList staticCasters(statics, 3);
        // Indices into boxes: candidates on entry, those that cast into the view on return. The
        // static list is output only.
        int moving[3] = {0, 1, 2};
        IndexList casters(moving, 3);
        casters.count = 3;
        // The default frustum has no planes and limits nothing; the camera comes in through
        // m_Visibility.
        ASSERT_EQ(m_Query->QueryShadowCasters(m_Visibility, Frustum(), c.toLight, boxes, casters, staticCasters, m_Work,
                                              kShadowCasterWorkSize),
                  kQueryOk);
        EXPECT_EQ(std::vector<int>(statics, statics + staticCasters.count), c.statics);
        EXPECT_EQ(std::vector<int>(moving, moving + casters.count), c.moving);
    }

    // The frustum given bounds the casters before any sweep: here z <= 0.
    Query::SetGateState(m_Gates.data(), 0, true);
    Seen(CameraInRoomA());
    Frustum nearSide;
    nearSide.planeCount = 1;
    // Keeps z <= 0. Without the plane this is the open-door case above, with statics 0 and 1 and
    // all three boxes; with it even the box outside the cells goes.
    nearSide.planes[0][2] = -1.0f;
    int statics[3];
    IndexList staticCasters(statics, 3);
    int moving[3] = {0, 1, 2};
    IndexList casters(moving, 3);
    casters.count = 3;
    const float overhead[3] = {0.0f, 1.0f, 0.0f};
    ASSERT_EQ(m_Query->QueryShadowCasters(m_Visibility, nearSide, overhead, boxes, casters, staticCasters, m_Work,
                                          kShadowCasterWorkSize),
              kQueryOk);
    EXPECT_EQ(std::vector<int>(statics, statics + staticCasters.count), (std::vector<int>{0}));
    EXPECT_EQ(std::vector<int>(moving, moving + casters.count), (std::vector<int>{0}));
}

TEST_F(OcclusionKitTest, ShadowCasterQueryErrorsLeaveNothing)
{
    const Box boxes[1] = {{{-0.5f, 0.5f, -3.5f}, {0.5f, 1.5f, -2.5f}}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Frustum badPlane;
    badPlane.planeCount = 1;
    badPlane.planes[0][0] = nan;
    // Each row spoils one argument and leaves the others usable, so the expected error can only
    // come from that one.
    const struct
    {
        const char* what;
        bool validVisibility;
        Frustum frustum;
        float toLight[3];
        size_t workSize;
        int staticCapacity;
        QueryError error;
    } cases[] = {
        {"no visibility", false, Frustum(), {0, 1, 0}, kShadowCasterWorkSize, 3, kQueryBadFrustum},
        {"a plane of not-a-number", true, badPlane, {0, 1, 0}, kShadowCasterWorkSize, 3, kQueryBadFrustum},
        {"a light direction of not-a-number", true, Frustum(), {nan, 1, 0}, kShadowCasterWorkSize, 3, kQueryBadFrustum},
        {"no light direction", true, Frustum(), {0, 0, 0}, kShadowCasterWorkSize, 3, kQueryBadFrustum},
        {"no work memory", true, Frustum(), {0, 1, 0}, 0, 3, kQueryOutOfMemory},
        {"no room for the static casters", true, Frustum(), {0, 1, 0}, kShadowCasterWorkSize, 0, kQueryOutOfMemory},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A camera position that is not a number makes the portal query fail and leaves
        // m_Visibility invalid.
        Seen(c.validVisibility ? CameraInRoomA() : At(nan, 0.0f, 0.0f));
        int statics[3] = {};
        IndexList staticCasters(statics, c.staticCapacity);
        int moving[1] = {0};
        IndexList casters(moving, 1);
        casters.count = 1;
        EXPECT_EQ(
            m_Query->QueryShadowCasters(m_Visibility, c.frustum, c.toLight, boxes, casters, staticCasters, m_Work, c.workSize),
            c.error);
        EXPECT_EQ(staticCasters.count, 0);
        // The moving list started with one candidate. It is emptied on failure, so a caller does
        // not take the unfiltered candidates for an answer.
        EXPECT_EQ(casters.count, 0);
    }
}
