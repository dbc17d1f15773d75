// The splat database: one alphamap per four layers, the base map of no layer,
// base-map sums that stop at 255 instead of carrying into the next channel,
// and degenerate loaded sizes that still sample the layer.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Checks how splat layers turn into alphamaps and a base map, reading the result back as pixels.
// Each test gets a new terrain object with both maps set to 16, and the engine is started once for
// the suite. The tests set the layers first, then write weights, then recalculate the base map and
// read it. That order matters because the weights are laid out by the current number of layers.
// Expected colours follow from integer arithmetic that shifts right by 8, so full weight falls
// slightly short of the source colour.
class SplatDatabaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Data, nullptr);
        Splats().SetAlphamapResolution(16);
        Splats().SetBaseMapResolution(16);
    }
    void TearDown() override
    {
        // Layers are dropped while the terrain object still exists, so this has to stay ahead of
        // the destroy call.
        Splats().SetSplatPrototypes({});
        DestroyObjectHighLevel(m_Data, true);
    }
    SplatDatabase& Splats() { return m_Data->GetSplatDatabase(); }
    // Fatal assertions need a function returning void, so a missing base map is recorded as a
    // failure and yields an empty vector. Callers assert that the result is not empty before they
    // index it.
    std::vector<ColorRGBA32> BaseMapPixels()
    {
        Texture2D* basemap = Splats().GetBasemap();
        EXPECT_NE(basemap, nullptr);
        if (basemap == nullptr)
            return {};
        std::vector<ColorRGBA32> pixels(size_t(basemap->GetDataWidth()) * size_t(basemap->GetDataHeight()));
        EXPECT_TRUE(basemap->GetPixels32(0, pixels.data()));
        return pixels;
    }

    TerrainData* m_Data = nullptr;
};

TEST_F(SplatDatabaseTest, EveryFourLayersMakeOneAlphamap)
{
    LogCapture quiet; // layers without a texture are reported, and drawn white
    // The count is the number of layers divided by four, rounded up: 4 gives 1, 5 gives 2 and 9
    // gives 3. Going from 9 to 2 at the end checks that surplus alphamaps are dropped too.
    const struct
    {
        int layers, alphamaps;
    } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {2, 1}};
    for (const auto& c : cases)
    {
        Splats().SetSplatPrototypes(std::vector<SplatPrototype>(size_t(c.layers)));
        EXPECT_EQ(Splats().GetAlphaTextureCount(), c.alphamaps) << c.layers;
        EXPECT_TRUE(Splats().HasConsistentSizes()) << c.layers;
        for (int i = 0; i < c.alphamaps; ++i)
            EXPECT_NE(Splats().GetAlphaTexture(i), nullptr) << c.layers << " " << i;
    }
}

TEST_F(SplatDatabaseTest, WithoutLayersTheBaseMapIsWhite)
{
    Splats().SetSplatPrototypes({});
    Splats().RecalculateBasemap(false);
    const std::vector<ColorRGBA32> pixels = BaseMapPixels();
    ASSERT_FALSE(pixels.empty());
    for (const ColorRGBA32& pixel : pixels)
        ASSERT_TRUE(pixel.r == 255 && pixel.g == 255 && pixel.b == 255 && pixel.a == 255);
}

TEST_F(SplatDatabaseTest, OverlappingFullWeightsSaturateEachChannel)
{
    LogCapture quiet;
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(2));
    const int resolution = Splats().GetAlphamapResolution();
    // The layers are white, so one at full weight adds (255 x 255) >> 8 = 254. Two add up to 508,
    // which must stop at 255; keeping only the low byte would give 252, outside the tolerance. Two
    // halves stored as 128 add 127 each, making 254.
    const struct
    {
        float first, second;
        int expected;
    } cases[] = {{1.0f, 1.0f, 255}, {1.0f, 0.0f, 254}, {0.0f, 0.0f, 0}, {0.5f, 0.5f, 254}};
    for (const auto& c : cases)
    {
        // Weights are interleaved by texel: both layers of the first texel, then both of the next,
        // 16 x 16 x 2 = 512 floats in all.
        std::vector<float> weights;
        for (int i = 0; i < resolution * resolution; ++i)
            weights.insert(weights.end(), {c.first, c.second});
        Splats().SetAlphamaps(0, 0, resolution, resolution, weights.data());
        Splats().RecalculateBasemap(false);
        const std::vector<ColorRGBA32> pixels = BaseMapPixels();
        ASSERT_FALSE(pixels.empty());
        for (const ColorRGBA32& pixel : pixels)
        {
            // The tolerance of 1 leaves room for how a half weight is rounded when stored. The
            // channels must still match exactly, since a carry from one into the next would make
            // them differ.
            ASSERT_NEAR(pixel.r, c.expected, 1) << c.first << "," << c.second;
            ASSERT_EQ(pixel.r, pixel.g);
            ASSERT_EQ(pixel.g, pixel.b);
        }
    }
}

TEST_F(SplatDatabaseTest, DegenerateTerrainAndTileSizesStillGiveTheLayersColour)
{
    LogCapture quiet;
    Texture2D* texture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
    // All texels have one colour, so the expected result does not depend on where a tile
    // coordinate lands, only on the layer being sampled at all.
    const std::vector<ColorRGBA32> texels(64, ColorRGBA32(200, 100, 40, 255));
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    m_Data->GetHeightmap().SetResolution(33);
    // Sizes a loaded asset may hold: no terrain, no tile, an endless tile, a far offset.
    const struct
    {
        float terrain, tile, offset;
    } cases[] = {{0.0f, 8.0f, 0.0f}, {64.0f, 0.0f, 0.0f}, {64.0f, INFINITY, 0.0f}, {64.0f, 1e-30f, 1e30f}, {0.0f, 0.0f, NAN}};
    for (const auto& c : cases)
    {
        m_Data->GetHeightmap().SetSize(Vector3f(c.terrain, 8.0f, c.terrain));
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(texture);
        layer.tileSize = Vector2f(c.tile, c.tile);
        layer.tileOffset = Vector2f(c.offset, c.offset);
        Splats().SetSplatPrototypes({layer});
        const int resolution = Splats().GetAlphamapResolution();
        // One layer means one weight per texel, and full weight throughout makes the layer the
        // only source of colour.
        const std::vector<float> weights(size_t(resolution) * size_t(resolution), 1.0f);
        Splats().SetAlphamaps(0, 0, resolution, resolution, weights.data());
        Splats().RecalculateBasemap(false);
        const std::vector<ColorRGBA32> pixels = BaseMapPixels();
        ASSERT_FALSE(pixels.empty());
        // Full weight 255: (255 x colour) >> 8.
        EXPECT_EQ(pixels[0].r, 199) << c.terrain << " " << c.tile;
        // For the other channels (255 x 100) >> 8 = 99 and (255 x 40) >> 8 = 39. Looking at the
        // first and last pixel covers opposite corners of the map.
        EXPECT_EQ(pixels.back().g, 99) << c.terrain << " " << c.tile;
        EXPECT_EQ(pixels.back().b, 39) << c.terrain << " " << c.tile;
    }
    // The layer refers to the texture, so it is removed before the texture is destroyed.
    Splats().SetSplatPrototypes({});
    DestroyObject(texture);
}
}
