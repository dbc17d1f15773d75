// Cloth components on the real module: the settings' checks, a pinned cloth
// through the fixed step, tearing and the pressure it ends, the re-creation
// rules, the pauses, the random acceleration, the cloth scenes and the
// skinned cloth's coefficients, fading and inertia.
#include <cmath>
#include "Platform/PhysicsKit/NxCloth.h"
#include "Runtime/Core/Modules/CallbackLists.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/Runtime/Physics/ClothTestSupport.h"

namespace
{
// Compares the whole message, so a longer text that merely contains the expected one does not
// count. The entry's mode is not looked at. Returning a count lets a caller demand that a message
// came exactly once.
size_t ErrorsWith(const LogCapture& log, const std::string& text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        count += entry.message == text ? 1 : 0;
    return count;
}
}

// Runs a table of setter calls on one cloth, so a row starts from the values that earlier rows
// left. A finite value out of range is stored at the nearer limit and logged; NaN or infinity is
// logged and leaves the stored value alone.
TEST_F(ClothTest, SettersClampAndLogAndKeepTheKitInStep)
{
    InteractiveCloth& cloth = MakeCloth(ClothGrid(), Vector3f());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    struct Case
    {
        // Pointers to members of the base class Cloth let one loop drive differently named setters
        // through an InteractiveCloth.
        void (Cloth::*set)(float);
        float (Cloth::*get)() const;
        float value;
        float stored;
        const char* message;
    };
    // The order of the rows matters. The NaN row expects 0.3 because the row before it stored 0.3,
    // and the infinity row expects the 1.0 that damping 3.0 was clamped to. Zero stretching
    // stiffness and zero thickness are logged as too small, yet 0 is what gets stored.
    const Case cases[] = {
        {&Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, 1.5f, 1.0f, "value must be smaller than or equal to 1"},
        {&Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, -0.5f, 0.0f, "value must be greater than or equal to 0"},
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.0f, 0.0f, "value must be greater than 0"},
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 2.0f, 1.0f, "value must be smaller than or equal to 1"},
        {&Cloth::SetDamping, &Cloth::GetDamping, 3.0f, 1.0f, "value must be smaller than or equal to 1"},
        {&Cloth::SetThickness, &Cloth::GetThickness, 0.0f, 0.0f, "value must be greater than 0"},
        {&Cloth::SetThickness, &Cloth::GetThickness, 0.3f, 0.3f, nullptr},
        {&Cloth::SetThickness, &Cloth::GetThickness, NAN, 0.3f, "Invalid parameter because it was infinity or nan."},
        {&Cloth::SetDamping, &Cloth::GetDamping, INFINITY, 1.0f, "Invalid parameter because it was infinity or nan."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Without this, messages of earlier rows would add to the counts: the upper limit's
        // message is expected from three rows, and exactly one may be found after each call.
        m_Log.Clear();
        (cloth.*c.set)(c.value);
        EXPECT_EQ((cloth.*c.get)(), c.stored);
        // A null message marks an accepted value, which must leave the log wholly empty, not just
        // free of a certain text.
        if (c.message != nullptr)
            EXPECT_EQ(ErrorsWith(m_Log, c.message), 1u);
        else
            EXPECT_EQ(m_Log.Count(), 0u);
    }
    // Bending and damping switch their kit flags with their values.
    cloth.SetBendingStiffness(0.5f);
    // Damping stood at 1.0 after the table, so setting 0 is a real change that has to switch the
    // flag off.
    cloth.SetDamping(0.0f);
    EXPECT_NE(cloth.GetKitCloth()->getFlags() & NX_CLF_BENDING, 0u);
    EXPECT_EQ(cloth.GetKitCloth()->getFlags() & NX_CLF_DAMPING, 0u);
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getBendingStiffness(), 0.5f);
    // The refused NaN must not have reached the kit either: it still has the thickness of the last
    // accepted call.
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getThickness(), 0.3f);
}

// Pins one edge of a horizontal cloth and lets the rest swing down for 100 steps of 1/60 s, about
// 1.7 seconds of simulated time.
TEST_F(ClothTest, APinnedTenByTenClothRunsAHundredFramesWithoutNaN)
{
    // The first row lies inside a thin static bar and is pinned to it.
    GameObject& bar = Make("Bar", {"BoxCollider"}, Vector3f(0.9f, 2.0f, 0.0f));
    // Centred on x = 0.9 with length 2, the bar spans x from -0.1 to 1.9 and covers the first row,
    // which runs from 0 to 1.8. Its half depth of 0.05 stops short of the second row at z = 0.2,
    // so just ten vertices are inside to be attached.
    Get<BoxCollider>(bar).SetSize(Vector3f(2.0f, 0.1f, 0.1f));
    InteractiveCloth& cloth = MakeCloth(ClothGrid(), Vector3f(0.0f, 2.0f, 0.0f));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The bar must already have its final size here, because the vertices to pin are those inside
    // the collider.
    ASSERT_TRUE(cloth.AttachToCollider(&Get<BoxCollider>(bar), false, false));
    for (int frame = 0; frame < 100; ++frame)
        Step(1.0f / 60.0f);
    const std::vector<Vector3f>& positions = cloth.GetPositionBuffer();
    ASSERT_TRUE(AllFinite(positions, 100));
    ASSERT_TRUE(AllFinite(cloth.GetNormalBuffer(), 100));
    // Vertices are stored row by row, so 0 to 9 are the pinned row at z = 0 and 90 to 99 the free
    // edge at z = 1.8. The pinned ones may drift by a millimetre; the free ones must have dropped
    // by more than 0.2.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(positions[size_t(i)].y, 2.0f, 1e-3f) << i;
    for (int i = 90; i < 100; ++i)
        EXPECT_LT(positions[size_t(i)].y, 1.8f) << i;
}

// Tears a pinned cloth by a hard pull on its free corner, then checks that pressure is off in the
// kit and stays off when a new value is set.
TEST_F(ClothTest, ATornClothKeepsNoPressure)
{
    GameObject& bar = Make("Bar", {"BoxCollider"}, Vector3f(0.9f, 2.0f, 0.0f));
    Get<BoxCollider>(bar).SetSize(Vector3f(2.0f, 0.1f, 0.1f));
    InteractiveCloth& cloth = MakeCloth(ClothGrid(), Vector3f(0.0f, 2.0f, 0.0f));
    cloth.SetPressure(2.0f);
    // The tear factor comes after the pressure and rebuilds the kit cloth, so the pressure flag
    // checked below also shows that the setting was carried over to the new one.
    cloth.SetTearFactor(0.05f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_NE(cloth.GetKitCloth()->getFlags() & NX_CLF_PRESSURE, 0u);
    ASSERT_TRUE(cloth.AttachToCollider(&Get<BoxCollider>(bar), false, false));
    // The point is the corner opposite the bar, vertex 99 at (9 * 0.2, 2, 9 * 0.2). Its neighbours
    // lie within the radius of 0.5 too, while the pinned row 1.8 away does not, so the cloth
    // between them is stretched.
    cloth.AddForceAtPosition(Vector3f(0.0f, -60.0f, 30.0f), Vector3f(1.8f, 2.0f, 1.8f), 0.5f, NX_VELOCITY_CHANGE);
    // Stops at the first frame that reports a tear. The limit of 30 frames makes a cloth that
    // holds fail at the assertion below instead of looping forever.
    for (int frame = 0; frame < 30 && !cloth.GetIsTeared(); ++frame)
    {
        Step(1.0f / 60.0f);
        cloth.FixedUpdate();
    }
    ASSERT_TRUE(cloth.GetIsTeared());
    EXPECT_EQ(cloth.GetKitCloth()->getFlags() & NX_CLF_PRESSURE, 0u);
    // The component still stores and returns the new pressure; it is just not handed on as a kit
    // flag once the cloth is torn.
    cloth.SetPressure(3.0f);
    EXPECT_EQ(cloth.GetPressure(), 3.0f);
    EXPECT_EQ(cloth.GetKitCloth()->getFlags() & NX_CLF_PRESSURE, 0u);
}

// Separates settings that can be changed on the living kit cloth from those that need a new one.
// Pointers from GetKitCloth must be fetched again after a setter of the second kind.
TEST_F(ClothTest, DensityAndTearingRebuildTheKitClothFrictionDoesNot)
{
    InteractiveCloth& cloth = MakeCloth(ClothGrid(), Vector3f());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The position buffer's size is the room for particles: 10 * 10 = 100 while the cloth can't
    // tear.
    const size_t room = cloth.GetPositionBuffer().size();
    EXPECT_EQ(room, 100u);
    // Kept for comparing addresses only. The same address after SetFriction shows that the cloth
    // was changed in place.
    const NxCloth* first = cloth.GetKitCloth();
    cloth.SetFriction(0.9f);
    EXPECT_EQ(cloth.GetKitCloth(), first);
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getFriction(), 0.9f);

    // Tearing on: a tearable kit cloth with room for twice the particles.
    cloth.SetTearFactor(0.5f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_NE(cloth.GetKitCloth()->getFlags() & NX_CLF_TEARABLE, 0u);
    // The component's factor counts the stretch beyond the rest length, the kit's the whole
    // length: 0.5 becomes 1.5.
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getTearFactor(), 1.5f);
    // A tear splits particles and so adds new ones, which need places in the buffers: 2 * 100 =
    // 200.
    EXPECT_EQ(cloth.GetPositionBuffer().size(), 2 * room);

    cloth.SetDensity(2.0f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getDensity(), 2.0f);
    // Friction was set before both rebuilds, so it has to be applied again from the component's
    // stored value each time a kit cloth is made.
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getFriction(), 0.9f);
}

// The final attach uses the same cloth and the same box once it is enabled, which shows that the
// first refusal came from the disabled state and not from the pair itself.
TEST_F(ClothTest, AttachingToANullOrDisabledColliderAnswersFalse)
{
    GameObject& box = Make("Box", {"BoxCollider"});
    InteractiveCloth& cloth = MakeCloth(ClothGrid(), Vector3f());
    Get<BoxCollider>(box).SetEnabled(false);
    EXPECT_FALSE(cloth.AttachToCollider(&Get<BoxCollider>(box), false, false));
    EXPECT_FALSE(cloth.AttachToCollider(nullptr, false, false));
    Get<BoxCollider>(box).SetEnabled(true);
    EXPECT_TRUE(cloth.AttachToCollider(&Get<BoxCollider>(box), true, true));
}

// Follows the pause count, to which disabling and hiding add one each. The kit cloth sleeps while
// the count is above zero, so both reasons have to go before it moves again.
TEST_F(ClothTest, ADisabledHiddenClothSleepsUntilItIsVisibleAgain)
{
    InteractiveCloth& cloth = MakeCloth(ClothGrid(), Vector3f(0.0f, 5.0f, 0.0f), {"ClothRenderer"});
    ClothRenderer& renderer = *Find<ClothRenderer>(*cloth.GetGameObjectPtr());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetEnabled(false);
    // The renderer's visibility callbacks are called by hand, since no camera draws in this test.
    // The count goes from 1 for the disabled component to 2.
    renderer.RendererBecameInvisible();
    EXPECT_EQ(cloth.GetPauseCount(), 2);
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    // Paused: static and colliding with nothing, whatever a setter changes.
    EXPECT_NE(cloth.GetKitCloth()->getFlags() & NX_CLF_STATIC, 0u);
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetPauseCount(), 1);
    // Changing a setting and running the fixed update are both things that could wake a kit cloth.
    // With one pause left, neither may.
    cloth.SetThickness(0.5f);
    cloth.FixedUpdate();
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    renderer.RendererBecameVisible();
    EXPECT_EQ(cloth.GetPauseCount(), 0);
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
    // Leaving the last pause has to undo both flags; a leftover one would keep the cloth fixed in
    // place or let it pass through colliders.
    EXPECT_EQ(cloth.GetKitCloth()->getFlags() & (NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION), 0u);

    // Becoming visible without having paused it leaves a disabled cloth paused.
    cloth.SetEnabled(false);
    // The renderer was visible already, so this call has no pause of its own to take back. Were
    // the count lowered regardless, it would fall from 1 to 0 and wake a disabled cloth.
    renderer.RendererBecameVisible();
    EXPECT_EQ(cloth.GetPauseCount(), 1);
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
}

// Checks that the level load callbacks put the generator back to its seed, so the same sequence
// follows each load, then that the fixed update keeps the acceleration within its bounds.
TEST_F(ClothTest, TheRandomAccelerationRestartsAfterALevelLoad)
{
    // Earlier tests may have drawn numbers already, so the generator is reset before the first
    // sequence is recorded.
    InvokeCallbacks(AfterLevelObjectsLoadedCallbacksSlot());
    std::vector<uint32_t> first;
    for (int i = 0; i < 6; ++i)
        first.push_back(Cloth::NextRandom());
    // The generator's first draw from its seed.
    uint32_t s[4] = {1, 0x6C078966u, 0x714ACB3Fu, 0xDBFFE6DCu};
    // One xorshift step by hand: t = 1 ^ 2048 = 0x801, and t ^ (t >> 8) = 0x809. The last state
    // word ^ (itself >> 19) is 0xDBFFFDA3, so the first draw must be 0xDBFFF5AA.
    const uint32_t t = s[0] ^ (s[0] << 11);
    EXPECT_EQ(first[0], s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8));
    InvokeCallbacks(AfterLevelObjectsLoadedCallbacksSlot());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Cloth::NextRandom(), first[size_t(i)]) << i;

    // The random part stays within the random acceleration around the external one.
    InteractiveCloth& cloth = MakeCloth(ClothGrid(), Vector3f());
    cloth.SetExternalAcceleration(Vector3f(1.0f, 2.0f, 3.0f));
    // A component of zero switches the random part off for its axis, so y has to be exactly 2,
    // while x may lie between 0.5 and 1.5 and z between 1 and 5.
    cloth.SetRandomAcceleration(Vector3f(0.5f, 0.0f, 2.0f));
    for (int i = 0; i < 20; ++i)
    {
        cloth.FixedUpdate();
        const Vector3f a = cloth.GetKitCloth()->getExternalAcceleration();
        EXPECT_LE(std::fabs(a.x - 1.0f), 0.5f);
        EXPECT_EQ(a.y, 2.0f);
        EXPECT_LE(std::fabs(a.z - 3.0f), 2.0f);
    }
}

// Missing normals must not stop the kit cloth from being made; they are reported in the log
// instead.
TEST_F(ClothTest, AMeshWithoutNormalsMakesTheClothWithZeroNormalsAndTheWarning)
{
    ClothGrid grid;
    grid.normals = false;
    InteractiveCloth& cloth = MakeCloth(grid, Vector3f());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(m_Log.Contains("Cloth simulation requires normals!"));
    for (const CapturedLogEntry& entry : m_Log.Entries())
    {
        // Other entries may be in the log, so the mode is checked just for this message. The
        // Contains check above ensures that at least one entry gets here.
        if (entry.message == "Cloth simulation requires normals!")
        {
            EXPECT_EQ(int(entry.mode), 0x200);
        }
    }
}

TEST_F(ClothTest, ASeamKeepsItsRenderVerticesAndTheirTexCoordsThroughATear)
{
    // Two squares side by side whose shared edge has two texture coordinates:
    // render vertices 4 apart from their welded simulation vertices.
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    m_Meshes.push_back(mesh);
    // Points 1 and 4 share a position, as do 3 and 6, so welding leaves 8 - 2 = 6 simulated
    // vertices. The texture coordinates of each pair differ (0.5 against 0.6), so rendering must
    // keep all eight.
    const std::vector<Vector3f> points = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1),
                                          Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 1)};
    const std::vector<Vector2f> uv = {Vector2f(0, 0),    Vector2f(0.5f, 0), Vector2f(0, 1),    Vector2f(0.5f, 1),
                                      Vector2f(0.6f, 0), Vector2f(1, 0),    Vector2f(0.6f, 1), Vector2f(1, 1)};
    const std::vector<Vector3f> up(points.size(), Vector3f(0, 1, 0));
    const std::vector<uint16_t> triangles = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
    mesh->SetVertices(points.data(), uint32_t(points.size()));
    mesh->SetNormals(up.data(), uint32_t(up.size()));
    mesh->SetUv(0, uv.data(), uint32_t(uv.size()));
    mesh->SetSubMeshCount(1, false);
    ASSERT_TRUE(mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, kMeshIndices16Bit));
    GameObject& gameObject = Make("Cloth", {"InteractiveCloth"});
    InteractiveCloth& cloth = Get<InteractiveCloth>(gameObject);
    // Set before the mesh, so the first kit cloth made is already tearable.
    cloth.SetTearFactor(0.01f);
    cloth.SetMesh(mesh);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetVertexCount(), 6u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), 8u);
    // The table has one entry per render vertex and gives the simulation vertex it takes its
    // position from.
    EXPECT_EQ(cloth.GetDuplicateTable().size(), 8u);
    EXPECT_EQ(cloth.GetRenderIndices()[0], 0);
    // Index 6 is the first corner of the third triangle. It must still be render vertex 4, not
    // vertex 1 at the same position, or the second square would get the first one's texture
    // coordinates.
    EXPECT_EQ(cloth.GetRenderIndices()[6], 4);

    // Pull one square away: the cloth tears, render vertices follow.
    cloth.AddForceAtPosition(Vector3f(0.0f, 0.0f, -80.0f), Vector3f(2.0f, 0.0f, 0.5f), 0.7f, NX_VELOCITY_CHANGE);
    // GetVertexCount stays at the welded count, while the kit's count grows with a tear; the loop
    // ends as soon as they differ.
    for (int i = 0; i < 10 && cloth.GetKitVertexCount() <= cloth.GetVertexCount(); ++i)
        Step(1.0f / 60.0f);
    ASSERT_GT(cloth.GetKitVertexCount(), 6u);
    // The assertion above keeps this unsigned subtraction from wrapping around.
    const uint32_t torn = cloth.GetKitVertexCount() - 6;
    // Render data takes in the torn particles here, not during the step. Each new particle adds
    // one render vertex, with a texture coordinate of its own.
    cloth.UpdateRenderData();
    EXPECT_EQ(cloth.GetRenderVertexCount(), 8u + torn);
    EXPECT_EQ(cloth.GetUV0().size(), 8u + torn);
    // Every render corner sits where its simulation particle is.
    const Vector3f* render = cloth.GetRenderPositions();
    for (uint32_t r = 0; r < cloth.GetRenderVertexCount(); ++r)
        EXPECT_EQ(render[r], cloth.GetPositionBuffer()[cloth.GetDuplicateTable()[r]]) << r;
    const uint16_t* indices = cloth.GetRenderIndices();
    bool usesTorn = false;
    for (uint32_t i = 0; i < cloth.GetRenderIndexCount(); ++i)
    {
        ASSERT_LT(indices[i], cloth.GetRenderVertexCount());
        // The mesh gave render vertices 0 to 7, so an index from 8 up means that a triangle was
        // moved to a vertex the tear made. Without one, the tear would be simulated but not drawn.
        usesTorn = usesTorn || indices[i] >= 8;
    }
    EXPECT_TRUE(usesTorn);
    EXPECT_TRUE(cloth.GetIsTeared());
}

// Follows the cloth scenes from creation through sharing out to release. The table's slots stay;
// just the scene pointers in them come and go.
TEST_F(ClothTest, ClothScenesTakeTheLeastLoadedAndGoWhenEmpty)
{
    PhysicsManager& manager = GetPhysicsManager();
    // A reference to the live table, so the slots filled and cleared by the manager's later calls
    // show up through it.
    std::vector<NxScene*>& table = GetClothScenes();
    ASSERT_FALSE(table.empty());
    NxScene* first = manager.GetClothScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table[0], first);
    // An empty scene is taken again.
    EXPECT_EQ(manager.GetClothScene(), first);

    // A cloth in it: the next free slot gets a scene, then the least loaded is chosen.
    Mesh& mesh = NewMesh(ClothGrid());
    GameObject& gameObject = Make("Skinned", {"SkinnedMeshRenderer"});
    Get<SkinnedMeshRenderer>(gameObject).SetMesh(&mesh);
    // The renderer already has its mesh when the cloth is added, and the kit cloth is expected
    // right afterwards.
    AddComponentsByNames(gameObject, {"SkinnedCloth"});
    SkinnedCloth& skinned = Get<SkinnedCloth>(gameObject);
    ASSERT_NE(skinned.GetKitCloth(), nullptr);
    EXPECT_EQ(skinned.GetKitScene(), first);
    EXPECT_EQ(first->getNbCloths(), 1u);
    // With a single slot there is no second scene to make, so this part applies to larger tables
    // only.
    if (table.size() > 1)
    {
        NxScene* second = manager.GetClothScene();
        EXPECT_EQ(table[1], second);
        EXPECT_NE(second, first);
    }

    // All its cloths gone: the scene is released at the next frame.
    DestroyObjectHighLevel(&gameObject, true);
    // The object is destroyed already, so the fixture must not keep its pointer for the clean-up.
    m_Made.clear();
    // This also clears the second scene, if there was one, which was made without a cloth ever
    // being put in it.
    manager.UpdateClothScenes(1.0f / 30.0f, 0.02f);
    for (NxScene* scene : table)
        EXPECT_EQ(scene, nullptr);
}

// Covers the fade of a skinned cloth in and out, its link with the renderer, and the acceleration
// that the root's motion puts on the kit cloth.
TEST_F(ClothTest, SkinnedClothFadesItsLimitsAndFeelsTheRootsMotion)
{
    Mesh& mesh = NewMesh(ClothGrid());
    GameObject& gameObject = Make("Skinned", {"SkinnedMeshRenderer"});
    Get<SkinnedMeshRenderer>(gameObject).SetMesh(&mesh);
    AddComponentsByNames(gameObject, {"SkinnedCloth"});
    SkinnedCloth& cloth = Get<SkinnedCloth>(gameObject);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ASSERT_EQ(cloth.GetCoefficients().size(), 100u);
    EXPECT_EQ(cloth.GetCoefficients()[0].maxDistance, 0.05f);
    EXPECT_EQ(Get<SkinnedMeshRenderer>(gameObject).GetCloth(), &cloth);

    // Fading out over one second, then the component disables itself.
    cloth.SetEnabledFading(true, 0.0f);
    cloth.Advance(0.1f);
    EXPECT_EQ(cloth.GetFade(), 1.0f);
    cloth.SetEnabledFading(false, 1.0f);
    // Five steps of 0.1 s out of a fade of 1 s leave 1 - 0.5 = 0.5. The component has to stay
    // enabled meanwhile, or the fade could not go on.
    for (int i = 0; i < 5; ++i)
        cloth.Advance(0.1f);
    EXPECT_NEAR(cloth.GetFade(), 0.5f, 1e-5f);
    EXPECT_TRUE(cloth.GetEnabled());
    // Five more steps would do on paper. The sixth makes up for rounding in the sums of 0.1, and
    // the fade must stop at exactly 0 instead of going below it.
    for (int i = 0; i < 6; ++i)
        cloth.Advance(0.1f);
    EXPECT_EQ(cloth.GetFade(), 0.0f);
    EXPECT_FALSE(cloth.GetEnabled());
    // A disabled cloth must also unhook itself from the renderer, which would otherwise go on
    // using it.
    EXPECT_EQ(Get<SkinnedMeshRenderer>(gameObject).GetCloth(), nullptr);

    // Enabling fades in over 0.1 s.
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetFade(), 0.0f);
    cloth.Advance(0.05f);
    EXPECT_NEAR(cloth.GetFade(), 0.5f, 1e-5f);
    cloth.Advance(0.05f);
    EXPECT_EQ(cloth.GetFade(), 1.0f);

    // A root moving at a constant velocity adds the quadratic drag only; a stop adds its deceleration.
    cloth.SetWorldVelocityScale(0.5f);
    cloth.SetWorldAccelerationScale(1.0f);
    Transform& root = TransformOf(gameObject);
    const float dt = 0.1f;
    root.SetPosition(Vector3f(0.2f, 0.0f, 0.0f));
    cloth.Advance(dt); // starts moving at 2 m/s
    root.SetPosition(Vector3f(0.4f, 0.0f, 0.0f));
    // The velocity is 0.2 / 0.1 = 2 in both steps, so the acceleration from starting is gone by
    // the second. What remains is the drag against the motion: -0.5 * 2 * 2 = -2.
    cloth.Advance(dt);
    Vector3f a = cloth.GetKitCloth()->getExternalAcceleration();
    EXPECT_NEAR(a.x, -0.5f * 2.0f * 2.0f, 1e-3f);
    // The root did not move since the last call, so its velocity drops from 2 to 0. The drag goes
    // with it, and the cloth is thrown forward by 2 / 0.1 = 20.
    cloth.Advance(dt); // stops
    a = cloth.GetKitCloth()->getExternalAcceleration();
    EXPECT_NEAR(a.x, 2.0f / dt, 1e-2f);
}

// Sends a skinned buffer through one simulated frame. With no freedom to move, the particles must
// come back as they went in, apart from the change of frame.
TEST_F(ClothTest, SkinnedVerticesBecomeTheConstraintsAndResultsGoBackRotated)
{
    Mesh& mesh = NewMesh(ClothGrid());
    GameObject& gameObject = Make("Skinned", {"SkinnedMeshRenderer"});
    Get<SkinnedMeshRenderer>(gameObject).SetMesh(&mesh);
    AddComponentsByNames(gameObject, {"SkinnedCloth"});
    SkinnedCloth& cloth = Get<SkinnedCloth>(gameObject);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Every vertex held where the skinning put it.
    std::vector<ClothConstrainCoefficients> held(100);
    for (ClothConstrainCoefficients& c : held)
        c.maxDistance = 0.0f;
    // Takes a bare pointer without a count, so the array needs one entry for each of the cloth's
    // 100 vertices.
    cloth.SetCoefficients(held.data());

    // The root turned a quarter about Y: the skinned buffer (world orientation)
    // goes back into the root's frame.
    TransformOf(gameObject).SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    std::vector<Vector3f> buffer = ClothGrid().Points();
    // A quarter turn about Y takes (x, y, z) to (z, y, -x): the grid point (0.2, 0, 0.4) goes in
    // as (0.4, 1, -0.2) and has to come back as (0.2, 1, 0.4).
    for (Vector3f& p : buffer)
        p = Vector3f(p.z, 1.0f, -p.x);
    // The cloth keeps the buffer's address until the scenes are updated and writes the results
    // there, so the buffer must outlive that call.
    cloth.AfterSkinning(buffer.data(), nullptr, nullptr, sizeof(Vector3f));
    GetPhysicsManager().UpdateClothScenes(1.0f / 30.0f, 0.02f);
    ASSERT_TRUE(AllFinite(buffer, 100));
    const std::vector<Vector3f> points = ClothGrid().Points();
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR(buffer[i].x, points[i].x, 1e-4f) << i;
        EXPECT_NEAR(buffer[i].y, 1.0f, 1e-4f) << i;
        EXPECT_NEAR(buffer[i].z, points[i].z, 1e-4f) << i;
    }
    // The buffers were the frame's: a frame without a hand-over writes none.
    std::fill(buffer.begin(), buffer.end(), Vector3f(7.0f, 7.0f, 7.0f));
    GetPhysicsManager().UpdateClothScenes(1.0f / 30.0f, 0.02f);
    EXPECT_EQ(buffer[5], Vector3f(7.0f, 7.0f, 7.0f));
}

// An actor of any kind keeps the main scene, even a static one; once it is empty, a new scene is
// made with the same settings.
TEST_F(ClothTest, AnEmptiedMainSceneIsMadeAgainAKeptOneStays)
{
    NxScene* before = GetDynamicsScene();
    GameObject& box = Make("Kept", {"BoxCollider"});
    RecreateScenesIfEmpty();
    EXPECT_EQ(GetDynamicsScene(), before);
    DestroyObjectHighLevel(&box, true);
    m_Made.clear();
    // Checked through the old pointer while it is still valid. It must not be used after the next
    // call, which releases that scene.
    ASSERT_EQ(before->getNbActors(), 0u);
    RecreateScenesIfEmpty();
    NxScene* after = GetDynamicsScene();
    ASSERT_NE(after, nullptr);
    // The new scene has the manager's settings.
    EXPECT_EQ(after->getGravity(), GetPhysicsManager().GetGravity());
    GameObject& falling = Make("Falling", {"Rigidbody", "BoxCollider"}, Vector3f(0.0f, 5.0f, 0.0f));
    // Half a second of free fall is about 9.81 * 0.25 / 2 = 1.2, from 5 down to roughly 3.8, so
    // the new scene is really being stepped.
    Run(0.5f);
    EXPECT_LT(TransformOf(falling).GetPosition().y, 4.0f);
}

// Runs two skinned cloths for 30 frames of 1/30 s through the job scheduler and checks both
// results after the updates.
TEST_F(ClothTest, ClothScenesStepOnTheJobWorkersSideBySide)
{
    // Another test may have made the scheduler already; it is created just when there is none.
    if (GetJobScheduler() == nullptr)
        CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    // Two skinned cloths in two scenes (the second goes to the next free slot),
    // each freely falling but for its first row.
    std::vector<SkinnedCloth*> cloths;
    // Declared outside the loop because the cloths hold these addresses until the first update.
    // The outer vector has its full size from the start, so no buffer moves.
    std::vector<std::vector<Vector3f>> skinned(2, ClothGrid().Points());
    for (int k = 0; k < 2; ++k)
    {
        Mesh& mesh = NewMesh(ClothGrid());
        GameObject& gameObject = Make("Skinned", {"SkinnedMeshRenderer"});
        Get<SkinnedMeshRenderer>(gameObject).SetMesh(&mesh);
        AddComponentsByNames(gameObject, {"SkinnedCloth"});
        SkinnedCloth& cloth = Get<SkinnedCloth>(gameObject);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        std::vector<ClothConstrainCoefficients> coefficients(cloth.GetCoefficients().size());
        for (size_t i = 0; i < coefficients.size(); ++i)
        {
            // Zero holds the ten vertices of the first row to their skinned places; the others may
            // move up to 5 from theirs, more than they need in one second of falling.
            coefficients[i].maxDistance = i < 10 ? 0.0f : 5.0f;
            coefficients[i].collisionSphereRadius = 0.0f;
        }
        cloth.SetCoefficients(coefficients.data());
        // Longer than the 0.1 s fade-in, so the limits set above apply in full.
        cloth.Advance(1.0f);
        cloth.AfterSkinning(skinned[size_t(k)].data(), nullptr, nullptr, sizeof(Vector3f));
        cloths.push_back(&cloth);
    }
    if (GetClothScenes().size() > 1)
    {
        EXPECT_NE(cloths[0]->GetKitScene(), cloths[1]->GetKitScene());
    }
    for (int frame = 0; frame < 30; ++frame)
        GetPhysicsManager().UpdateClothScenes(1.0f / 30.0f, 0.02f);
    for (SkinnedCloth* cloth : cloths)
    {
        ASSERT_TRUE(AllFinite(cloth->GetPositionBuffer(), 100));
        // Vertex 0 belongs to the held row and stays at height 0, while vertex 99, the far corner,
        // has to have fallen by more than half a unit.
        EXPECT_NEAR(cloth->GetPositionBuffer()[0].y, 0.0f, 1e-4f);
        EXPECT_LT(cloth->GetPositionBuffer()[99].y, -0.5f);
    }
}
