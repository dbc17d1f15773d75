// The NavMesh asset: creation from baked and damaged tile sets, the height hook,
// and its serialized form.
#include <cstring>
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

namespace
{
// Makes NavMesh assets from the bytes of a tile set and checks what comes of them: a Detour mesh
// together with its query, or neither. The damaged inputs are copies of one baked level, cut short
// or changed in one spot with Put, so that a failure points to a single check in the loader. A
// damaged set must log a message, whereas a set without tiles stays silent. The remaining tests
// follow a live mesh to its height hook, to the manager and through serialization.
class NavMeshAssetTest : public NavMeshTest
{
};

// Copies bytes, since an offset into the blob need not be aligned for T. The bounds are not
// checked, so offset plus the size of T must lie within the data. Callers name T to fix how many
// bytes are written.
template<class T>
void Put(std::vector<uint8_t>& data, size_t offset, T value)
{
    std::memcpy(data.data() + offset, &value, sizeof(value));
}

template<class T>
T Get(const std::vector<uint8_t>& data, size_t offset)
{
    T value;
    std::memcpy(&value, data.data() + offset, sizeof(value));
    return value;
}

// Offset of the first tile's data in a tile set.
const size_t kFirstTileData = 40 + 8;

TEST_F(NavMeshAssetTest, ABakedLevelBecomesALiveMeshWithTheFirstTilesExtents)
{
    NavMesh& navMesh = MakeLevel("plane");
    ASSERT_NE(navMesh.GetDetourNavMesh(), nullptr);
    ASSERT_NE(navMesh.GetDetourQuery(), nullptr);
    EXPECT_EQ(navMesh.GetDetourNavMesh()->GetTileCapacity(), 4);
    EXPECT_EQ(navMesh.GetDetourNavMesh()->GetChangeCounter(), 1);
    // (walkable radius, height, radius) of the bake.
    EXPECT_EQ(navMesh.GetQueryExtents(), Vector3f(0.4f, 2.0f, 0.4f));
    EXPECT_EQ(navMesh.GetHeightQuery(), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(NavMeshAssetTest, ASetWithoutTilesGivesNoMeshAndNoMessage)
{
    // Twelve bytes hold just the magic, the version and, from the zero fill, a tile count of 0.
    // The set ends before the 40 bytes that precede the first record, and that is accepted.
    std::vector<uint8_t> empty(12, 0);
    Put<uint32_t>(empty, 0, kNavMeshTileSetMagic);
    Put<int32_t>(empty, 4, 1);
    NavMesh& navMesh = MakeNavMesh(empty);
    EXPECT_EQ(navMesh.GetDetourNavMesh(), nullptr);
    EXPECT_EQ(navMesh.GetDetourQuery(), nullptr);
    NavMesh& none = MakeNavMesh({});
    EXPECT_EQ(none.GetDetourNavMesh(), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(NavMeshAssetTest, DamagedSetsFailWithTheMessageAndLeaveNoMesh)
{
    // The offsets used below: magic at 0, version at 4, tile count at 8. The first record starts
    // at 40 with its reference, has its size at 44 and its data from 48.
    const std::vector<uint8_t>& good = BakedLevel("plane");
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases;
    // The level is copied into the case, and Put changes the copy, so the shared baked bytes stay
    // as they are.
    cases.push_back({"magic", good});
    Put<uint32_t>(cases.back().data, 0, 0x12345678u);
    cases.push_back({"version", good});
    Put<int32_t>(cases.back().data, 4, 2);
    cases.push_back({"tile count beyond the blob", good});
    Put<int32_t>(cases.back().data, 8, 5);
    cases.push_back({"record size beyond the blob", good});
    // A record as long as the whole blob cannot fit, as its data starts 48 bytes in.
    Put<int32_t>(cases.back().data, 44, int32_t(good.size()));
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"tile magic", good});
    Put<int32_t>(cases.back().data, kFirstTileData, 0x11111111);
    // The first tile's polygon count (header word 6) far beyond its data.
    cases.push_back({"tile polygon count", good});
    Put<int32_t>(cases.back().data, kFirstTileData + 24, 100000);
    // The first polygon's first vertex index beyond the vertices.
    cases.push_back({"vertex index", good});
    {
        std::vector<uint8_t>& data = cases.back().data;
        const int vertCount = Get<int32_t>(data, kFirstTileData + 28);
        // The polygons follow the 100 bytes of tile header and the vertices, which take 12 bytes
        // each as three floats.
        const size_t polys = kFirstTileData + 100 + size_t(vertCount) * 12;
        // The first vertex index lies 4 bytes into the polygon. Valid indices end at vertCount -
        // 1, so this one is 8 too high.
        Put<uint16_t>(data, polys + 4, uint16_t(vertCount + 7));
    }
    cases.push_back({"negative tile count", good});
    Put<int32_t>(cases.back().data, 8, -1);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        NavMesh& navMesh = MakeNavMesh(c.data);
        EXPECT_EQ(navMesh.GetDetourNavMesh(), nullptr);
        EXPECT_EQ(navMesh.GetDetourQuery(), nullptr);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Creating NavMesh failed"});
        NavMeshPath path;
        // A query on the failed asset must answer 0 polygons instead of reaching for a mesh that
        // is not there.
        EXPECT_EQ(navMesh.CalculatePolygonPath(path, Vector3f(1, 0, 1), Vector3f(5, 0, 5), QueryFilter()), 0);
    }
}

TEST_F(NavMeshAssetTest, RecordsWithReferenceOrSizeZeroAreSkipped)
{
    const std::vector<uint8_t>& good = BakedLevel("plane");
    // A record of reference 0 and one of size 0 before the real tiles.
    std::vector<uint8_t> data;
    data.reserve(good.size() + 20);
    data.insert(data.end(), good.begin(), good.begin() + 40);
    // The count rises by the two added records; otherwise reading would stop before the last real
    // tiles.
    Put<int32_t>(data, 8, Get<int32_t>(good, 8) + 2);
    // The first record has reference 0, size 4 and four bytes of data, the second reference 7 and
    // size 0: 12 + 8 = 20 bytes. The data of the first must be stepped over, or the next record
    // would be read from the wrong place.
    const uint8_t skipped[] = {0, 0, 0, 0, 4, 0, 0, 0, 9, 9, 9, 9, 7, 0, 0, 0, 0, 0, 0, 0};
    data.insert(data.end(), skipped, skipped + sizeof(skipped));
    data.insert(data.end(), good.begin() + 40, good.end());
    NavMesh& navMesh = MakeNavMesh(data);
    ASSERT_NE(navMesh.GetDetourNavMesh(), nullptr);
    NavMeshPath path;
    // A complete path across the level shows that the real tiles behind the skipped records were
    // added.
    EXPECT_GT(navMesh.CalculatePolygonPath(path, Vector3f(1, 0, 1), Vector3f(18, 0, 18), QueryFilter()), 0);
    EXPECT_EQ(path.m_Status, kPathComplete);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(NavMeshAssetTest, TheHeightHookComesWithHeightmaps)
{
    NavMesh& navMesh = MakeLevel("plane");
    EXPECT_EQ(navMesh.GetHeightQuery(), nullptr);
    // The entry refers to no object; its mere presence is enough for the hook to be made.
    navMesh.GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>()});
    navMesh.Create();
    ASSERT_NE(navMesh.GetHeightQuery(), nullptr);
    EXPECT_EQ(navMesh.GetDetourQuery()->GetHeightQuery(), navMesh.GetHeightQuery());
    // The hook answers from the same detail triangles as Detour does without it.
    NavMeshPolyRef ref = 0;
    Vector3f nearest;
    navMesh.GetDetourQuery()->FindNearestPoly(Vector3f(5, 0, 5), navMesh.GetQueryExtents(), QueryFilter(), &ref, &nearest);
    ASSERT_NE(ref, 0u);
    // Two different start values, so that calls which left their result unwritten could not pass
    // as equal.
    float hooked = -1.0f, plain = -2.0f;
    EXPECT_TRUE(NavMeshStatusSucceeded(navMesh.GetDetourQuery()->GetPolyHeight(ref, Vector3f(5, 0.2f, 5), &hooked)));
    // Taking the hook off the same query leaves Detour's own height for the comparison.
    navMesh.GetDetourQuery()->SetHeightQuery(nullptr);
    EXPECT_TRUE(NavMeshStatusSucceeded(navMesh.GetDetourQuery()->GetPolyHeight(ref, Vector3f(5, 0.2f, 5), &plain)));
    EXPECT_NEAR(hooked, plain, 1e-5f);
}

TEST_F(NavMeshAssetTest, TheSettingsLoadTheSceneMeshIntoTheManagerAndItsDestructionUnloadsIt)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    ASSERT_NE(manager, nullptr);
    NavMesh& navMesh = MakeLevel("plane");
    NavMeshSettings* settings =
        static_cast<NavMeshSettings*>(ProduceObject(kClassNavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(settings->GetInstanceID());
    settings->SetNavMesh(PPtr<NavMesh>(&navMesh));
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(manager->GetNavMeshQuery(), nullptr);
    EXPECT_EQ(manager->GetInternalNavMesh(), navMesh.GetDetourNavMesh());
    EXPECT_EQ(settings->GetDetourNavMesh(), navMesh.GetDetourNavMesh());

    // The manager must drop its query along with the mesh, or it would keep pointing into freed
    // data.
    navMesh.Cleanup();
    EXPECT_EQ(manager->GetNavMeshQuery(), nullptr);

    settings->SetNavMesh(PPtr<NavMesh>());
    // Waking the settings with an empty reference must leave the manager without a mesh.
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager->GetNavMeshQuery(), nullptr);
}

TEST_F(NavMeshAssetTest, TheTileSetSurvivesTheBinaryRoundTrip)
{
    NavMesh& navMesh = MakeLevel("street");
    navMesh.GetHeightmaps().push_back(HeightmapData{Vector3f(1, 2, 3), PPtr<Object>()});
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(navMesh, bytes, 0);
    // Name (empty), the blob's count, the blob padded to 4, one heightmap.
    const size_t blob = navMesh.GetMeshData().size();
    // Four bytes for the length of the empty name, four for the blob's count, the blob rounded up
    // to a multiple of 4 (5 would become 8), four for the number of heightmaps, then 12 for the
    // position and 8 for the reference.
    ASSERT_EQ(bytes.size(), 4 + 4 + ((blob + 3) & ~size_t(3)) + 4 + 12 + 8);
    EXPECT_EQ(Get<int32_t>(bytes, 4), int32_t(blob));
    EXPECT_EQ(std::memcmp(bytes.data() + 8, navMesh.GetMeshData().data(), blob), 0);

    NavMesh& copy = MakeNavMesh({});
    DeserializeObjectFromBytes(copy, bytes, 0);
    // The copy starts without data, so the mesh found below can only come from the bytes read
    // back.
    copy.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(copy.GetMeshData(), navMesh.GetMeshData());
    ASSERT_EQ(copy.GetHeightmaps().size(), 1u);
    EXPECT_EQ(copy.GetHeightmaps()[0].position, Vector3f(1, 2, 3));
    EXPECT_NE(copy.GetDetourNavMesh(), nullptr);
}
}
