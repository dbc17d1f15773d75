// LOD groups: bounds from their renderers, forced levels, the renderer links and
// manager entries, transform changes, and the serialized form through data files.
#include <gmock/gmock.h>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Instantiate.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/DataFolderTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Builds small scenes of groups and renderers, drives the groups through their setters, and
// compares what the group, its renderers and the global LOD manager then hold. The manager index
// ties the three together: a positive one names the group's own entry, 0 is the reserved entry a
// disabled group uses, and -1 means not registered. Bias and maximum level live in the global
// manager, so the tests that change them set them back to 1 and 0. The tests at the end write a
// data file and load the group through the persistent manager; one of them also instantiates it
// into the scene.
const char* const kForceWarning = "SetLODs: Attempting to force a LOD outside the number available LODs";

class LODGroupTest : public CameraTest
{
protected:
    // Looks the entry up by the group's current index, so the group must be active and enabled: a
    // disabled one would read the reserved entry 0, and an inactive one has index -1, which names
    // no entry.
    static uint32_t ForcedMask(const LODGroup& group)
    {
        return GetLODGroupManager().GetEntry(group.GetLODGroupManagerIndex()).forceLODMask;
    }
};

// Compares within float rounding, one component at a time. The checks don't stop the test, so a
// failure reports each component that is off.
void ExpectVector(const Vector3f& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}
}

// ---- RecalculateBounds ----

TEST_F(LODGroupTest, WithoutResolvableRendererBoundsAreOriginAndSizeOne)
{
    struct Case
    {
        const char* what;
        float scale;
        float size;
    };
    // The fallback size is 1 divided by the world scale, hence 1 / 2 = 0.5. For 0.00005 the
    // division would give 20000; the expected 1 means that a scale this close to zero is not
    // divided by.
    const Case cases[] = {{"scale 1", 1.0f, 1.0f}, {"scale 2", 2.0f, 0.5f}, {"tiny scale", 0.00005f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshRenderer& noMesh = MakeRenderer("NoMesh", false);
        // Level 0 holds the renderer without mesh. Level 1 starts empty and gets the dangling
        // reference below, so both ways of having no bounds meet in one group.
        LODGroup& group = MakeGroup("Group", {0.5f, 0.2f}, {{&noMesh}, {}});
        // A reference that resolves to nothing.
        std::vector<LOD> lods = group.GetLODs();
        LODRenderer dangling;
        // The id is not zero, so this is a different case from a null reference.
        dangling.renderer = PPtr<Renderer>(InstanceID(-987654));
        lods[1].renderers.push_back(dangling);
        // The levels were edited in a copy, so they reach the group through the setter.
        group.SetLODs(lods);
        // Start from a point other than the origin, so that the zeros expected below must have
        // been written by RecalculateBounds and not left over.
        group.SetLocalReferencePoint(Vector3f(5.0f, 6.0f, 7.0f));
        TransformOf(group).SetLocalScale(Vector3f(c.scale, c.scale, c.scale));

        group.RecalculateBounds();
        ExpectVector(group.GetLocalReferencePoint(), 0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(group.GetSize(), c.size);
    }
}

TEST_F(LODGroupTest, BoundsComeFromTheRendererBoxInGroupSpace)
{
    const AABB box(Vector3f(1.0f, 0.5f, 3.0f), Vector3f(2.0f, 0.5f, 1.0f)); // x -1..3, y 0..1, z 2..4
    struct Case
    {
        float scale;
        float size;
    };
    // The box is longest along x, 4 units in group space, and the size is that length divided by
    // the scale: 4 / 1 = 4 and 4 / 2 = 2.
    for (const Case& c : {Case{1.0f, 4.0f}, Case{2.0f, 2.0f}})
    {
        SCOPED_TRACE(c.scale);
        // Group and renderer share one game object, so the mesh's box is already in group space
        // and the transform's position and scale must not change the reference point.
        GameObject& gameObject = MakeGameObject("Tree", {"Transform", "MeshRenderer", "LODGroup"});
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(gameObject.QueryComponentImplementation(kClassMeshRenderer));
        renderer.SetSharedMesh(PPtr<Mesh>(MakeMesh(box)));
        LODGroup& group = *static_cast<LODGroup*>(gameObject.QueryComponentImplementation(kClassLODGroup));
        // The renderer stands in both levels; counting it twice must leave the bounds as they are.
        group.SetLODs(MakeLODs({0.6f, 0.3f}, {{&renderer}, {&renderer}}));
        Transform& transform = TransformOf(group);
        transform.SetPosition(Vector3f(20.0f, -4.0f, 9.0f));
        // The negative y scale mirrors the object. The size must still come out positive, so the
        // scale has to count by its magnitude.
        transform.SetLocalScale(Vector3f(c.scale, -c.scale, c.scale));

        group.RecalculateBounds();
        ExpectVector(group.GetLocalReferencePoint(), 1.0f, 0.5f, 3.0f);
        EXPECT_FLOAT_EQ(group.GetSize(), c.size);
        // The manager's copy follows the setters.
        const LODGroupManager::Entry& entry = GetLODGroupManager().GetEntry(group.GetLODGroupManagerIndex());
        // A level's distance is size times world scale divided by its height. Both cases give 4 /
        // 0.6, about 6.67, because the size shrinks as the scale grows.
        EXPECT_FLOAT_EQ(entry.distances[0], c.size * c.scale / 0.6f);
        // Runs the fixture's cleanup between the cases. The framework calls it again after the
        // test body, so it has to bear two calls in a row. References taken in this pass must not
        // be used past this point.
        TearDown();
    }
}

TEST_F(LODGroupTest, RenderersElsewhereAreTakenThroughTheirOwnTransform)
{
    // A unit cube on a child placed and scaled in the group's space, and a renderer without mesh that is skipped.
    MeshRenderer& cube = MakeRenderer("Cube", true, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    MeshRenderer& empty = MakeRenderer("Empty", false);
    LODGroup& group = MakeGroup("Group", {0.5f, 0.25f}, {{&empty}, {&cube}});
    Transform& groupTransform = TransformOf(group);
    // The offset of 100 must cancel out, since the reference point is local to the group.
    groupTransform.SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    groupTransform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Transform& cubeTransform = TransformOf(cube);
    // Parent first: the position and scale set next are then relative to the group, which the
    // expected numbers rely on.
    ASSERT_TRUE(cubeTransform.SetParent(&groupTransform, kLocalPositionStays));
    cubeTransform.SetLocalPosition(Vector3f(3.0f, 0.0f, -1.0f));
    cubeTransform.SetLocalScale(Vector3f(4.0f, 1.0f, 1.0f));

    group.RecalculateBounds();
    // In group space the cube spans x 1..5, y -0.5..0.5, z -1.5..-0.5: largest extent 4, over world scale 2.
    ExpectVector(group.GetLocalReferencePoint(), 3.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(group.GetSize(), 2.0f);
}

TEST_F(LODGroupTest, WithoutTheMeshModuleNoRendererHasBounds)
{
    MeshRenderer& cube = MakeRenderer("Cube", true);
    LODGroup& group = MakeGroup("Group", {0.5f}, {{&cube}});
    // Copies the hook table before clearing the slot, because the slot is shared beyond this test
    // and has to be filled again.
    const RendererMeshBoundsHooks saved = RendererMeshBoundsHooksSlot().Table();
    RendererMeshBoundsHooksSlot().Clear();
    group.RecalculateBounds();
    // Filled again ahead of the checks, as the bounds have been computed by now. The cube has a
    // mesh, yet without hooks the group falls back to the origin and size 1.
    RendererMeshBoundsHooksSlot().Fill(saved);
    ExpectVector(group.GetLocalReferencePoint(), 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(group.GetSize(), 1.0f);
}

// ---- ForceLOD ----

TEST_F(LODGroupTest, ForceLODSetsAndClearsTheEntryMask)
{
    LODGroup& group = MakeGroup("Group", {0.6f, 0.3f, 0.1f}, {});
    // The mask is read from the group's own entry, so index 0 or -1 would make the checks below
    // meaningless.
    ASSERT_GT(group.GetLODGroupManagerIndex(), 0);
    LogCapture log;

    group.ForceLOD(2);
    // Forcing level n sets the single bit 1 << n: level 2 gives 4.
    EXPECT_EQ(ForcedMask(group), 4u);
    group.ForceLOD(3);
    // With three levels the valid indices are 0 to 2. Index 3 logs one warning and leaves the
    // earlier force in place.
    EXPECT_EQ(ForcedMask(group), 4u);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, kForceWarning);
    EXPECT_EQ(log.Entries()[0].mode, LogMode::ScriptingWarning);
    group.ForceLOD(0);
    EXPECT_EQ(ForcedMask(group), 1u);
    group.ForceLOD(-1);
    // A negative index removes the force. It is a valid request here, so the log still holds just
    // the one warning from index 3.
    EXPECT_EQ(ForcedMask(group), 0u);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(LODGroupTest, ForceLODWithoutAManagerEntryOnlyWarns)
{
    struct Case
    {
        const char* what;
        bool disable;
        bool deactivate;
        int index;
    };
    // On a registered group -1 clears the force silently. Here it has to warn like level 0,
    // because there is no entry of the group's own to clear.
    const Case cases[] = {
        {"inactive game object, level 0", false, true, 0},
        {"inactive game object, negative", false, true, -1},
        {"disabled group, level 0", true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LODGroup& group = MakeGroup("Group", {0.6f, 0.3f, 0.1f}, {});
        if (c.disable)
            group.SetEnabled(false);
        if (c.deactivate)
            group.GetGameObject().Deactivate(0);
        // A disabled group has index 0, so a write through that index would change the reserved
        // entry. Its mask is noted here and compared after the call.
        const uint32_t reserved = GetLODGroupManager().GetEntry(0).forceLODMask;
        // Made anew in each pass, after the group was disabled or deactivated, so the count of 1
        // belongs to the ForceLOD call.
        LogCapture log;
        group.ForceLOD(c.index);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, kForceWarning);
        EXPECT_EQ(GetLODGroupManager().GetEntry(0).forceLODMask, reserved);
    }
}

// ---- Registration and renderer links ----

TEST_F(LODGroupTest, RenderersTakeTheGroupIndexAndTheMaskOfTheirLevels)
{
    MeshRenderer& both = MakeRenderer("Both");
    MeshRenderer& last = MakeRenderer("Last");
    // Each level a renderer appears in adds the bit of that level: levels 0 and 1 give 1 | 2 =
    // 0b011, level 2 gives 0b100.
    LODGroup& group = MakeGroup("Group", {0.6f, 0.3f, 0.1f}, {{&both}, {&both}, {&last}});
    const uint32_t index = static_cast<uint32_t>(group.GetLODGroupManagerIndex());
    ASSERT_GT(index, 0u);
    EXPECT_EQ(both.GetLODGroup(), &group);
    EXPECT_EQ(both.GetLODGroupIndex(), index);
    EXPECT_EQ(both.GetLODMask(), 0b011u);
    EXPECT_EQ(last.GetLODMask(), 0b100u);
    // The cached list holds a renderer once, even when two levels name it.
    EXPECT_THAT(group.GetCachedRenderers(), ::testing::UnorderedElementsAre(&both, &last));

    uint32_t queriedIndex = 0, queriedMask = 0;
    group.GetLODGroupIndexAndMask(both, queriedIndex, queriedMask);
    EXPECT_EQ(queriedIndex, index);
    EXPECT_EQ(queriedMask, 0b011u);

    // Disabled: index 0, the reserved entry, whose mask is always 0; the levels stay.
    group.SetEnabled(false);
    EXPECT_EQ(group.GetLODGroupManagerIndex(), 0);
    EXPECT_EQ(both.GetLODGroupIndex(), 0u);
    // Disabling changes the index alone. The mask still describes the levels, so enabling the
    // group again needs no other level data.
    EXPECT_EQ(both.GetLODMask(), 0b011u);
    std::vector<uint32_t> masks;
    std::vector<float> fades;
    GetLODGroupManager().CalculateLODMasks(LODCameraParameters(), masks, fades);
    EXPECT_EQ(masks[0], 0u);

    // Inactive: unregistered and unlinked.
    group.GetGameObject().Deactivate(0);
    EXPECT_EQ(group.GetLODGroupManagerIndex(), -1);
    EXPECT_EQ(both.GetLODGroup(), nullptr);
    EXPECT_EQ(both.GetLODMask(), 0u);
    EXPECT_TRUE(group.GetCachedRenderers().empty());

    // Active again (still disabled): back on the reserved entry with its renderers linked.
    group.GetGameObject().Activate();
    EXPECT_EQ(group.GetLODGroupManagerIndex(), 0);
    EXPECT_EQ(both.GetLODGroup(), &group);
    EXPECT_EQ(both.GetLODMask(), 0b011u);
    group.SetEnabled(true);
    EXPECT_GT(group.GetLODGroupManagerIndex(), 0);
    // Compared with the group's present index and not with the one saved above, since registering
    // again need not give the same slot.
    EXPECT_EQ(last.GetLODGroupIndex(), static_cast<uint32_t>(group.GetLODGroupManagerIndex()));
}

TEST_F(LODGroupTest, ARendererStaysWithTheFirstGroupThatLinksIt)
{
    MeshRenderer& shared = MakeRenderer("Shared");
    LODGroup& first = MakeGroup("First", {0.5f}, {{&shared}});
    // The warning comes while the second group is being made, so the capture has to exist before
    // that.
    LogCapture log;
    LODGroup& second = MakeGroup("Second", {0.5f}, {{&shared}});
    EXPECT_EQ(shared.GetLODGroup(), &first);
    EXPECT_EQ(shared.GetLODGroupIndex(), static_cast<uint32_t>(first.GetLODGroupManagerIndex()));
    EXPECT_TRUE(second.GetCachedRenderers().empty());
    // The message names the group that tried to link first and the group that keeps the renderer
    // second.
    EXPECT_TRUE(log.Contains("Renderer 'Shared' is registered with more than one LODGroup ('Second' and 'First')."));
}

TEST_F(LODGroupTest, RemovingAGroupMovesTheLastEntryAndItsRenderers)
{
    MeshRenderer& a = MakeRenderer("A");
    MeshRenderer& c = MakeRenderer("C");
    // Counts are taken relative to this one, which already includes the reserved entry.
    const size_t before = GetLODGroupManager().GetEntryCount();
    LODGroup& groupA = MakeGroup("GroupA", {0.5f}, {{&a}});
    MakeGroup("GroupB", {0.5f}, {});
    LODGroup& groupC = MakeGroup("GroupC", {0.5f, 0.1f}, {{}, {&c}});
    // Saved now, because the group is gone once its game object is destroyed.
    const int indexA = groupA.GetLODGroupManagerIndex();
    ASSERT_EQ(GetLODGroupManager().GetEntryCount(), before + 3);

    // Removal fills the hole with the last entry. If A, B and C sit at 1, 2 and 3, C moves to 1
    // and B stays at 2. C's own index and the index stored in its renderer must both follow, or
    // they would point past the end.
    DestroyObjectHighLevel(&groupA.GetGameObject(), true);
    EXPECT_EQ(GetLODGroupManager().GetEntryCount(), before + 2);
    EXPECT_EQ(groupC.GetLODGroupManagerIndex(), indexA);
    EXPECT_EQ(GetLODGroupManager().GetEntry(indexA).group, &groupC);
    EXPECT_EQ(c.GetLODGroupIndex(), static_cast<uint32_t>(indexA));
    // The mask depends on the level, here level 1, and not on the slot, so the move leaves it
    // alone.
    EXPECT_EQ(c.GetLODMask(), 0b10u);
    // Only the group's game object was destroyed. The renderer lives on and must no longer point
    // to the group.
    EXPECT_EQ(a.GetLODGroup(), nullptr);

    // A destroyed renderer leaves its group's list.
    DestroyObjectHighLevel(&c.GetGameObject(), true);
    EXPECT_TRUE(groupC.GetCachedRenderers().empty());
}

TEST_F(LODGroupTest, AGroupOlderThanTheManagerNeverTouchesAnotherGroupsEntry)
{
    LODGroup& stale = MakeGroup("Stale", {0.5f, 0.25f}, {});
    // Replacing the manager leaves the first group with an index from the old one. The new manager
    // has just its reserved entry, so the next group registers at 1 as well.
    DestroyLODGroupManager();
    CreateLODGroupManager();
    LODGroup& fresh = MakeGroup("Fresh", {0.5f}, {});
    ASSERT_EQ(fresh.GetLODGroupManagerIndex(), 1);
    // Both groups now claim index 1, so the index alone can't show who owns the entry; the entry's
    // group pointer can.
    ASSERT_EQ(stale.GetLODGroupManagerIndex(), 1);
    const LODGroupManager::Entry& entry = GetLODGroupManager().GetEntry(1);

    LogCapture log;
    // Level 0 exists in this group, so the warning comes from the entry belonging to another group
    // and not from the range.
    stale.ForceLOD(0);
    EXPECT_TRUE(log.Contains(kForceWarning));
    EXPECT_EQ(entry.forceLODMask, 0u);
    TransformOf(stale).SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    // The other group sits at the origin; a point at x 50 would mean the stale group wrote into
    // its entry.
    EXPECT_EQ(entry.worldReferencePoint, Vector3f(0.0f, 0.0f, 0.0f));
    DestroyObjectHighLevel(&stale.GetGameObject(), true);
    // The reserved entry and the fresh group's remain: destroying the stale group must not remove
    // slot 1.
    EXPECT_EQ(GetLODGroupManager().GetEntryCount(), 2u);
    EXPECT_EQ(entry.group, &fresh);
}

TEST_F(LODGroupTest, ANewGroupStartsWithThreeLevels)
{
    // Built from bare components, so the levels and size checked below are the class's defaults
    // and not values passed in by a test.
    GameObject& gameObject = MakeGameObject("Fresh", {"Transform", "LODGroup"});
    LODGroup& group = *static_cast<LODGroup*>(gameObject.QueryComponentImplementation(kClassLODGroup));
    ASSERT_EQ(group.GetLODCount(), 3);
    EXPECT_FLOAT_EQ(group.GetLODs()[0].screenRelativeHeight, 0.6f);
    EXPECT_FLOAT_EQ(group.GetLODs()[1].screenRelativeHeight, 0.3f);
    EXPECT_FLOAT_EQ(group.GetLODs()[2].screenRelativeHeight, 0.1f);
    EXPECT_FLOAT_EQ(group.GetSize(), 1.0f);
    EXPECT_TRUE(group.GetEnabled());
    EXPECT_GT(group.GetLODGroupManagerIndex(), 0);
}

TEST_F(LODGroupTest, TransformChangesReachTheManagerEntry)
{
    LODGroup& group = MakeGroup("Group", {0.5f, 0.25f}, {});
    group.SetLocalReferencePoint(Vector3f(1.0f, 0.0f, 0.0f));
    group.SetSize(3.0f);
    Transform& transform = TransformOf(group);
    const LODGroupManager::Entry& entry = GetLODGroupManager().GetEntry(group.GetLODGroupManagerIndex());

    // The world point is the position plus the local point, 10 + 1 = 11 along x. The first
    // distance is size over height, 3 / 0.5 = 6.
    transform.SetPosition(Vector3f(10.0f, 2.0f, 0.0f));
    ExpectVector(entry.worldReferencePoint, 11.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(entry.distances[0], 6.0f);

    // The scale that counts is the largest magnitude, 4, giving a world size of 3 x 4 = 12 and
    // distances of 12 / 0.5 = 24 and 12 / 0.25 = 48. The x scale stays 1, so the reference point
    // does not move.
    transform.SetLocalScale(Vector3f(1.0f, -4.0f, 2.0f));
    ExpectVector(entry.worldReferencePoint, 11.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(entry.distances[0], 24.0f);
    EXPECT_FLOAT_EQ(entry.distances[1], 48.0f);
    // The group is culled at the distance of its last level, stored squared.
    EXPECT_FLOAT_EQ(entry.cullDistanceSqr, 48.0f * 48.0f);
}

TEST_F(LODGroupTest, QualityLevelsSetTheBiasAndMaximumLevel)
{
    QualitySettings* quality =
        static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(quality, nullptr);
    quality->Reset();
    quality->SetLODBias(2.5f);
    // The setter passes the value on at once; no further call applies the settings to the manager.
    EXPECT_FLOAT_EQ(GetLODGroupManager().GetLODBias(), 2.5f);
    quality->SetMaximumLODLevel(2);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 2);
    DestroyObject(quality);
    // The values were written into the global manager, so they are put back there by hand and not
    // left for the tests that follow.
    GetLODGroupManager().SetLODBias(1.0f);
    GetLODGroupManager().SetMaximumLODLevel(0);
}

TEST_F(LODGroupTest, CameraMasksFollowDistanceBiasAndMaximumLevel)
{
    // Size 1 at the origin: levels switch at 2, 4 and 8 relative units.
    LODGroup& group = MakeGroup("Group", {0.5f, 0.25f, 0.125f}, {});
    const size_t k = static_cast<size_t>(group.GetLODGroupManagerIndex());
    struct Case
    {
        bool orthographic;
        // Degrees for a perspective camera, half the view height for an orthographic one.
        float fovOrSize;
        float bias;
        int maximumLOD;
        float distance;
        uint32_t mask;
    };
    // The relative distance is the view height at the group divided by the bias. At field of view
    // 90, distance 1.5 gives 3, between 2 and 4, so level 1; bias 2 halves it to 1.5, so level 0;
    // distance 4.5 gives 9, past 8, so nothing. An orthographic size of 1.5 also gives 3.
    const Case cases[] = {
        // Field of view 90: view height 2 at distance 1.
        {false, 90.0f, 1.0f, 0, 0.5f, 0b001},
        {false, 90.0f, 1.0f, 0, 1.5f, 0b010},
        {false, 90.0f, 1.0f, 0, 4.5f, 0},
        {false, 90.0f, 2.0f, 0, 1.5f, 0b001}, // bias 2: detail holds twice as far
        {false, 90.0f, 1.0f, 1, 0.5f, 0b010}, // maximum level 1 never draws level 0
        // Orthographic: view height 2 x size, whatever the distance.
        {true, 0.75f, 1.0f, 0, 100.0f, 0b001},
        {true, 1.5f, 1.0f, 0, 0.0f, 0b010},
        {true, 5.0f, 1.0f, 0, 0.0f, 0},
        // A bias of 0 or below is the smallest positive one: not a division by zero that
        // culls every group. At the camera the group shows its first level, a step away none.
        {false, 90.0f, 0.0f, 0, 0.0f, 0b001},
        {false, 90.0f, -1.0f, 0, 0.0f, 0b001},
        {false, 90.0f, 0.0f, 0, 1.0f, 0},
        {true, 0.75f, 0.0f, 0, 0.0f, 0},
    };
    LODGroupManager& manager = GetLODGroupManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLOD);
        LODCameraParameters camera;
        camera.isOrthographic = c.orthographic;
        // The same number goes into both fields; isOrthographic decides which of them counts.
        camera.fieldOfView = c.fovOrSize;
        camera.orthographicSize = c.fovOrSize;
        // The group's reference point is the origin, so moving the camera back along z makes its
        // distance exactly the case's value.
        camera.worldPosition = Vector3f(0.0f, 0.0f, -c.distance);
        std::vector<uint32_t> masks;
        std::vector<float> fades;
        manager.CalculateLODMasks(camera, masks, fades);
        // There is one mask for each manager entry, the reserved one included, which lets a
        // group's index address its own result.
        ASSERT_EQ(masks.size(), manager.GetEntryCount());
        EXPECT_EQ(masks[0], 0u);
        EXPECT_EQ(masks[k], c.mask);
        EXPECT_FLOAT_EQ(fades[k], c.mask != 0 ? 1.0f : 0.0f); // transition height 0: no blending
    }
    manager.SetLODBias(1.0f);
    manager.SetMaximumLODLevel(0);
}

// ---- Serialized form ----

TEST_F(LODGroupTest, TypeTreeNamesTheStoredFields)
{
    LODGroup& group = MakeGroup("Group", {0.5f}, {});
    TypeTree tree;
    BuildTypeTreeForObject(group, tree, 0);
    EXPECT_EQ(tree.m_Type, "LODGroup");
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_Name + ":" + child.m_Type);
    // Checks order as well as names and types, since binary data is read in this order.
    EXPECT_THAT(fields, ::testing::ElementsAre("m_GameObject:PPtr<GameObject>", "m_LocalReferencePoint:Vector3f", "m_Size:float",
                                               "m_ScreenRelativeTransitionHeight:float", "m_LODs:vector", "m_Enabled:bool"));
    // The flag belongs to the vector's own node and is not passed down to its components. Masking
    // out one bit leaves other flags free to change.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LocalReferencePoint")->m_MetaFlag & 0x200000u, 0x200000u);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LocalReferencePoint.x")->m_MetaFlag & 0x200000u, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Enabled")->m_MetaFlag & 1u, 1u);
    // A vector is stored as an Array node whose data child describes one element, so paths to
    // element fields pass through both names.
    const TypeTree* level = FindTypeTreeNodeByPath(tree, "m_LODs.Array.data");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Type, "LOD");
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LODs.Array.data.screenRelativeHeight")->m_Type, "float");
    const TypeTree* reference = FindTypeTreeNodeByPath(tree, "m_LODs.Array.data.renderers.Array.data.renderer");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_Type, "PPtr<Renderer>");
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LODs.Array.data.renderers.Array.data")->m_Type, "LODRenderer");
}

namespace
{
// Works on groups that come from written data files, so it starts the engine for itself instead of
// building on the scene fixture.
class LODGroupFileTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite() { StartCameraTestEngine(); }

    // Turns file and path id into an instance id and dereferences that. The result is null both
    // when nothing is found and when the object is of another class, so callers assert on it.
    // Derived classes pass: asking for a Renderer accepts a MeshRenderer.
    template<class T>
    T* Load(const char* file, int32_t pathID)
    {
        Object* object = DereferencePPtr(GetPersistentManager().GetInstanceIDFromPathAndLocalID(file, pathID));
        return object != nullptr && IsDerivedFromClassID(object->GetClassID(), T::GetClassIDStatic()) ? static_cast<T*>(object)
                                                                                                      : nullptr;
    }
};
}

TEST_F(LODGroupFileTest, ALoadedGroupKeepsItsFieldsAndItsInstanceLinksItsRenderers)
{
    // Lod0 is listed in both levels and Lod1 in the second alone, so the instance's renderers
    // should carry the masks 0b11 and 0b10.
    Write(
        "file level0\n"
        "gameobject Tree id 1\n"
        "  m_IsActive = 1\n"
        "component Transform id 2\n"
        "  m_Children = [Lod0, Lod1]\n"
        "component LODGroup id 3\n"
        "  m_LocalReferencePoint = [1.5, -2, 3]\n"
        "  m_Size = 7\n"
        "  m_ScreenRelativeTransitionHeight = 0.125\n"
        "  m_LODs = [{screenRelativeHeight = 0.5, renderers = [{renderer = Lod0}]},\n"
        "            {screenRelativeHeight = 0.25, renderers = [{renderer = Lod0}, {renderer = Lod1}]}]\n"
        "  m_Enabled = 1\n"
        "gameobject Lod0 id 4\n"
        "  m_IsActive = 1\n"
        "component Transform id 5\n"
        "  m_Father = Tree\n"
        "component MeshRenderer id 6\n"
        "gameobject Lod1 id 7\n"
        "  m_IsActive = 1\n"
        "component Transform id 8\n"
        "  m_Father = Tree\n"
        "component MeshRenderer id 9\n");
    LODGroup* group = Load<LODGroup>("level0", 3);
    ASSERT_NE(group, nullptr);
    ExpectVector(group->GetLocalReferencePoint(), 1.5f, -2.0f, 3.0f);
    EXPECT_FLOAT_EQ(group->GetSize(), 7.0f);
    EXPECT_FLOAT_EQ(group->GetScreenRelativeTransitionHeight(), 0.125f);
    EXPECT_TRUE(group->GetEnabled());
    ASSERT_EQ(group->GetLODCount(), 2);
    EXPECT_FLOAT_EQ(group->GetLODs()[1].screenRelativeHeight, 0.25f);
    ASSERT_EQ(group->GetLODs()[1].renderers.size(), 2u);
    Renderer* lod0 = Load<Renderer>("level0", 6);
    ASSERT_NE(lod0, nullptr);
    EXPECT_EQ(group->GetLODs()[0].renderers[0].renderer.GetInstanceID(), lod0->GetInstanceID());
    // An asset's game object is never active: the stored group stays out of the manager.
    EXPECT_EQ(group->GetLODGroupManagerIndex(), -1);

    // An instance in the scene registers and links the instance's own renderers.
    GameObject* clone =
        static_cast<GameObject*>(InstantiateObject(group->GetGameObject(), Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()));
    ASSERT_NE(clone, nullptr);
    LODGroup* cloneGroup = static_cast<LODGroup*>(clone->QueryComponentImplementation(kClassLODGroup));
    ASSERT_NE(cloneGroup, nullptr);
    ASSERT_GT(cloneGroup->GetLODGroupManagerIndex(), 0);
    // The levels hold three references, but Lod0 appears twice, leaving two distinct renderers.
    ASSERT_EQ(cloneGroup->GetCachedRenderers().size(), 2u);
    for (Renderer* renderer : cloneGroup->GetCachedRenderers())
    {
        // The references must have been redirected to the copies; the stored renderer would mean
        // that the instance still points into the asset.
        EXPECT_NE(renderer, lod0);
        EXPECT_EQ(renderer->GetLODGroup(), cloneGroup);
        // One side is a std::string so that the names are compared by their characters and not by
        // address.
        EXPECT_EQ(renderer->GetLODMask(), renderer->GetName() == std::string("Lod0") ? 0b11u : 0b10u) << renderer->GetName();
    }
    const LODGroupManager::Entry& entry = GetLODGroupManager().GetEntry(cloneGroup->GetLODGroupManagerIndex());
    // The fade reaches from the first level's distance, 7 / 0.5 = 14, to the distance at its
    // height less the transition height, 7 / 0.375, about 18.67. That makes about 4.67 at world
    // scale 1.
    EXPECT_FLOAT_EQ(entry.fadeDistance, 7.0f / (0.5f - 0.125f) - 7.0f / 0.5f);
    DestroyObjectHighLevel(clone, true);
}

TEST_F(LODGroupFileTest, MoreThanEightLevelsLoadAsEight)
{
    // Nine levels (0.9, 0.8, ... 0.1), each without renderers, in the class's binary order.
    std::string levels;
    // Each level is its height followed by its renderer count of 0. The loop counts down because
    // heights fall from one level to the next.
    for (int i = 9; i >= 1; --i)
        levels += "  float 0." + std::to_string(i) + "\n  count 0\n";
    // The values carry no names, so their order alone gives them meaning: game object, three
    // floats of the reference point, size, transition height, level count, the levels, the enabled
    // flag.
    Write(
        "file level0\n"
        "object 1 LODGroup\n"
        "  pptr null\n"
        "  float 0\n  float 0\n  float 0\n"
        "  float 1\n"
        "  float 0\n"
        "  count 9\n" +
        levels +
        "  bool 1\n"
        "  align\n");
    LODGroup* group = Load<LODGroup>("level0", 1);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetLODCount(), 8);
    // The first eight are kept: index 7 holds 0.9 - 0.7 = 0.2, and the ninth level, 0.1, is
    // dropped.
    EXPECT_FLOAT_EQ(group->GetLODs()[7].screenRelativeHeight, 0.2f);
    // The flag is stored behind all nine levels, so the loader has to read past the dropped one to
    // reach it.
    EXPECT_TRUE(group->GetEnabled());
}
