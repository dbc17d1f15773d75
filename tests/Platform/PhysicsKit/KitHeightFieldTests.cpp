// Height fields: the samples come back as given, rays meet the surface the
// cells' diagonal cuts, holes let rays and bodies through, triangle materials
// reach contacts and hits, and reloads and rectangle replacements keep the
// field and its shapes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
#include "tests/Platform/PhysicsKit/KitTestScene.h"

namespace
{
// Bit 23, between the two material fields. Word sets it for each sample, and Surface assumes the
// one diagonal that goes with it.
constexpr uint32_t kTessFlag = 0x800000u;

// Packs a sample: height in the low 16 bits, the first material from bit 16, the second from bit
// 24. Word(100, 1, 1) is 0x01810064. The first material must stay below 128 or it runs into the
// flag.
uint32_t Word(int16_t height, uint32_t material0 = 0, uint32_t material1 = 0)
{
    // The height goes through uint16_t first; otherwise a negative one would extend its sign over
    // the materials, -1 giving 0xFFFFFFFF where 0x0000FFFF is wanted.
    return uint32_t(uint16_t(height)) | (material0 << 16) | kTessFlag | (material1 << 24);
}

// A field of rows x columns samples (row after row) from a height function.
struct Grid
{
    uint32_t rows, columns;
    std::vector<uint32_t> samples;

    template<class F>
    Grid(uint32_t r, uint32_t c, F height)
        : rows(r)
        , columns(c)
    {
        // Rows are the outer loop, so sample (i, j) sits at i * columns + j. Heights are cut to 16
        // bits, so the function has to stay within -32768 to 32767.
        for (uint32_t i = 0; i < rows; ++i)
            for (uint32_t j = 0; j < columns; ++j)
                samples.push_back(Word(int16_t(height(i, j))));
    }
    // The description points at this grid's samples, so the grid must live, and its vector must
    // not grow, while the description is in use.
    NxHeightFieldDesc Desc() const
    {
        NxHeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.sampleStride = 4;
        desc.samples = samples.data();
        desc.convexEdgeThreshold = 4.0f;
        return desc;
    }
    // The surface at (row, column) coordinates on the triangle the diagonal
    // from (r, c) to (r + 1, c + 1) makes, in height units.
    double Surface(double x, double z) const
    {
        // A point on the last row or column is put in the last cell: x = 32 with 33 rows gives r =
        // 31 and tx = 1. Coordinates must not be negative, and the grid needs at least two rows
        // and columns.
        const uint32_t r = std::min(uint32_t(x), rows - 2), c = std::min(uint32_t(z), columns - 2);
        const double tx = x - r, tz = z - c;
        // Masks off the materials and the flag, then goes through int16_t to get the sign back.
        auto h = [&](uint32_t i, uint32_t j) { return double(int16_t(samples[i * columns + j] & 0xFFFF)); };
        // This triangle has the corner (r + 1, c): go along the row edge first, then across. With
        // heights 0, 10 and 30 at (r, c), (r + 1, c) and (r + 1, c + 1), tx = 0.5 and tz = 0.25
        // give 5 + 5 = 10.
        if (tx > tz)
            return h(r, c) + tx * (h(r + 1, c) - h(r, c)) + tz * (h(r + 1, c + 1) - h(r + 1, c));
        // The other triangle, through (r, c + 1). On the diagonal itself tx equals tz and both
        // formulas agree, so the strict comparison above loses nothing.
        return h(r, c) + tx * (h(r + 1, c + 1) - h(r, c + 1)) + tz * (h(r, c + 1) - h(r, c));
    }
};

// Smooth waves between 50 and 550 with jumps of 0 to 70 on top, so neighbouring cells differ and a
// wrong diagonal would show. The result always fits a sample.
int Hills(uint32_t i, uint32_t j)
{
    return int(300.0 + 250.0 * std::sin(i * 0.37) * std::cos(j * 0.23) + 7.0 * ((i * 31 + j * 17) % 11));
}

// The actor description holds the address of the shape member beside it. A copy would still point
// into the original, so an object of this type is used where it was made.
struct Placed
{
    NxHeightFieldShapeDesc shape;
    NxActorDesc actor;
    Placed(NxHeightField& field, const Vector3f& position, float heightScale, float rowScale, float columnScale)
    {
        shape.heightField = &field;
        shape.heightScale = heightScale;
        shape.rowScale = rowScale;
        shape.columnScale = columnScale;
        // Triangles with material 1 are holes in the fields placed here, so a solid surface must
        // not use that index.
        shape.holeMaterial = 1;
        actor.shapes.push_back(&shape);
        actor.globalPose.t = position;
    }
};

class KitHeightField : public KitScene
{
protected:
    NxActor* Place(NxHeightField& field, const Vector3f& position, float heightScale, float rowScale, float columnScale,
                   NxMaterialIndex material = 0)
    {
        Placed placed(field, position, heightScale, rowScale, columnScale);
        // Setting the material after construction still works, because the actor description
        // refers to this very shape description.
        placed.shape.materialIndex = material;
        return scene->createActor(placed.actor);
    }
    // Casts straight down from y = 500, so the surfaces under test must lie below that. The hit is
    // meaningful only when this returns true.
    bool Down(float x, float z, NxRaycastHit& hit) const
    {
        return scene->raycastClosestShape(NxRay(Vector3f(x, 500.0f, z), Vector3f(0, -1, 0)), NX_ALL_SHAPES, hit) != nullptr;
    }
};
}

TEST_F(KitHeightField, TheSamplesComeBackAsGiven)
{
    // Different numbers of rows and columns make an exchange of the two visible.
    const Grid grid(5, 7, Hills);
    NxHeightField* field = sdk->createHeightField(grid.Desc());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(sdk->getNbHeightFields(), 1u);
    EXPECT_EQ(field->getNbRows(), 5u);
    EXPECT_EQ(field->getNbColumns(), 7u);
    EXPECT_EQ(field->getSample(3, 6), grid.samples[3 * 7 + 6]);
    // Row 5 is one past the last; a sample outside the field reads as 0.
    EXPECT_EQ(field->getSample(5, 0), 0u);
    NxHeightFieldDesc saved;
    field->saveToDesc(saved);
    EXPECT_EQ(saved.sampleStride, 4u);
    EXPECT_EQ(saved.convexEdgeThreshold, 4.0f);
    // The samples are compared before the field is released, since the saved description has only
    // a pointer to them.
    EXPECT_EQ(std::memcmp(saved.samples, grid.samples.data(), grid.samples.size() * 4), 0);
    sdk->releaseHeightField(*field);
    EXPECT_EQ(sdk->getNbHeightFields(), 0u);
}

TEST_F(KitHeightField, InvalidDescriptionsMakeNoField)
{
    const Grid grid(4, 4, Hills);
    struct Case
    {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*spoil)(NxHeightFieldDesc&);
    };
    const Case cases[] = {
        {"one row", [](NxHeightFieldDesc& d) { d.nbRows = 1; }},
        {"no samples", [](NxHeightFieldDesc& d) { d.samples = nullptr; }},
        {"short stride", [](NxHeightFieldDesc& d) { d.sampleStride = 2; }},
        {"too many columns", [](NxHeightFieldDesc& d) { d.nbColumns = 9000; }},
        {"infinite threshold", [](NxHeightFieldDesc& d) { d.convexEdgeThreshold = INFINITY; }},
    };
    for (const Case& c : cases)
    {
        // A fresh valid description each round means that only the one spoiled value can cause the
        // refusal.
        NxHeightFieldDesc desc = grid.Desc();
        c.spoil(desc);
        EXPECT_EQ(sdk->createHeightField(desc), nullptr) << c.what;
    }
    // Each refusal reports exactly one error.
    EXPECT_EQ(output.errors.size(), std::size(cases));
    NxHeightField* field = sdk->createHeightField(grid.Desc());
    NxHeightFieldDesc bad = grid.Desc();
    bad.nbRows = 0;
    // A refused reload must leave the old contents in place, hence still 4 rows below.
    EXPECT_FALSE(field->loadFromDesc(bad));
    EXPECT_EQ(field->getNbRows(), 4u);
}

// Rays at random points of a scaled, placed field meet the surface its cells'
// diagonals make, computed here from the samples.
TEST_F(KitHeightField, RaysMeetTheTriangulatedSurface)
{
    const Grid grid(33, 41, Hills);
    NxHeightField* field = sdk->createHeightField(grid.Desc());
    const Vector3f position(-20.0f, 3.0f, 7.5f);
    const float heightScale = 0.05f, rowScale = 1.5f, columnScale = 0.75f;
    NxActor* actor = Place(*field, position, heightScale, rowScale, columnScale);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(field->getReferenceCount(), 1u);
    NxHeightFieldShape* shape = actor->getShapes()[0]->isHeightField();
    ASSERT_NE(shape, nullptr);
    // A fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 200; ++i)
    {
        // x counts rows and z counts columns: 33 by 41 samples span 32 by 40 cells.
        const double x = u(random) * 32.0, z = u(random) * 40.0;
        // From grid to world: scale, then shift. Row 10 lies at -20 + 10 * 1.5 = -5, and column 10
        // at 7.5 + 10 * 0.75 = 15.
        const float wx = position.x + float(x) * rowScale, wz = position.z + float(z) * columnScale;
        NxRaycastHit hit;
        ASSERT_TRUE(Down(wx, wz, hit)) << x << ", " << z;
        // A sample height of 300 comes to 3 + 300 * 0.05 = 18 in the world.
        const double expected = position.y + grid.Surface(x, z) * heightScale;
        EXPECT_NEAR(hit.worldImpact.y, expected, 1e-3) << x << ", " << z;
        // This call works in the shape's own space: the coordinates are scaled but not shifted,
        // and the result leaves out position.y.
        EXPECT_NEAR(shape->getHeightAtShapePoint(float(x) * rowScale, float(z) * columnScale), grid.Surface(x, z) * heightScale,
                    1e-3);
        EXPECT_GT(hit.worldNormal.y, 0.0f);
        EXPECT_EQ(hit.shape, shape);
    }
    // Outside the grid the ray misses.
    NxRaycastHit hit;
    EXPECT_FALSE(Down(position.x - 1.0f, position.z + 3.0f, hit));
    // The columns end at 7.5 + 40 * 0.75 = 37.5, and the ray goes down half a unit past that.
    EXPECT_FALSE(Down(position.x + 3.0f, position.z + 40.0f * columnScale + 0.5f, hit));
}

TEST_F(KitHeightField, HolesLetRaysAndBodiesThrough)
{
    Grid grid(9, 9, [](uint32_t, uint32_t) { return 100; });
    // Both triangles of cells (2..3, 2..3) carry the hole material 1.
    for (uint32_t i = 2; i <= 3; ++i)
        for (uint32_t j = 2; j <= 3; ++j)
            grid.samples[i * 9 + j] = Word(100, 1, 1);
    NxHeightField* field = sdk->createHeightField(grid.Desc());
    ASSERT_NE(Place(*field, Vector3f(0, 0, 0), 0.01f, 1.0f, 1.0f), nullptr);
    NxRaycastHit hit;
    // A sample's materials belong to the cell that starts at it, so cell (1, 1) is still solid
    // although its far corner is the first hole sample.
    ASSERT_TRUE(Down(1.5f, 1.5f, hit));
    EXPECT_NEAR(hit.worldImpact.y, 1.0f, 1e-4f);
    EXPECT_FALSE(Down(2.5f, 3.5f, hit));
    // A floor below catches what falls through.
    MakeStaticBox(Vector3f(4, -5, 4), Vector3f(10, 0.5f, 10));
    // The holes open the square from 2 to 4 on both axes. This sphere falls through its middle
    // with 0.7 to spare on each side.
    NxActor* through = MakeSphere(Vector3f(3.0f, 3.0f, 3.0f), 0.3f, 1.0f);
    NxActor* resting = MakeSphere(Vector3f(6.0f, 3.0f, 6.0f), 0.3f, 1.0f);
    Run(3.0f, 1.0f / 60.0f);
    // The floor's top is at -4.5 and the radius is 0.3, hence -4.2. The other sphere stays on the
    // field at 1.0 + 0.3.
    EXPECT_NEAR(through->getGlobalPosition().y, -4.2f, 0.05f);
    EXPECT_NEAR(resting->getGlobalPosition().y, 1.3f, 0.05f);
}

// Contacts take the material of the triangle touched, not the shape's.
TEST_F(KitHeightField, ContactsAndHitsUseTheTrianglesMaterial)
{
    NxMaterialDesc bouncy;
    bouncy.restitution = 1.0f;
    bouncy.restitutionCombineMode = NX_CM_MAX;
    NxMaterialDesc dead;
    dead.restitutionCombineMode = NX_CM_MIN;
    // The order of creation matters: the first material made gets index 1, which Placed treats as
    // a hole. Making the bouncy one first would turn the whole field into holes.
    const NxMaterialIndex deadIndex = scene->createMaterial(dead)->getMaterialIndex();
    const NxMaterialIndex bouncyIndex = scene->createMaterial(bouncy)->getMaterialIndex();
    const Grid grid(5, 5, [](uint32_t, uint32_t) { return 0; });
    // The grid's constructor writes material 0 only, so the words with materials are built apart
    // and put into the description in its place.
    std::vector<uint32_t> words(grid.samples.size(), Word(0, bouncyIndex, bouncyIndex));
    NxHeightFieldDesc desc = grid.Desc();
    desc.samples = words.data();
    NxHeightField* field = sdk->createHeightField(desc);
    // A 5 by 5 field is 4 units wide, so this shift puts its middle under the ball. The shape gets
    // the dead material to tell the two sources apart.
    Place(*field, Vector3f(-2, 0, -2), 1.0f, 1.0f, 1.0f, deadIndex);
    NxRaycastHit hit;
    ASSERT_TRUE(Down(0.3f, 0.6f, hit));
    EXPECT_EQ(hit.materialIndex, bouncyIndex);
    NxActor* ball = MakeSphere(Vector3f(0, 2, 0), 0.25f, 1.0f);
    float highest = 0.0f;
    bool touched = false;
    for (int i = 0; i < 120; ++i)
    {
        Step(1.0f / 60.0f);
        const float y = ball->getGlobalPosition().y;
        // At rest the centre would be at 0.25, so below 0.4 the ball is about to touch or has
        // touched. Without this gate the starting height of 2 would count as the highest point.
        touched = touched || y < 0.4f;
        if (touched)
            highest = std::max(highest, y);
    }
    // It comes back up most of the way; on the shape's own material it would stay down.
    EXPECT_GT(highest, 1.2f);
}

TEST_F(KitHeightField, ReplacedRectanglesAndReloadsKeepTheField)
{
    Grid grid(17, 17, [](uint32_t, uint32_t) { return 200; });
    NxHeightField* field = sdk->createHeightField(grid.Desc());
    NxActor* actor = Place(*field, Vector3f(0, 0, 0), 0.01f, 1.0f, 1.0f);
    NxRaycastHit hit;
    ASSERT_TRUE(Down(8.5f, 8.2f, hit));
    EXPECT_NEAR(hit.worldImpact.y, 2.0f, 1e-4f);

    // Rows 8..9 and columns 8..10 go lower (inside the range) and higher (past
    // it): both show at once.
    const uint32_t rectangle[2][3] = {{Word(100), Word(100), Word(100)}, {Word(100), Word(100), Word(900)}};
    // The arguments are first row, first column, row count, column count and the bytes from one
    // row of the rectangle to the next, here 12.
    ASSERT_TRUE(field->updateSamples(8, 8, 2, 3, sizeof(rectangle[0]), rectangle));
    // The same change is made in the test's own grid, so that Surface gives the new expected
    // heights.
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            grid.samples[(8 + i) * 17 + 8 + j] = rectangle[i][j];
    EXPECT_EQ(field->getSample(9, 10), Word(900));
    // The points fall inside the lowered part, beside the raised sample, on its slope and on
    // untouched ground. At (9.7, 10.2) the height is 900 - 0.7 * 700 = 410, so 4.1 in the world.
    for (const Vector3f& at : {Vector3f(8.5f, 0, 8.2f), Vector3f(9.0f, 0, 9.9f), Vector3f(9.7f, 0, 10.2f), Vector3f(2, 0, 2)})
    {
        ASSERT_TRUE(Down(at.x, at.z, hit));
        EXPECT_NEAR(hit.worldImpact.y, grid.Surface(at.x, at.z) * 0.01, 1e-4) << at.x << ", " << at.z;
    }
    // Two rows from row 16 would need row 17, and the last one is 16.
    EXPECT_FALSE(field->updateSamples(16, 0, 2, 1, 4, rectangle));
    // Three samples need 12 bytes to a row, so a stride of 8 is too short.
    EXPECT_FALSE(field->updateSamples(0, 0, 1, 3, 8, rectangle));

    // A reload to another size keeps the handle and the shape on it.
    const Grid larger(33, 9, [](uint32_t i, uint32_t) { return int(i) * 10; });
    ASSERT_TRUE(field->loadFromDesc(larger.Desc()));
    EXPECT_EQ(sdk->getNbHeightFields(), 1u);
    EXPECT_EQ(actor->getShapes()[0]->isHeightField()->getHeightField().getNbRows(), 33u);
    // Row 20 has height 200, which the shape's unchanged scale of 0.01 turns into 2.0.
    ASSERT_TRUE(Down(20.0f, 4.0f, hit));
    EXPECT_NEAR(hit.worldImpact.y, 2.0f, 1e-4f);
    // The reload left 9 columns, so the field now ends at z = 8.
    EXPECT_FALSE(Down(20.0f, 10.0f, hit));

    // Still in use: not released.
    sdk->releaseHeightField(*field);
    EXPECT_EQ(sdk->getNbHeightFields(), 1u);
    // Two refused updates and the refused release make three errors.
    EXPECT_EQ(output.errors.size(), 3u);
    // Releasing the actor takes away the last reference, and only then does the field's release
    // succeed.
    scene->releaseActor(*actor);
    EXPECT_EQ(field->getReferenceCount(), 0u);
    sdk->releaseHeightField(*field);
    EXPECT_EQ(sdk->getNbHeightFields(), 0u);
}

TEST_F(KitHeightField, BodiesRestOnTheSurface)
{
    const Grid grid(17, 17, [](uint32_t i, uint32_t j) { return 500 + int(i) * 20 + int(j) * 5; });
    NxHeightField* field = sdk->createHeightField(grid.Desc());
    Place(*field, Vector3f(10, -3, 10), 0.01f, 2.0f, 2.0f);
    // The box starts over row 8, column 8, where the height is 500 + 160 + 40 = 700 and the
    // surface lies at -3 + 7 = 4.
    NxActor* box = MakeBox(Vector3f(26.0f, 8.0f, 26.0f), Vector3f(0.5f, 0.5f, 0.5f), 1.0f);
    Run(2.0f, 1.0f / 60.0f);
    // On a gentle slope, resting: its centre about half a unit above the plane under it.
    const Vector3f p = box->getGlobalPosition();
    // Undoes the placement, shift first and then scale, to get back to grid coordinates under the
    // box's present centre.
    const double surface = -3.0 + grid.Surface((p.x - 10.0) / 2.0, (p.z - 10.0) / 2.0) * 0.01;
    // The height is measured straight up, not along the normal. On this slope that makes about
    // 0.503, which the tolerance covers.
    EXPECT_NEAR(p.y - surface, 0.5, 0.06);
    NxHeightFieldShapeDesc saved;
    // The field's actor was created before the box, so it is the first in the scene's list.
    scene->getActors()[0]->getShapes()[0]->isHeightField()->saveToDesc(saved);
    EXPECT_EQ(saved.heightField, field);
    EXPECT_EQ(saved.rowScale, 2.0f);
    EXPECT_EQ(saved.holeMaterial, 1u);
}
