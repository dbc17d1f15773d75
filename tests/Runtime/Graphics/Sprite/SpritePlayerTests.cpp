// End to end: norva-datawriter's sprite statement writes a readable Texture2D
// and sprites made from it into mainData; the player starts on the folder and
// loads them, and the loaded sprite's mesh, bounds and UVs are the ones built
// here from the loaded texture's pixels.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Sprite/SpriteMesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Runtime/Player/PlayerHarness.h"
#include "tests/Runtime/Graphics/Sprite/OutlineTestSupport.h"

namespace
{
// The image as a readable Texture2D description (RGBA32, one image, no mips).
std::string TextureDescription(const char* name, const TestImage& image)
{
    std::string text = std::string("object Texture2D ") + name + "\n";
    text += "  m_Width = " + std::to_string(image.width) + "\n  m_Height = " + std::to_string(image.height) + "\n";
    text += "  m_CompleteImageSize = " + std::to_string(image.pixels.size()) + "\n  m_TextureFormat = 4\n";
    text += "  m_ImageCount = 1\n  m_IsReadable = 1\n  \"image data\" = [";
    for (size_t i = 0; i < image.pixels.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(image.pixels[i]);
    return text + "]\n";
}

Sprite* LoadSprite(const char* name, int32_t pathID)
{
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID("mainData", pathID);
    Sprite* sprite = dynamic_cast<Sprite*>(DereferencePPtr(id));
    EXPECT_NE(sprite, nullptr) << name;
    if (sprite != nullptr)
    {
        EXPECT_STREQ(sprite->GetName(), name);
    }
    return sprite;
}

TEST(SpritePlayerTest, SpritesFromTheDataWriterLoadInThePlayer)
{
    ASSERT_TRUE(InitializeHarnessEngine());
    const TestImage image = LoadOutlineImage("star");
    ASSERT_EQ(image.width, 96);
    HarnessData data;
    data.extraMainData = TextureDescription("Sheet", image) +
                         "sprite Hero texture Sheet rect 0 0 96 96 pivot 0.5 0.25 pixelsperunit 32 id 100\n"
                         "sprite Tile texture Sheet rect 8 16 40 20 pixelsperunit 20 mesh full border 2 2 4 4 id 101\n";
    PlayerHarness harness;
    ASSERT_TRUE(harness.Start(data));

    Sprite* hero = LoadSprite("Hero", 100);
    ASSERT_NE(hero, nullptr);
    Texture2D* texture = hero->GetRenderData().texture.Resolve();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 96);

    // Built again here from the loaded texture's pixels, as the sprite was made.
    SpriteVertices vertices;
    SpriteIndices indices;
    Rectf bounds(0, 0, 96, 96);
    Vector4f uvTransform;
    BuildSpriteOutlineMesh(texture, hero->GetPixelsToUnits(), hero->GetRect(), hero->GetOffset(), -1.0f, 0, true,
                           hero->GetExtrude(), nullptr, &vertices, &indices, &bounds, &uvTransform);
    const SpriteRenderData& rd = hero->GetRenderData();
    ASSERT_FALSE(indices.empty());
    ASSERT_EQ(rd.vertices.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        EXPECT_EQ(rd.vertices[i].pos, vertices[i].pos) << i;
    EXPECT_EQ(std::vector<uint16_t>(rd.indices.begin(), rd.indices.end()), std::vector<uint16_t>(indices.begin(), indices.end()));
    EXPECT_EQ(rd.textureRect, bounds);
    EXPECT_EQ(rd.uvTransform, uvTransform);
    EXPECT_EQ(rd.settingsRaw, uint32_t(kSpriteMeshFromOutline | kSpriteUVsFromTransform));
    // Pivot (0.5, 0.25) over 96 x 96 pixels at 32 per unit: the box runs from
    // -1.5 to 1.5 across and from -0.75 to 2.25 up.
    EXPECT_EQ(hero->GetBounds().m_Center, Vector3f(0, 0.75f, 0));
    EXPECT_EQ(hero->GetBounds().m_Extent, Vector3f(1.5f, 1.5f, 0.1f));
    // UVs derived at load from the mapping.
    EXPECT_FALSE(rd.uvsDirty);
    for (const SpriteVertex& v : rd.vertices)
        EXPECT_EQ(v.uv, Vector2f((uvTransform.x * v.pos.x + uvTransform.y) / 96, (uvTransform.z * v.pos.y + uvTransform.w) / 96));

    Sprite* tile = LoadSprite("Tile", 101);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->GetRenderData().vertices.size(), 4u);
    EXPECT_EQ(tile->GetRenderData().vertices[0].pos, Vector3f(-1.0f, 0.5f, 0));
    EXPECT_EQ(tile->GetRenderData().vertices[0].uv, Vector2f(8.0f / 96, 36.0f / 96));
    EXPECT_EQ(tile->GetBorder(), Vector4f(2, 2, 4, 4));
    EXPECT_EQ(tile->GetRenderData().textureRect, Rectf(8, 16, 40, 20));
}
}
