// The managed cloth classes from scripts, on cloths made natively from a grid
// mesh, and the lightmap coordinate of a ray-cast hit.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/PhysicsKit/NxCloth.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// Fixture whose helpers record each game object and mesh they make in made, so a test body frees
// nothing itself. SetUp empties the log shared by the whole process, so message counts start at
// zero for each test, and RunScenario answers an empty string when the script raised nothing.
class ManagedCloth : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelLog().Clear(); }
    void TearDown() override
    {
        // Looks each object up by ID, since a script or an earlier destruction in this loop may
        // already have taken it; the lookup then gives null and the entry is skipped. Held
        // pointers would dangle here.
        for (InstanceID id : made)
            if (Object* alive = FindObjectByInstanceID(id))
                DestroyObjectHighLevel(alive, true);
    }
    GameObject& Make(const char* name, const std::vector<const char*>& components)
    {
        // The Transform comes with the game object itself; the named components are added
        // afterwards, in the order given.
        GameObject* gameObject = CreateGameObject(name, {"Transform"});
        AddComponentsByNames(*gameObject, components);
        made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    // Builds a mesh with one 16-bit triangle sub-mesh and every normal pointing along +y. The
    // vertices go in before the indices that refer to them.
    Mesh& NewMesh(const std::vector<Vector3f>& points, const std::vector<uint16_t>& triangles)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        made.push_back(mesh->GetInstanceID());
        const std::vector<Vector3f> up(points.size(), Vector3f(0.0f, 1.0f, 0.0f));
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        mesh->SetNormals(up.data(), uint32_t(up.size()));
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit));
        return *mesh;
    }
    // A 10 x 10 grid 0.1 apart.
    Mesh& Grid()
    {
        std::vector<Vector3f> points;
        std::vector<uint16_t> triangles;
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                points.push_back(Vector3f(float(i) * 0.1f, 0.0f, float(j) * 0.1f));
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i)
            {
                // The corners of one cell, in rows of ten. For j = 0, i = 0 they are 0, 1, 10 and
                // 11, giving triangles (0, 10, 1) and (1, 10, 11). The last cell starts at 88 and
                // ends at 99, so no index passes the 100 points.
                const uint16_t a = uint16_t(j * 10 + i), b = uint16_t(a + 1), c = uint16_t(a + 10), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        return NewMesh(points, triangles);
    }
    // The game object must have been made with an InteractiveCloth, as the looked-up pointer is
    // dereferenced without a check.
    InteractiveCloth& Cloth(GameObject& gameObject)
    {
        return *static_cast<InteractiveCloth*>(gameObject.QueryComponentImplementation(kClassInteractiveCloth));
    }
    // Counts entries whose whole text equals the message, so a test can demand that it came
    // exactly once or twice and not merely that it came.
    size_t Logged(const char* message) const
    {
        size_t count = 0;
        for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
            count += entry.message == message ? 1 : 0;
        return count;
    }

    // Instance IDs, not pointers, so that TearDown can tell an object that is already gone from a
    // live one.
    std::vector<InstanceID> made;
};

TEST_F(ManagedCloth, SettingsAndLiveVerticesCross)
{
    GameObject& gameObject = Make("Cloth", {"InteractiveCloth"});
    InteractiveCloth& cloth = Cloth(gameObject);
    // Room for tearing: the buffers hold twice the particles, scripts see the live ones.
    cloth.SetTearFactor(0.5f);
    // Given after the tear factor, so that the factor is already in place when the cloth takes its
    // mesh.
    cloth.SetMesh(&Grid());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The grid has 10 x 10 = 100 points, and twice that is 200.
    ASSERT_EQ(cloth.GetPositionBuffer().size(), 200u);
    ASSERT_EQ(RunScenario("ClothScenarios", "SettingsAndVerticesCross", ObjectToScriptingObject(&cloth)), "");
    EXPECT_EQ(cloth.GetBendingStiffness(), 1.0f);
    // One refusal at each bound, and each exactly once: a setter that kept quiet or logged twice
    // would fail here.
    EXPECT_EQ(Logged("value must be smaller than or equal to 1"), 1u);
    EXPECT_EQ(Logged("value must be greater than or equal to 0"), 1u);
    // Read from the kit's own cloth, so a value that stopped at the component would not pass.
    EXPECT_EQ(cloth.GetKitCloth()->getFlags() & NX_CLF_GRAVITY, 0u);
    EXPECT_TRUE(cloth.GetEnabled());
}

TEST_F(ManagedCloth, OverloadsTakeTheirDefaultsAndNullCollidersDoNothing)
{
    GameObject& gameObject = Make("Cloth", {"InteractiveCloth", "ClothRenderer"});
    InteractiveCloth& cloth = Cloth(gameObject);
    cloth.SetMesh(&Grid());
    ASSERT_EQ(RunScenario("ClothScenarios", "OverloadsAndNullColliders", ObjectToScriptingObject(&cloth)), "");
    // The log was emptied in SetUp, so this also covers making the cloth and giving it its mesh,
    // not only the script's calls.
    EXPECT_EQ(ObjectModelLog().Count(), 0u);
}

TEST_F(ManagedCloth, CoefficientsChangeExactlyTheVertexAssigned)
{
    GameObject& gameObject = Make("Skinned", {"SkinnedMeshRenderer"});
    // The renderer gets its mesh before the SkinnedCloth is added, because the cloth is expected
    // to have one coefficient for each of the grid's 100 vertices straight away.
    static_cast<SkinnedMeshRenderer*>(gameObject.QueryComponentImplementation(kClassSkinnedMeshRenderer))->SetMesh(&Grid());
    AddComponentsByNames(gameObject, {"SkinnedCloth"});
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(gameObject.QueryComponentImplementation(kClassSkinnedCloth));
    ASSERT_EQ(cloth.GetCoefficients().size(), 100u);
    // Faded in whole first.
    cloth.Advance(1.0f);
    // The starting point for the fade checked at the end: from any other value the half-way figure
    // below would not hold.
    ASSERT_EQ(cloth.GetFade(), 1.0f);
    ASSERT_EQ(RunScenario("ClothScenarios", "CoefficientsChangeOneVertex", ObjectToScriptingObject(&cloth)), "");
    // The script's write is read back from the native array, at the one index it assigned.
    EXPECT_EQ(cloth.GetCoefficients()[3].maxDistance, 0.25f);
    EXPECT_EQ(Logged("Number of coefficients must match number of vertices!"), 2u);
    // SetEnabledFading(false) fades out over half a second.
    cloth.Advance(0.25f);
    // A quarter of a second out of half a second takes away 0.25 / 0.5 = 0.5 of the full fade,
    // leaving 0.5. The tolerance allows for rounding.
    EXPECT_NEAR(cloth.GetFade(), 0.5f, 1e-5f);
    EXPECT_EQ(cloth.GetFadeTarget(), 0.0f);
}

TEST_F(ManagedCloth, NullAndDestroyedClothsRaise)
{
    GameObject& gameObject = Make("Cloth", {"InteractiveCloth"});
    Cloth(gameObject).SetMesh(&Grid());
    // The scenario may leave the cloth destroyed; TearDown copes with that, as it looks the game
    // object up by ID.
    ASSERT_EQ(RunScenario("ClothScenarios", "NullAndDestroyedClothsRaise", ObjectToScriptingObject(&Cloth(gameObject))), "");
}

TEST_F(ManagedCloth, ALightmapCoordIsTheSecondSetThroughTheRenderersLightmap)
{
    // A square from -1 to 1 in x and y, at z = 5, cut into two triangles along the diagonal from
    // corner 0 to corner 2.
    Mesh& quad = NewMesh({Vector3f(-1, -1, 5), Vector3f(1, -1, 5), Vector3f(1, 1, 5), Vector3f(-1, 1, 5)}, {0, 2, 1, 0, 3, 2});
    const std::vector<Vector2f> second = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    // Channel 1 is the second set. It runs from 0 to 1 across the square, so a point (x, y) has
    // the coordinate ((x + 1) / 2, (y + 1) / 2); the centre gives (0.5, 0.5).
    quad.SetUv(1, second.data(), uint32_t(second.size()));
    GameObject& gameObject = Make("Quad", {"MeshRenderer", "MeshCollider"});
    MeshCollider& collider = *static_cast<MeshCollider*>(gameObject.QueryComponentImplementation(kClassMeshCollider));
    collider.SetSharedMesh(PPtr<Mesh>(&quad));
    // Without a shape there would be nothing for the script's ray to hit, so the test stops here
    // with a clear cause.
    ASSERT_NE(collider.GetShape(), nullptr);
    Renderer& renderer = *static_cast<Renderer*>(gameObject.QueryComponentImplementation(kClassMeshRenderer));
    // Four different values, so that components swapped or left out on the way would change the
    // resulting coordinate.
    renderer.SetLightmapTilingOffset(Vector4f(2.0f, 3.0f, 0.5f, 0.25f));
    ASSERT_EQ(RunScenario("ClothScenarios", "ALightmapCoordGoesThroughTheRenderer", ObjectToScriptingObject(&collider)), "");
}
}
