// Polygon colliders: concave and nested paths cut into convex pieces (odd
// winding), what a first path too short or a degenerate outline gives,
// primitives and the sprite's outline as paths; a layer change or an
// ignored pair lets go of every piece.
#include <algorithm>
#include <box2d/box2d.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Feeds outlines to a polygon collider and checks the convex fixtures that come out, through their
// count, area, error state and point tests. MakePolygon builds the collider on a game object
// without a body, which the base fixture destroys in TearDown. Most cases look at the shapes
// straight after setting the paths, without a step. The last case puts the collider on a moving
// body and runs the simulation, because contacts appear and vanish only while stepping.
class PolygonCollider2DTest : public Physics2DTest
{
protected:
    // The count is set first so that every index given to SetPath exists. An empty list leaves the
    // collider with no path at all, and the tests that pass one supply the outline by other means.
    PolygonCollider2D& MakePolygon(const std::vector<std::vector<Vector2f>>& paths)
    {
        PolygonCollider2D& polygon = Get<PolygonCollider2D>(Make("Polygon", {"PolygonCollider2D"}));
        polygon.SetPathCount(int(paths.size()));
        for (size_t i = 0; i < paths.size(); ++i)
            polygon.SetPath(int(i), paths[i].data(), paths[i].size());
        return polygon;
    }
};

const std::vector<Vector2f> kSquare = {Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2)};
// Wound in the same direction as kSquare, so the centre has a winding number of 2. Under the odd
// rule that is outside, while a non-zero rule would fill the hole.
const std::vector<Vector2f> kInnerSquare = {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)};

TEST_F(PolygonCollider2DTest, ANewColliderIsAPentagon)
{
    PolygonCollider2D& polygon = MakePolygon({});
    // MakePolygon({}) removed the paths, so the pentagon checked below comes from Reset.
    polygon.Reset();
    ASSERT_EQ(polygon.GetPolygon().GetPathCount(), 1u);
    const Polygon2D::Path& path = polygon.GetPolygon().GetPath(0);
    ASSERT_EQ(path.size(), 5u);
    EXPECT_EQ(path[0], Vector2f(0, 1));
}

TEST_F(PolygonCollider2DTest, AConcaveOutlineBecomesSeveralConvexPieces)
{
    // An L of three unit squares.
    PolygonCollider2D& polygon =
        MakePolygon({{Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)}});
    EXPECT_GE(polygon.GetShapeCount(), 2);
    EXPECT_EQ(polygon.GetErrorState(), kNoColliderError);
    float area = 0.0f;
    for (const b2Fixture* fixture : polygon.GetFixtures())
    {
        const b2PolygonShape* piece = static_cast<const b2PolygonShape*>(fixture->GetShape());
        // Box2D allows at most eight vertices in one polygon by default.
        EXPECT_LE(piece->m_count, 8);
        b2MassData mass;
        // With a density of 1 the mass equals the area. The sum would exceed 3 if pieces
        // overlapped and fall short if a part of the outline were lost.
        piece->ComputeMass(&mass, 1.0f);
        area += mass.mass;
    }
    EXPECT_NEAR(area, 3.0f, 1e-4f);
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(0.5f, 1.5f)));
    // Inside the outline's bounding square but in the corner that the L leaves open.
    EXPECT_FALSE(polygon.OverlapPoint(Vector2f(1.5f, 1.5f)));
}

TEST_F(PolygonCollider2DTest, ANestedPathCutsAHole)
{
    PolygonCollider2D& polygon = MakePolygon({kSquare, kInnerSquare});
    // No convex piece can touch two sides of the hole from outside at their middles, so a frame
    // needs at least four.
    EXPECT_GE(polygon.GetShapeCount(), 4);
    EXPECT_FALSE(polygon.OverlapPoint(Vector2f(0, 0)));
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(1.5f, 0)));
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(-1.5f, -1.5f)));
}

TEST_F(PolygonCollider2DTest, TheFirstPathDecidesWhetherThereIsAShape)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<Vector2f>> paths;
        int shapes;
        int error;
    };
    // A missing or too short first path gives no shape and counts as no error, even when a valid
    // square follows it. The sliver has enough points but yields no usable piece, and that is
    // reported as a failure.
    const Case cases[] = {
        {"no path", {}, 0, kNoColliderError},
        {"short first path", {{Vector2f(0, 0), Vector2f(1, 0)}, kSquare}, 0, kNoColliderError},
        {"a square", {kSquare}, 1, kNoColliderError},
        // Every piece welds away: nothing Box2D takes is left.
        {"a sliver", {{Vector2f(0, 0), Vector2f(0.01f, 0), Vector2f(0.01f, 0.01f)}}, 0, kColliderShapeCreationFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PolygonCollider2D& polygon = MakePolygon(c.paths);
        EXPECT_EQ(polygon.GetShapeCount(), c.shapes);
        EXPECT_EQ(polygon.GetErrorState(), c.error);
        // Destroys this row's collider so that the rows do not pile up in the world.
        TearDown();
    }
}

TEST_F(PolygonCollider2DTest, PiecesBox2DWouldRefuseAreDroppedAndSaid)
{
    // A square with a needle too thin to keep.
    PolygonCollider2D& polygon = MakePolygon({{Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(6, 1.01f),
                                               Vector2f(2, 1.02f), Vector2f(2, 2), Vector2f(0, 2)}});
    EXPECT_GE(polygon.GetShapeCount(), 1);
    // This state means that some pieces were dropped and others kept; when none is left the state
    // is kColliderShapeCreationFailed, as for the sliver above.
    EXPECT_EQ(polygon.GetErrorState(), kColliderShapesRemoved);
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(1, 1)));
}

TEST_F(PolygonCollider2DTest, PrimitivesRunClockwiseFromTheTop)
{
    PolygonCollider2D& polygon = MakePolygon({});
    polygon.CreatePrimitive(4, Vector2f(1, 1), Vector2f(0, 0));
    const Polygon2D::Path& path = polygon.GetPolygon().GetPath(0);
    const Vector2f expected[4] = {Vector2f(0, 1), Vector2f(1, 0), Vector2f(0, -1), Vector2f(-1, 0)};
    ASSERT_EQ(path.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // The tolerance allows for rounding in coordinates that are zero only in exact arithmetic.
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-6f) << i;
    }
    EXPECT_EQ(polygon.GetShapeCount(), 1);
    polygon.CreatePrimitive(3, Vector2f(2, 1), Vector2f(5, 5));
    // The top point (0, 1) is scaled by (2, 1) and then moved by (5, 5), which gives (5, 6).
    EXPECT_EQ(polygon.GetPolygon().GetPath(0)[0], Vector2f(5, 6));
    // The triangle replaces the diamond's path; adding to it would give 7 points.
    EXPECT_EQ(polygon.GetTotalPointCount(), 3);
}

TEST_F(PolygonCollider2DTest, ASpritesOutlineBecomesThePaths)
{
    RecordingGfxDevice device;
    // Installed before the texture is created, and taken out again only after the texture is
    // destroyed.
    SetGfxDevice(&device);
    // A 64 x 64 sprite whose visible pixels form a ring: an outline with a hole.
    Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1));
    std::vector<ColorRGBA32> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Measured from pixel centres, hence the half, with the ring's centre at (32, 32).
            const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
            // Squared distances are compared with squared radii, 14 and 28 pixels, so no square
            // root is needed.
            const float r2 = dx * dx + dy * dy;
            pixels[y * 64 + x] = ColorRGBA32(255, 255, 255, r2 < 28.0f * 28.0f && r2 > 14.0f * 14.0f ? 255 : 0);
        }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    Sprite* sprite = static_cast<Sprite*>(NewObjectForFactory<Sprite>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(sprite);
    sprite->Reset();
    // The pivot in the middle puts the ring's centre at the collider's origin. At 32 pixels a unit
    // its radii are 0.4375 and 0.875 units, so the point tested at 0.65 (20.8 pixels) lies within
    // the ring.
    sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 32.0f, 0, kSpriteMeshTypeTight, Vector4f());

    PolygonCollider2D& polygon = MakePolygon({});
    ASSERT_TRUE(polygon.SetPathsFromSprite(*sprite));
    // One path for the outer edge and one for the hole.
    EXPECT_EQ(polygon.GetPolygon().GetPathCount(), 2u);
    EXPECT_GT(polygon.GetShapeCount(), 2);
    // Two units across at 32 pixels a unit: the ring holds the collider, its middle does not.
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(0.65f, 0)));
    EXPECT_FALSE(polygon.OverlapPoint(Vector2f(0, 0)));
    DestroyObject(sprite);
    DestroyObject(texture);
    // The device is a local object, so the global pointer must be cleared before the function
    // returns.
    SetGfxDevice(nullptr);
}

TEST_F(PolygonCollider2DTest, ALayerChangeOrAnIgnoredPairLetsGoOfEveryPiece)
{
    GameObject& floor = MakeBox("Floor", Vector3f(0, -0.5f, 0), Vector2f(10, 1), false);
    // An arch: its two feet are in different convex pieces.
    GameObject& arch = Make("Arch", {"Rigidbody2D", "PolygonCollider2D"}, Vector3f(0, 0.01f, 0));
    PolygonCollider2D& polygon = Get<PolygonCollider2D>(arch);
    const Vector2f outline[8] = {Vector2f(-2, 0), Vector2f(-1, 0), Vector2f(-1, 1), Vector2f(1, 1),
                                 Vector2f(1, 0),  Vector2f(2, 0),  Vector2f(2, 2),  Vector2f(-2, 2)};
    polygon.SetPoints(outline, 8);
    ASSERT_GE(polygon.GetShapeCount(), 2);
    // Box2D does not update contacts between a sleeping body and a static one, so the arch is kept
    // awake while it rests.
    Get<Rigidbody2D>(arch).SetSleepMode(kRigidbodyNeverSleep);
    const auto touchingPieces = [&]() {
        int pieces = 0;
        for (b2Contact* contact = GetPhysics2DWorld()->GetContactList(); contact != nullptr; contact = contact->GetNext())
        {
            const std::vector<b2Fixture*>& mine = polygon.GetFixtures();
            const bool a = std::find(mine.begin(), mine.end(), contact->GetFixtureA()) != mine.end();
            const bool b = std::find(mine.begin(), mine.end(), contact->GetFixtureB()) != mine.end();
            // The world's list also holds pairs whose bounds merely overlap, hence IsTouching.
            // Requiring exactly one side to be a piece of this polygon leaves out contacts between
            // other colliders.
            pieces += contact->IsTouching() && a != b;
        }
        return pieces;
    };
    Step(20);
    // At least one contact for each foot; with a single touching piece the test could not tell
    // "every piece" from "one piece".
    ASSERT_GE(touchingPieces(), 2);

    // Only the arch re-filters on its layer change: every piece must let go.
    GetPhysics2DSettings().IgnoreLayerCollision(0, 3, true);
    // The pair of layers is ignored before the change, so the filtering that the change sets off
    // already sees the new matrix.
    arch.SetLayer(3);
    Step();
    EXPECT_EQ(touchingPieces(), 0);
    Step(20);
    // The floor's top is at y = 0, so a position below -0.5 shows that the arch sank through it
    // and that the contacts did not come back.
    EXPECT_LT(TransformOf(arch).GetPosition().y, -0.5f);

    // Back on the floor's layer, and the pair ignored: the two colliders let go again.
    arch.SetLayer(0);
    TransformOf(arch).SetPosition(Vector3f(0, 0.01f, 0));
    // Takes away the speed gained in the fall, so the arch settles from a gap of 0.01 as it did
    // the first time.
    Get<Rigidbody2D>(arch).SetVelocity(Vector2f(0, 0));
    Step(20);
    ASSERT_GE(touchingPieces(), 2);
    // One call names the two colliders, and it has to cover every fixture of the polygon.
    GetPhysics2DManager()->IgnoreCollision(&Get<Collider2D>(floor), &polygon, true);
    Step();
    EXPECT_EQ(touchingPieces(), 0);
}
}
