// Sprite renderers over the real camera and sprites modules on the recording
// device: runs of sprites merged into batches of at most 2,048 indices, the
// single draw, the tint in gamma and linear space, the sprite's texture in the
// property block, bounds from the sprite and the default material.
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// The fixture installs a recording device in place of a real one, so tests check counters and the
// bytes of the last dynamic buffer instead of pixels. Sprites come from MakeSprite, renderers from
// MakeRenderer, and Item wraps a renderer as input for DrawSpriteBatches.
class SpriteRendererTest : public CameraTest
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override
    {
        // Order matters: renderers may refer to sprites, so the base class's teardown comes first,
        // then the sprites. The device stays installed through both and is unset before the member
        // itself is destroyed.
        CameraTest::TearDown();
        for (Sprite* sprite : sprites)
            DestroyObject(sprite);
        SetGfxDevice(nullptr);
    }

    // A sprite whose mesh is a fan of triangles over a unit square: indexCount
    // indices (a multiple of 3) over four vertices.
    Sprite& MakeSprite(int indexCount)
    {
        Sprite* sprite = static_cast<Sprite*>(NewObjectForFactory<Sprite>(kMemBaseObject, kCreateObjectDefault));
        // Renderers hold the sprite through a PPtr, which finds it by instance ID, so the ID must
        // exist before SetSprite is called.
        AllocateAndAssignInstanceID(sprite);
        sprite->Reset();
        sprites.push_back(sprite);
        SpriteRenderData& data = sprite->GetRenderData();
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (const float* c : corners)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(c[0], c[1], 0.0f);
            vertex.uv = Vector2f(c[0] + 0.5f, c[1] + 0.5f);
            data.vertices.push_back(vertex);
        }
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        // The same two triangles repeat until the count is reached: 300 indices are 50 copies of
        // the quad. The vertex count stays at four, so a test can vary the index load on its own.
        for (int i = 0; i < indexCount; ++i)
            data.indices.push_back(quad[i % 6]);
        return *sprite;
    }

    // A null sprite leaves SetSprite uncalled, which gives the tests a renderer that has never had
    // one.
    SpriteRenderer& MakeRenderer(const char* name, Sprite* sprite)
    {
        GameObject& gameObject = MakeGameObject(name, {"Transform"});
        SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(AddComponentByName(gameObject, "SpriteRenderer", nullptr));
        if (sprite != nullptr)
            renderer.SetSprite(PPtr<Sprite>(sprite));
        return renderer;
    }

    static BatchInstanceData Item(SpriteRenderer& renderer)
    {
        BatchInstanceData item;
        // The offset differs on each axis, so positions moved to world space can be told from
        // local ones and a swapped axis shows.
        item.xform.SetTranslate(Vector3f(1, 2, 3));
        item.renderer = &renderer;
        item.subsetIndex = 0;
        item.xformType = 0;
        return item;
    }

    // A running total: tests read it before a draw and check the difference.
    int Batches() { return device.GetFrameStats().GetCounter(GfxDeviceStats::kBatches); }

    RecordingGfxDevice device;
    ShaderChannelBinding channels;
    std::vector<Sprite*> sprites;
};
}

TEST(SpriteRendererColor, TintIsConvertedForTheColourSpace)
{
    struct Case
    {
        ColorRGBAf color;
        int colorSpace;
        ColorRGBA32 drawn;
    };
    // Space 1 is linear, 0 is gamma. In linear space 0.5 becomes about 0.214, and 0.214 x 255
    // rounds to 55; in gamma space 127.5 rounds to 128. Alpha is not converted, so it is 128 in
    // both. Values outside 0 to 1 are clamped: 2.0 gives 255 and -1.0 gives 0.
    const Case cases[] = {
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 1, ColorRGBA32(55, 55, 55, 128)},
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 0, ColorRGBA32(128, 128, 128, 128)},
        {ColorRGBAf(2.0f, 0.0f, 0.04f, 1.0f), 1, ColorRGBA32(255, 0, 1, 255)},
        {ColorRGBAf(2.0f, -1.0f, 1.0f, 1.0f), 0, ColorRGBA32(255, 0, 255, 255)},
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 drawn = SpriteColorForDrawing(c.color, c.colorSpace);
        // The channels are cast to int because a stream would print bytes as characters.
        EXPECT_EQ(drawn, c.drawn) << int(drawn.r) << " " << int(drawn.g) << " " << int(drawn.b) << " " << int(drawn.a);
    }
}

// Six sprites make 1,800 indices; a seventh would make 2,100 and pass the limit of 2,048, so a new
// batch starts and takes the remaining four.
TEST_F(SpriteRendererTest, TenSpritesOf300IndicesBatchAsSixAndFour)
{
    Sprite& sprite = MakeSprite(300);
    std::vector<BatchInstanceData> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(Item(MakeRenderer("Sprite", &sprite)));
    const int before = Batches();
    SpriteRenderer::DrawSpriteBatches(items.data(), items.size(), channels);
    EXPECT_EQ(Batches(), before + 2);
    // The last batch: four sprites of four vertices and 300 indices each.
    EXPECT_EQ(device.GetRecordingDynamicVBO().vertexCount, 16);
    EXPECT_EQ(device.GetRecordingDynamicVBO().indexCount, 1200);
    // This counter goes up per merged sprite, not per batch.
    EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatchedDrawCalls), 10);
}

TEST_F(SpriteRendererTest, LargeSpritesBatchAloneAndMissingSpritesAreSkipped)
{
    Sprite& small = MakeSprite(300);
    Sprite& large = MakeSprite(3000);
    // A and B together would hold 3,300 indices, so A is flushed first. B exceeds the limit by
    // itself yet still gets a batch. C has no sprite and adds to neither counter. D shares A's
    // sprite but is not merged with it across B, which makes three batches.
    const BatchInstanceData items[] = {Item(MakeRenderer("A", &small)), Item(MakeRenderer("B", &large)),
                                       Item(MakeRenderer("C", nullptr)), Item(MakeRenderer("D", &small))};
    const int before = Batches();
    SpriteRenderer::DrawSpriteBatches(items, 4, channels);
    EXPECT_EQ(Batches(), before + 3);
    EXPECT_EQ(device.GetFrameStats().GetCounter(GfxDeviceStats::kBatchedDrawCalls), 3);
    // The batched vertices are in world space.
    const RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
    float position[3];
    // The recorded buffer is raw bytes, and a vertex starts with its position: three floats, 12
    // bytes. The first corner (-0.5, -0.5, 0) moved by (1, 2, 3) gives (0.5, 1.5, 3).
    std::memcpy(position, vbo.vertices.data(), 12);
    EXPECT_EQ(position[0], 0.5f);
    EXPECT_EQ(position[1], 1.5f);
    EXPECT_EQ(position[2], 3.0f);
}

TEST_F(SpriteRendererTest, OneSpriteIsDrawnWithItsTintThroughTheDynamicBuffer)
{
    Sprite& sprite = MakeSprite(6);
    SpriteRenderer& renderer = MakeRenderer("Sprite", &sprite);
    renderer.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f));
    renderer.Render(0, channels);
    const RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
    ASSERT_EQ(vbo.vertexCount, 4);
    EXPECT_EQ(vbo.indexCount, 6);
    // 13 is 1 + 4 + 8: three channel bits, matching the three parts of the vertex layout.
    EXPECT_EQ(vbo.channelMask, 13u);
    // Position, colour, uv: 24 bytes, in the sprite's own space.
    float position[3];
    // Skipping two vertices of 24 bytes reaches the third corner, (0.5, 0.5). It is unchanged,
    // unlike in a batch, where vertices are moved to world space.
    std::memcpy(position, vbo.vertices.data() + 24 * 2, 12);
    EXPECT_EQ(position[0], 0.5f);
    EXPECT_EQ(position[1], 0.5f);
    // The colour follows the position, at bytes 12 to 15 of the first vertex; alpha 0.5 is stored
    // as 128.
    EXPECT_EQ(ColorRGBA32(vbo.vertices[12], vbo.vertices[13], vbo.vertices[14], vbo.vertices[15]), ColorRGBA32(255, 0, 0, 128));
}

TEST_F(SpriteRendererTest, WithoutASpriteNothingIsDrawnAndTheBoundsAreEmpty)
{
    SpriteRenderer& renderer = MakeRenderer("Empty", nullptr);
    RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();
    // No real draw can record -1 vertices, so the value surviving Render shows that the buffer was
    // not touched.
    vbo.vertexCount = -1;
    renderer.Render(0, channels);
    EXPECT_EQ(vbo.vertexCount, -1);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0));

    Sprite& sprite = MakeSprite(6);
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    // Without rotation the world extents are the sprite's own multiplied by the scale per axis,
    // here by 2 and by 3.
    TransformOf(renderer).SetLocalScale(Vector3f(2, 3, 1));
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Extent.x, sprite.GetBounds().m_Extent.x * 2.0f);
    EXPECT_EQ(bounds.m_Extent.y, sprite.GetBounds().m_Extent.y * 3.0f);
}

TEST_F(SpriteRendererTest, TheSpriteTextureGoesToThePropertyBlockOnlyOnChange)
{
    Sprite& sprite = MakeSprite(6);
    SpriteRenderer& renderer = MakeRenderer("Sprite", nullptr);
    EXPECT_EQ(renderer.GetPropertyBlockPtr(), nullptr);
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    ASSERT_NE(renderer.GetPropertyBlockPtr(), nullptr);
    // No texture: texture ID 0 and a zero texel size.
    const uint32_t* texelSize = renderer.GetPropertyBlockPtr()->Find(GetFastPropertyNameID("_MainTex_TexelSize"), 1, 4);
    ASSERT_NE(texelSize, nullptr);
    // OR-ing the raw words checks all four floats at once: the result is zero only if every bit
    // is.
    EXPECT_EQ(texelSize[0] | texelSize[1] | texelSize[2] | texelSize[3], 0u);
    EXPECT_EQ(renderer.GetPropertyBlockPtr()->GetTexture(GetFastPropertyNameID("_MainTex")), 0u);
    const uint32_t hash = renderer.GetCustomPropertiesHash();

    // The same sprite again changes nothing.
    renderer.ClearPropertyBlock();
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    EXPECT_EQ(renderer.GetPropertyBlockPtr(), nullptr);
    EXPECT_NE(hash, 0u);
}

TEST_F(SpriteRendererTest, ARendererAddedAtRunTimeDrawsWithTheBuiltinSpriteMaterial)
{
    // The build wrote the material into its Data folder's builtin resource file.
    InitializeBuiltinResourcePaths(NORVA_BUILD_FOLDER);
    // The paths must be set first, as the builtin resources are loaded from there.
    InitializeBuiltinResources();
    SpriteRenderer& renderer = MakeRenderer("Sprite", nullptr);
    // Nobody assigned a material: the slot was filled when the component was added, with the same
    // object GetDefaultSpriteMaterial returns, not a copy.
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    Material* material = renderer.GetMaterialObject(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material, SpriteRenderer::GetDefaultSpriteMaterial());
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Sprites/Default");
    EXPECT_FALSE(renderer.GetCastShadows());
    EXPECT_FALSE(renderer.GetReceiveShadows());
}
