// The managed Sprite.Create forms and Mesh strip calls inside the engine on the
// recording device: the sprites they make, the refusals, and a mesh's strips.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
class ManagedSprite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        ObjectModelLog().Clear();
    }
    // Scripts make the sprites and the fixture holds no pointer to them, so they are found by
    // class and destroyed. Without this, sprites of one test would be counted by the test that
    // expects none.
    void TearDown() override
    {
        std::vector<Object*> sprites;
        FindAllDerivedObjects(kClassSprite, &sprites, false);
        // Walks the collected list, not the live objects, so destroying a sprite does not disturb
        // the loop. It runs while the device is still set.
        for (Object* sprite : sprites)
            DestroyObject(sprite);
        SetGfxDevice(nullptr);
    }

    // Returns the first sprite with this exact name, or null. Scripts return only a result text,
    // so the name is how a test reaches the sprite a scenario made.
    static Sprite* Named(const char* name)
    {
        std::vector<Object*> sprites;
        FindAllDerivedObjects(kClassSprite, &sprites, false);
        for (Object* sprite : sprites)
            if (std::strcmp(sprite->GetName(), name) == 0)
                return static_cast<Sprite*>(sprite);
        return nullptr;
    }

    RecordingGfxDevice device;
};

TEST_F(ManagedSprite, CreateFromATexture)
{
    ASSERT_EQ(RunScenario("SpriteScenarios", "CreateFromATexture"), "");
    const Sprite* tight = Named("tight");
    ASSERT_NE(tight, nullptr);
    const SpriteRenderData& rd = tight->GetRenderData();
    EXPECT_EQ(rd.settingsRaw, uint32_t(kSpriteMeshFromOutline | kSpriteUVsFromTransform));
    // A plain quad is two triangles and needs 6 indices; more than that shows that the mesh
    // follows the outline.
    EXPECT_GT(rd.indices.size(), 6u);
    EXPECT_FALSE(rd.uvsDirty);
    EXPECT_EQ(tight->GetPixelsToUnits(), 100.0f);
    EXPECT_EQ(tight->GetExtrude(), 0u);

    const Sprite* quad = Named("quad");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetRect(), Rectf(8, 16, 32, 16));
    // Distance of the pivot from the centre of the rectangle, in pixels: half of the 32 width to
    // the left gives -16, half of the 16 height up gives 8.
    EXPECT_EQ(quad->GetOffset(), Vector2f(-16, 8));
    EXPECT_EQ(quad->GetBorder(), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(quad->GetExtrude(), 2u);
    ASSERT_EQ(quad->GetRenderData().vertices.size(), 4u);
    // Pivot at the top-left corner: the quad hangs down and right of it.
    EXPECT_EQ(quad->GetRenderData().vertices[0].pos, Vector3f(0, 0, 0));
    // The corner opposite the pivot. 32 by 16 pixels became 2 by 1 units, which is 16 pixels to
    // the unit.
    EXPECT_EQ(quad->GetRenderData().vertices[3].pos, Vector3f(2, -1, 0));
    // Right edge 8 + 32 = 40 and bottom edge 16, each divided by the texture size of 64.
    EXPECT_EQ(quad->GetRenderData().vertices[3].uv, Vector2f(40.0f / 64, 16.0f / 64));

    // Narrower than 32 pixels: the quad, whatever the mesh type.
    const Sprite* narrow = Named("narrow");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->GetRenderData().vertices.size(), 4u);
}

TEST_F(ManagedSprite, RectanglesOutsideTheTextureAreRefused)
{
    ASSERT_EQ(RunScenario("SpriteScenarios", "RectanglesOutsideTheTextureAreRefused"), "");
    std::vector<Object*> sprites;
    FindAllDerivedObjects(kClassSprite, &sprites, false);
    EXPECT_TRUE(sprites.empty());
}

TEST_F(ManagedSprite, MeshStrips)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVerticesDefault(5, 1u << kShaderChannelVertex);
    mesh->InitChannelsToDefault(0, 5, 1u << kShaderChannelVertex);
    // Three empty sub meshes: the first is filled here, the second is read back after the script,
    // and the third is checked to be empty at the end.
    mesh->GetSubMeshes().assign(3, SubMesh());
    const uint32_t first[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh->SetIndices(first, 6, 0, kPrimitiveTriangles, 0));
    ASSERT_EQ(RunScenario("SpriteScenarios", "StripsOfASubMesh", ObjectToScriptingObject(mesh)), "");
    TriangleIndices32 triangles;
    mesh->GetSubMeshTriangles(triangles, 1);
    // What a strip 0, 1, 2, 3, 4 unrolls to. Its second triangle 1, 2, 3 has the first two corners
    // swapped to 2, 1, 3, so that every triangle keeps the same winding.
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    EXPECT_EQ(mesh->GetSubMeshFast(2).indexCount, 0u);
    // TearDown destroys only sprites, so the mesh has to be removed here.
    DestroyObject(mesh);
}
}
