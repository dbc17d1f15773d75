// Cloth of the kit: cooked meshes read back whole or not at all, and cloths
// that hang from shapes, fall, push bodies only when two-way, tear, keep to
// their skinned constraints, take forces and fall asleep.
#include <cmath>
#include "Runtime/Physics/MemoryStream.h"
#include "tests/Platform/PhysicsKit/KitTestScene.h"

namespace
{
// An n x n grid of particles spaced by `spacing`, in the XZ plane (horizontal)
// or the XY plane (hanging), its first row at `origin`.
struct Grid
{
    // Points are stored row by row, so particle (i, j) has index j * n + i; the tests pick
    // particles by that number. With n = 1 there is one point and no triangle.
    Grid(int n, float spacing, const Vector3f& origin, bool hanging)
        : n(n)
    {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                points.push_back(origin + (hanging ? Vector3f(float(i) * spacing, -float(j) * spacing, 0.0f)
                                                   : Vector3f(float(i) * spacing, 0.0f, float(j) * spacing)));
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
            {
                // Each cell gives two triangles, (a, c, b) and (b, c, d). In a 3 x 3 grid the
                // first cell has a = 0, b = 1, c = 3, d = 4 and yields 0 3 1 and 1 3 4. In the
                // horizontal layout this order makes the faces point up, along +Y. The indices are
                // 16-bit, so n may not exceed 256.
                const uint16_t a = uint16_t(j * n + i), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }
    int n;
    std::vector<Vector3f> points;
    std::vector<uint16_t> triangles;
};

// Fixture that cooks a Grid into a mesh and makes a cloth whose simulated state lands in the
// vectors and counters below. Tests step the scene and then read those members directly instead of
// asking the cloth.
class KitClothTest : public KitScene
{
protected:
    // Cooks into a memory stream and creates the mesh from that same stream, so each test also
    // goes through the serialized form. Returns null if cooking refuses the description.
    NxClothMesh* Cook(const Grid& grid, bool tearable)
    {
        NxClothMeshDesc desc;
        desc.numVertices = uint32_t(grid.points.size());
        desc.numTriangles = uint32_t(grid.triangles.size() / 3);
        desc.pointStrideBytes = sizeof(Vector3f);
        // Three 16-bit indices per triangle; this has to agree with NX_MF_16_BIT_INDICES in the
        // flags below.
        desc.triangleStrideBytes = 6;
        desc.points = grid.points.data();
        desc.triangles = grid.triangles.data();
        desc.flags = NX_MF_16_BIT_INDICES | (tearable ? uint32_t(NX_CLOTH_MESH_TEARABLE) : 0u);
        MemoryStream stream(nullptr, 0);
        if (!NxCookClothMesh(desc, stream))
            return nullptr;
        return sdk->createClothMesh(stream);
    }

    // A cloth of the grid writing into this fixture's buffers, with room for `capacity` times its particles.
    NxCloth* Make(const Grid& grid, uint32_t flags, bool tearable = false, int capacity = 1)
    {
        NxClothDesc desc;
        desc.clothMesh = Cook(grid, tearable);
        desc.flags = flags;
        // Tearing adds particles, so a cloth that may tear needs buffers larger than its mesh: a 6
        // x 6 grid with capacity 2 has room for 72 particles instead of 36.
        const size_t count = grid.points.size() * size_t(capacity);
        // The vectors are sized before their addresses are taken, since assign may move the
        // storage. For the same reason a test that calls Make again releases the previous cloth
        // first: the old one was given pointers into these same buffers.
        positions.assign(count, Vector3f(0.0f, 0.0f, 0.0f));
        normals.assign(count, Vector3f(0.0f, 0.0f, 0.0f));
        indices.assign(grid.triangles.size() * size_t(capacity), 0);
        parents.assign(count, 0);
        desc.meshData.verticesPosBegin = positions.data();
        desc.meshData.verticesNormalBegin = normals.data();
        desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = sizeof(Vector3f);
        desc.meshData.maxVertices = uint32_t(count);
        // The counters are written through these pointers, so the tests see the current number of
        // particles, indices and parents, which tearing can change.
        desc.meshData.numVerticesPtr = &vertexCount;
        desc.meshData.indicesBegin = indices.data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = uint32_t(indices.size());
        desc.meshData.numIndicesPtr = &indexCount;
        desc.meshData.parentIndicesBegin = parents.data();
        desc.meshData.parentIndicesByteStride = 2;
        desc.meshData.maxParentIndices = uint32_t(count);
        desc.meshData.numParentIndicesPtr = &parentCount;
        // Matches the 2-byte index stride above and the uint16_t element type of the vector.
        desc.meshData.flags = NX_MDF_16_BIT_INDICES;
        return scene->createCloth(desc);
    }

    // Looks only at the first vertexCount entries, because the buffers may be larger than the
    // cloth. With no vertices it returns true, so callers first assert that the cloth exists.
    bool AllFinite() const
    {
        for (uint32_t i = 0; i < vertexCount; ++i)
            if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z) ||
                !std::isfinite(normals[i].x))
                return false;
        return true;
    }

    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint16_t> indices;
    // For each particle, the index of the mesh particle it came from; it differs from the
    // particle's own index only for those made by tearing.
    std::vector<uint16_t> parents;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t parentCount = 0;
};
}

TEST_F(KitClothTest, ACookedMeshReadsBackWholeAndATruncatedOneNot)
{
    const Grid grid(3, 1.0f, Vector3f(), false);
    NxClothMeshDesc desc;
    desc.numVertices = uint32_t(grid.points.size());
    desc.numTriangles = uint32_t(grid.triangles.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 6;
    desc.points = grid.points.data();
    desc.triangles = grid.triangles.data();
    desc.flags = uint32_t(NX_MF_16_BIT_INDICES) | uint32_t(NX_CLOTH_MESH_TEARABLE);
    MemoryStream whole(nullptr, 0);
    ASSERT_TRUE(NxCookClothMesh(desc, whole));
    NxClothMesh* mesh = sdk->createClothMesh(whole);
    ASSERT_NE(mesh, nullptr);
    // 3 x 3 particles make 9 vertices, and 2 x 2 cells of two triangles make 8.
    EXPECT_EQ(mesh->getNbVertices(), 9u);
    EXPECT_EQ(mesh->getNbTriangles(), 8u);
    EXPECT_TRUE(mesh->isTearable());

    // Streams over the first bytes only: reads stop at their end.
    for (int cut : {0, 8, 24, 60, whole.GetWriteSize() - 1})
    {
        SCOPED_TRACE(cut);
        // The prefix is copied into a buffer of exactly that length, so the stream has nothing
        // beyond the cut. The last cut drops a single byte, which must be enough for the mesh to
        // be refused.
        std::vector<uint8_t> bytes(whole.GetBuffer(), whole.GetBuffer() + cut);
        MemoryStream part(bytes.data(), cut);
        EXPECT_EQ(sdk->createClothMesh(part), nullptr);
    }
    // A triangle naming a vertex past the end is not cooked.
    std::vector<uint16_t> bad = grid.triangles;
    // Changes the middle index of the second triangle from 3 to 9. Valid indices run from 0 to 8,
    // so 9 is the smallest wrong one; the rest of the description stays as it was when it cooked
    // successfully.
    bad[4] = 9;
    desc.triangles = bad.data();
    MemoryStream refused(nullptr, 0);
    EXPECT_FALSE(NxCookClothMesh(desc, refused));
}

TEST_F(KitClothTest, APinnedClothHangsWithoutNaNAndItsFreeRowsFallBelowTheBar)
{
    // A 10 x 10 horizontal cloth whose first row lies inside a thin static bar.
    const Grid grid(10, 0.2f, Vector3f(0.0f, 2.0f, 0.0f), false);
    // The bar covers z from -0.05 to 0.05 and x from -0.1 to 1.9. Row 0, at z = 0 and x from 0 to
    // 1.8, is inside it, while row 1 at z = 0.2 is outside, so attaching pins just the first ten
    // particles.
    NxActor* bar = MakeStaticBox(Vector3f(0.9f, 2.0f, 0.0f), Vector3f(1.0f, 0.05f, 0.05f));
    NxCloth* cloth = Make(grid, NX_CLF_GRAVITY | NX_CLF_BENDING | NX_CLF_DAMPING);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(vertexCount, 100u);
    // 9 x 9 cells, two triangles each, three indices per triangle: 81 * 6 = 486.
    EXPECT_EQ(indexCount, 486u);
    ASSERT_TRUE(cloth->attachToShape(bar->getShapes()[0], 0));
    for (int frame = 0; frame < 100; ++frame)
        Step(1.0f / 60.0f);
    ASSERT_TRUE(AllFinite());
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_NEAR(positions[size_t(i)].y, 2.0f, 1e-3f) << i;
        EXPECT_NEAR(positions[size_t(i)].z, 0.0f, 1e-3f) << i;
    }
    // The far row swings down from the bar, no farther than the cloth is long.
    for (int i = 90; i < 100; ++i)
    {
        // Particles 90 to 99 are the last row, which starts level with the bar and 1.8 m away from
        // it. The lower bound allows 20 percent stretch: 2.0 - 2.16 = -0.16.
        EXPECT_LT(positions[size_t(i)].y, 1.8f) << i;
        EXPECT_GT(positions[size_t(i)].y, 2.0f - 1.8f * 1.2f) << i;
    }
}

TEST_F(KitClothTest, GravityActsOnlyWithItsFlagAndAStaticClothStays)
{
    const struct
    {
        uint32_t flags;
        bool falls;
    } cases[] = {
        {NX_CLF_GRAVITY, true},
        {0, false},
        {NX_CLF_GRAVITY | NX_CLF_STATIC, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const Grid grid(4, 0.25f, Vector3f(0.0f, 5.0f, 0.0f), false);
        NxCloth* cloth = Make(grid, c.flags);
        ASSERT_NE(cloth, nullptr);
        // 30 steps make half a second, a fall of about 1.226 m. Integrating in steps of 1/60 s can
        // differ from the exact formula by roughly 9.81 * 0.5 / 60 / 2 = 0.04 m, which the
        // tolerance of 0.05 leaves room for.
        for (int i = 0; i < 30; ++i)
            Step(1.0f / 60.0f);
        // Free fall for half a second: 9.81 / 2 * 0.25 m.
        if (c.falls)
            EXPECT_NEAR(positions[0].y, 5.0f - 0.5f * 9.81f * 0.25f, 0.05f);
        else
            EXPECT_FLOAT_EQ(positions[0].y, 5.0f);
        scene->releaseCloth(*cloth);
    }
    EXPECT_EQ(scene->getNbCloths(), 0u);
}

TEST_F(KitClothTest, ABodyFeelsTheClothOnlyWhenTheCollisionIsTwoWay)
{
    // A floating box (no gravity on it) under a falling cloth.
    const struct
    {
        uint32_t flags;
        // A response of 0 must cancel the push even with the two-way flag set, so the flag and the
        // coefficient are both needed.
        float response;
        bool pushed;
    } cases[] = {
        {NX_CLF_GRAVITY, 1.0f, false},
        {NX_CLF_GRAVITY | NX_CLF_COLLISION_TWOWAY, 1.0f, true},
        {NX_CLF_GRAVITY | NX_CLF_COLLISION_TWOWAY, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.response);
        NxActor* box = MakeBox(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f), 0.1f);
        // With gravity off, any downward speed of the box can only come from the cloth.
        box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        // The grid spans 0 to 1 in x and z, exactly the top of the box, and starts 0.3 m above it.
        // That fall takes about a quarter of a second, so the 60 steps leave time for contact.
        const Grid grid(6, 0.2f, Vector3f(0.0f, 1.3f, 0.0f), false);
        NxCloth* cloth = Make(grid, c.flags);
        ASSERT_NE(cloth, nullptr);
        cloth->setThickness(0.05f);
        cloth->setCollisionResponseCoefficient(c.response);
        for (int i = 0; i < 60; ++i)
            Step(1.0f / 60.0f);
        if (c.pushed)
        {
            EXPECT_LT(box->getLinearVelocity().y, -0.01f);
        }
        else
        {
            // The cloth lies on the box, which has not moved.
            EXPECT_NEAR(box->getLinearVelocity().y, 0.0f, 1e-4f);
            EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 1e-4f);
            // Particle 14 is row 2, column 2, at x = z = 0.4, near the middle of the box top at y
            // = 1. The range leaves room for the thickness of 0.05.
            EXPECT_GT(positions[14].y, 0.95f);
            EXPECT_LT(positions[14].y, 1.1f);
        }
        // Both go before the next case, so each one starts without the other's cloth or box.
        scene->releaseCloth(*cloth);
        scene->releaseActor(*box);
    }
}

TEST_F(KitClothTest, AStretchedTearableClothSplitsParticlesAndKeepsItsTriangles)
{
    const Grid grid(6, 0.2f, Vector3f(0.0f, 2.0f, 0.0f), false);
    // As in the hanging test, only the first row, at z = 0, lies inside the bar.
    NxActor* bar = MakeStaticBox(Vector3f(0.5f, 2.0f, 0.0f), Vector3f(0.6f, 0.05f, 0.05f));
    const struct
    {
        uint32_t flags;
        bool tears;
    } cases[] = {
        {NX_CLF_GRAVITY | NX_CLF_TEARABLE, true},
        {NX_CLF_GRAVITY, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // The mesh is cooked tearable in both cases, so the cloth flag alone decides whether it
        // tears.
        NxCloth* cloth = Make(grid, c.flags, true, 2);
        ASSERT_NE(cloth, nullptr);
        cloth->setTearFactor(1.05f);
        ASSERT_TRUE(cloth->attachToShape(bar->getShapes()[0], 0));
        // The free corner is flung away.
        cloth->addDirectedForceAtPos(grid.points[35], Vector3f(0.0f, -40.0f, 20.0f), 0.3f, NX_VELOCITY_CHANGE);
        // The push is centred on the far corner, particle 35. Its radius of 0.3 also takes in
        // neighbours 34 and 29 at 0.2 and the diagonal one, 28, at 0.283, but nothing at 0.4.
        for (int i = 0; i < 20; ++i)
            Step(1.0f / 60.0f);
        ASSERT_TRUE(AllFinite());
        // Tearing duplicates particles and redirects triangle corners to them; it neither adds nor
        // removes triangles, so the index count stays at 5 * 5 * 2 * 3 = 150.
        EXPECT_EQ(indexCount, uint32_t(grid.triangles.size()));
        if (!c.tears)
        {
            EXPECT_EQ(vertexCount, 36u);
            scene->releaseCloth(*cloth);
            continue;
        }
        ASSERT_GT(vertexCount, 36u);
        // 72 is the room Make reserved: 36 particles times a capacity of 2.
        EXPECT_LE(vertexCount, 72u);
        EXPECT_EQ(parentCount, vertexCount);
        // Every particle made by tearing names a particle of the mesh, and
        // some triangles now use it.
        for (uint32_t i = 36; i < vertexCount; ++i)
        {
            // A particle split off another torn one must still name one of the original 36, not an
            // intermediate copy.
            EXPECT_LT(parents[i], 36u);
            bool used = false;
            for (uint32_t k = 0; k < indexCount; ++k)
                used = used || indices[k] == i;
            EXPECT_TRUE(used) << i;
        }
        for (uint32_t i = 0; i < 36; ++i)
            EXPECT_EQ(parents[i], i);
        scene->releaseCloth(*cloth);
    }
}

TEST_F(KitClothTest, SkinnedConstraintsHoldParticlesNearTheirPositions)
{
    // Without gravity, a cloth pulled down by its own acceleration; each
    // particle held within maxDistance of its target, or at it for 0.
    const Grid grid(4, 0.25f, Vector3f(0.0f, 1.0f, 0.0f), false);
    NxCloth* cloth = Make(grid, 0);
    ASSERT_NE(cloth, nullptr);
    std::vector<Vector3f> targets = grid.points;
    std::vector<Vector3f> up(targets.size(), Vector3f(0.0f, 1.0f, 0.0f));
    std::vector<NxClothConstrainCoefficients> coefficients(targets.size());
    for (size_t i = 0; i < coefficients.size(); ++i)
        coefficients[i].maxDistance = i == 0 ? 0.0f : 0.1f;
    cloth->setConstrainPositions(targets.data());
    cloth->setConstrainNormals(up.data());
    cloth->setConstrainCoefficients(coefficients.data());
    cloth->setExternalAcceleration(Vector3f(0.0f, -20.0f, 0.0f));
    for (int i = 0; i < 60; ++i)
        Step(1.0f / 60.0f);
    ASSERT_TRUE(AllFinite());
    EXPECT_NEAR(Magnitude(positions[0] - targets[0]), 0.0f, 1e-4f);
    for (size_t i = 1; i < targets.size(); ++i)
    {
        EXPECT_LE(Magnitude(positions[i] - targets[i]), 0.1f + 1e-4f) << i;
        // Without this lower limit a cloth that never moved would pass too: every free particle
        // has to use at least half of its 0.1 m allowance.
        EXPECT_LT(positions[i].y, targets[i].y - 0.05f) << i;
    }

    // A backstop behind every target (radius 1, touching it): the pull down
    // cannot take them below their targets any more.
    for (NxClothConstrainCoefficients& c : coefficients)
    {
        c.maxDistance = 0.1f;
        // The sphere lies on the side opposite the normal. For a target at y = 1 with its normal
        // up, the centre is at y = 0 and the top touches the target. Particle 0 loses its pin here
        // as well, since its maxDistance becomes 0.1.
        c.collisionSphereRadius = 1.0f;
        c.collisionSphereDistance = 0.0f;
    }
    cloth->setConstrainCoefficients(coefficients.data());
    // The cloth may have come to rest against its limits; waking it makes sure the new
    // coefficients are simulated.
    cloth->wakeUp(0.4f);
    for (int i = 0; i < 60; ++i)
        Step(1.0f / 60.0f);
    // The backstop is round, so a particle 0.1 m to the side can sit slightly lower: 1 - sqrt(1 -
    // 0.01) is about 0.005, within the 0.01 allowed.
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_GE(positions[i].y, targets[i].y - 0.01f) << i;
}

TEST_F(KitClothTest, AForceMovesOnlyTheParticlesWithinItsRadius)
{
    const Grid grid(5, 0.5f, Vector3f(0.0f, 1.0f, 0.0f), false);
    NxCloth* cloth = Make(grid, 0);
    ASSERT_NE(cloth, nullptr);
    // With no stretching stiffness the pushed particle does not drag its neighbours along, so
    // movement elsewhere would have to come from the force itself.
    cloth->setStretchingStiffness(0.0f);
    // The nearest neighbour is 0.5 away, well outside the radius of 0.1. A change of 6 m/s over
    // one step of 1/60 s is at most 0.1 m, hence the check for more than 0.05.
    cloth->addDirectedForceAtPos(grid.points[0], Vector3f(0.0f, 6.0f, 0.0f), 0.1f, NX_VELOCITY_CHANGE);
    Step(1.0f / 60.0f);
    EXPECT_GT(positions[0].y, 1.05f);
    EXPECT_NEAR(positions[24].y, 1.0f, 1e-3f);
}

TEST_F(KitClothTest, AClothAtRestFallsAsleepAndWakesWhenAsked)
{
    const Grid grid(3, 0.5f, Vector3f(0.0f, 1.0f, 0.0f), false);
    NxCloth* cloth = Make(grid, 0);
    ASSERT_NE(cloth, nullptr);
    EXPECT_FALSE(cloth->isSleeping());
    Run(1.0f, 1.0f / 60.0f);
    EXPECT_TRUE(cloth->isSleeping());
    // The wake-up has to follow, because a sleeping cloth would not start to fall. One step then
    // lowers it by only about 9.81 / 3600 = 0.003 m, so the test just checks for below 1.
    cloth->setFlags(NX_CLF_GRAVITY);
    cloth->wakeUp(0.4f);
    EXPECT_FALSE(cloth->isSleeping());
    Step(1.0f / 60.0f);
    EXPECT_LT(positions[0].y, 1.0f);
}

TEST_F(KitClothTest, BadValuesAreRefusedAndTheOldOnesKept)
{
    const Grid grid(3, 0.5f, Vector3f(), false);
    NxCloth* cloth = Make(grid, 0);
    ASSERT_NE(cloth, nullptr);
    cloth->setBendingStiffness(0.5f);
    // Of the four setter calls, this one and the two after it are refused: a stiffness above 1, a
    // tear factor below 1, and the tearable flag on a mesh cooked without it. Each reports one
    // error, which gives the three counted below.
    cloth->setBendingStiffness(1.5f);
    cloth->setTearFactor(0.5f);
    cloth->setFlags(NX_CLF_TEARABLE);
    EXPECT_EQ(cloth->getBendingStiffness(), 0.5f);
    // No tear factor was accepted before, so the value kept is the default of 1.5.
    EXPECT_EQ(cloth->getTearFactor(), 1.5f);
    EXPECT_EQ(cloth->getFlags(), 0u);
    EXPECT_EQ(output.errors.size(), 3u);

    // A default description names no mesh. This comes after the error count, so whatever
    // createCloth reports here does not affect it.
    NxClothDesc desc;
    EXPECT_FALSE(desc.isValid());
    EXPECT_EQ(scene->createCloth(desc), nullptr);
}

TEST_F(KitClothTest, PressureInflatesAClosedClothAndLeavesAFlatOneFinite)
{
    // An octahedron, wound outwards, with and without pressure; a flat cloth with it.
    Grid octahedron(1, 1.0f, Vector3f(), false);
    // The one-point grid is only a container here; Make and Cook read just the points and
    // triangles, so both can be replaced.
    octahedron.points = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                         Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    octahedron.triangles = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
    float extent[2];
    for (int pressed = 0; pressed < 2; ++pressed)
    {
        NxCloth* cloth = Make(octahedron, pressed != 0 ? uint32_t(NX_CLF_PRESSURE) : 0u);
        ASSERT_NE(cloth, nullptr);
        // Set in both runs, so that only NX_CLF_PRESSURE makes the difference. The low stretching
        // stiffness then lets the surface give way.
        cloth->setPressure(2000.0f);
        cloth->setStretchingStiffness(0.05f);
        for (int i = 0; i < 30; ++i)
            Step(1.0f / 60.0f);
        ASSERT_TRUE(AllFinite());
        extent[pressed] = positions[0].x - positions[1].x;
        scene->releaseCloth(*cloth);
    }
    // Vertices 0 and 1 are the opposite tips at x = 1 and x = -1, so the unpressed width is 2.
    EXPECT_NEAR(extent[0], 2.0f, 1e-3f);
    EXPECT_GT(extent[1], 2.05f);

    // A flat sheet encloses no volume, the degenerate case for a pressure computed from volume. It
    // must stay finite and in its plane; particle 5 is an inner one, row 1, column 1.
    const Grid flat(4, 0.25f, Vector3f(), false);
    NxCloth* cloth = Make(flat, NX_CLF_PRESSURE);
    ASSERT_NE(cloth, nullptr);
    for (int i = 0; i < 30; ++i)
        Step(1.0f / 60.0f);
    ASSERT_TRUE(AllFinite());
    EXPECT_FLOAT_EQ(positions[5].y, 0.0f);
}
