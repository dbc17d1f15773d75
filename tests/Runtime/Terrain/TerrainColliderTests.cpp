// The terrain collider on the physics kit: rays at random places hit the
// surface the heightmap's diagonals make, hits get their texture coordinate
// from the terrain, tree capsules take the trees' scales, and only the asset's
// end releases the shape.
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include "Platform/PhysicsKit/NxShape.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineOnce.h"

namespace
{
// Tests a terrain collider by comparing what the physics scene reports with values worked out from
// the test's own inputs. SetUp fills a heightmap from a seeded generator and hands the asset to a
// collider on a moved game object. Surface then recomputes the expected height from the same
// m_Heights, so rays are checked against a second calculation rather than the engine's own. The
// heights must be in place and the asset assigned before a ray is cast, and TearDown copes with a
// test that has already destroyed the asset.
const Vector3f kTerrainPosition(-20.0f, 3.0f, 7.0f);
// With 64 cells a side, a cell is 2 units along X and 3 along Z, so swapped axes would show up in
// the hits.
const Vector3f kTerrainSize(128.0f, 20.0f, 192.0f);
constexpr int kResolution = 65;

class TerrainColliderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(InitializeEngineOnce(EngineOptions()));
        ASSERT_NE(GetDynamicsScene(), nullptr);
    }
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        Map().SetResolution(kResolution);
        Map().SetSize(kTerrainSize);
        std::mt19937 random(109);
        std::uniform_real_distribution<float> height(0.0f, 1.0f);
        // Row by row, x running fastest: sample (x, y) is at x + y * 65, the order Surface reads
        // back.
        m_Heights.resize(size_t(kResolution) * kResolution);
        for (float& h : m_Heights)
            h = height(random);
        ASSERT_TRUE(Map().SetHeights(0, 0, kResolution, kResolution, m_Heights.data(), false));
        m_Terrain = CreateGameObject("Terrain", {"Transform", "TerrainCollider"});
        static_cast<Transform*>(m_Terrain->QueryComponentImplementation(kClassTransform))->SetPosition(kTerrainPosition);
        Collider().SetTerrainData(PPtr<TerrainData>(m_Data));
    }
    void TearDown() override
    {
        for (GameObject* made : m_Made)
            DestroyObjectHighLevel(made, true);
        m_Made.clear();
        DestroyObjectHighLevel(m_Terrain, true);
        // Null when the test destroyed the asset itself; a second destroy would act on a dead
        // object.
        if (m_Data != nullptr)
            DestroyObjectHighLevel(m_Data, true);
    }
    Heightmap& Map() { return m_Data->GetHeightmap(); }
    TerrainCollider& Collider()
    {
        return *static_cast<TerrainCollider*>(m_Terrain->QueryComponentImplementation(kClassTerrainCollider));
    }

    // The world height at (u, v): the sample grid with each cell cut along its
    // diagonal from (x, y) to (x + 1, y + 1), x along world X.
    float Surface(float u, float v) const
    {
        const double fx = double(u) * (kResolution - 1), fy = double(v) * (kResolution - 1);
        // At u = 1, fx is 64; without the limit the cell would be 64 and its right corner sample
        // 65, outside the row. Held at 63, tx becomes 1 and the last sample is still reached.
        const int x = std::min(int(fx), kResolution - 2), y = std::min(int(fy), kResolution - 2);
        const double tx = fx - x, ty = fy - y;
        auto h = [&](int i, int k) {
            // Heights are rounded to steps of 1/32766, as the expected surface must be: 0.5
            // becomes 16383 and gives 10 units. A step is about 0.0006 units, close to the 1e-3
            // the ray tests allow.
            const double stored = std::floor(double(m_Heights[size_t(i) + size_t(k) * kResolution]) * 32766.0 + 0.5);
            return stored / 32766.0 * kTerrainSize.y;
        };
        // The larger fraction picks the triangle, and the walk goes along that triangle's edges.
        // At tx = 0.64, ty = 0.32 the first branch weighs h(x, y) by 0.36 and the corners (x + 1,
        // y) and (x + 1, y + 1) by 0.32 each. On the diagonal both branches agree, so the choice
        // at a tie does not matter.
        const double height = tx > ty ? h(x, y) + tx * (h(x + 1, y) - h(x, y)) + ty * (h(x + 1, y + 1) - h(x + 1, y))
                                      : h(x, y) + ty * (h(x, y + 1) - h(x, y)) + tx * (h(x + 1, y + 1) - h(x, y + 1));
        return float(height) + kTerrainPosition.y;
    }

    TerrainData* m_Data = nullptr;
    GameObject* m_Terrain = nullptr;
    std::vector<GameObject*> m_Made;
    std::vector<float> m_Heights;
};

TEST_F(TerrainColliderTest, RaysAtRandomPlacesHitTheDiagonalSurfaceWithTheirTextureCoordinate)
{
    std::mt19937 random(42);
    // Stays just inside the edges, so no ray runs down the terrain's border.
    std::uniform_real_distribution<float> coordinate(0.001f, 0.999f);
    for (int i = 0; i < 100; ++i)
    {
        const float u = coordinate(random), v = coordinate(random);
        Ray ray;
        // Rays start at world height 103, while the surface reaches 23 at most, so they begin
        // above it wherever they fall.
        ray.m_Origin = kTerrainPosition + Vector3f(u * kTerrainSize.x, 100.0f, v * kTerrainSize.z);
        ray.m_Direction = Vector3f(0.0f, -1.0f, 0.0f);
        RaycastHit hit;
        ASSERT_TRUE(Raycast(ray, 1000.0f, hit, 0xFFFFFFFFu)) << u << "," << v;
        EXPECT_EQ(hit.collider, &Collider());
        EXPECT_NEAR(hit.point.y, Surface(u, v), 1e-3f) << u << "," << v;
        const Vector2f texture = CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, hit.faceID, 0);
        EXPECT_NEAR(texture.x, u, 1e-5f);
        EXPECT_NEAR(texture.y, v, 1e-5f);
    }
}

TEST_F(TerrainColliderTest, TreeCapsulesTakeTheTreesWidthAndHeightScales)
{
    GameObject* prefab = CreateGameObject("TreePrefab", {"Transform", "CapsuleCollider"});
    m_Made.push_back(prefab);
    CapsuleCollider& source = *static_cast<CapsuleCollider*>(prefab->QueryComponentImplementation(kClassCapsuleCollider));
    source.SetRadius(0.5f);
    source.SetHeight(3.0f);
    TreePrototype prototype;
    prototype.prefab = PPtr<GameObject>(prefab);
    m_Data->GetTreeDatabase().GetTreePrototypes().assign(1, prototype);
    const struct
    {
        // The source capsule has radius 0.5 and full height 3. The radius takes the width scale
        // without its sign, and the kit's height leaves out the two round ends: width -2 gives
        // radius 1 and 3 - 2 = 1, while height scale 2 gives 6 - 1 = 5.
        float width, height, radius, capsuleHeight;
    } cases[] = {{-2.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.5f, 2.0f}, {1.0f, 2.0f, 0.5f, 5.0f}};
    for (const auto& c : cases)
    {
        TreeInstance tree;
        tree.position = Vector3f(0.5f, 0.25f, 0.5f);
        tree.widthScale = c.width;
        tree.heightScale = c.height;
        m_Data->GetTreeDatabase().GetInstances().assign(1, tree);
        Collider().Create(nullptr);
        Collider().CreateTrees();
        // One shape in each round also shows that the capsule of the case before is gone.
        ASSERT_EQ(Collider().GetTreeShapes().size(), 1u) << c.width;
        NxCapsuleShape* capsule = Collider().GetTreeShapes()[0]->isCapsule();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FLOAT_EQ(capsule->getRadius(), c.radius) << c.width;
        EXPECT_FLOAT_EQ(capsule->getHeight(), c.capsuleHeight) << c.width;
    }
}

TEST_F(TerrainColliderTest, OnlyTheAssetsEndReleasesTheShape)
{
    ASSERT_NE(Collider().GetShape(), nullptr);
    ASSERT_TRUE(Collider().IsUserOfHeightmap());
    // The destroyed flag joined with another change does not count as the asset's end: the
    // collider must still have a shape afterwards.
    Collider().OnTerrainChanged(kTerrainDataDestroyed | kTerrainHeightsChanged);
    EXPECT_NE(Collider().GetShape(), nullptr);
    for (int flags : {int(kTerrainHeightsChanged), int(kTerrainFullRefresh), int(kTerrainTreesChanged)})
        Collider().OnTerrainChanged(flags);
    EXPECT_NE(Collider().GetShape(), nullptr);
    // The asset going tells its users first: nothing is left on its samples.
    DestroyObjectHighLevel(m_Data, true);
    // Keeps TearDown from destroying the asset again.
    m_Data = nullptr;
    EXPECT_EQ(Collider().GetShape(), nullptr);
    EXPECT_FALSE(Collider().IsUserOfHeightmap());
}

TEST_F(TerrainColliderTest, AHeightWriteMovesTheSurfaceUnderTheSameCollider)
{
    const float top = 1.0f;
    // The ray comes down on sample (32, 32). Raising two samples on each side makes the ground
    // flat around it, so the hit is at full height whichever triangle takes it.
    for (int x = 30; x <= 34; ++x)
        for (int y = 30; y <= 34; ++y)
            ASSERT_TRUE(Map().SetHeights(x, y, 1, 1, &top, false));
    Ray ray;
    ray.m_Origin = kTerrainPosition + Vector3f(0.5f * kTerrainSize.x, 100.0f, 0.5f * kTerrainSize.z);
    ray.m_Direction = Vector3f(0.0f, -1.0f, 0.0f);
    RaycastHit hit;
    ASSERT_TRUE(Raycast(ray, 1000.0f, hit, 0xFFFFFFFFu));
    EXPECT_NEAR(hit.point.y, kTerrainPosition.y + kTerrainSize.y, 1e-3f);
    EXPECT_EQ(hit.collider, &Collider());
}
}
