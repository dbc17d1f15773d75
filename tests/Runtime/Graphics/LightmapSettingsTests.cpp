// Lightmap settings with real textures: the cache of the lightmaps' texture IDs
// (the append limit itself is the level loading tests'); light probe groups.
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"

namespace
{
// Adds a settings object to the texture fixture. It is made after the base set-up and destroyed
// before the base tear-down, so it lives wholly inside it.
class LightmapSettingsTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        settings = static_cast<LightmapSettings*>(ProduceObject(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    }
    void TearDown() override
    {
        DestroyObject(settings);
        TextureTest::TearDown();
    }

    // Each texture is also entered in made. A test that destroys one itself takes it out of that
    // list first, as the cache test does.
    Texture2D* MakeTex()
    {
        Texture2D* texture = MakeTexture<Texture2D>();
        made.push_back(texture);
        return texture;
    }

    LightmapSettings* settings = nullptr;
};

}

TEST_F(LightmapSettingsTest, TheCacheHoldsEachLightmapsTextureIDs)
{
    Texture2D* far = MakeTex();
    Texture2D* near = MakeTex();
    Texture2D* only = MakeTex();
    std::vector<LightmapData> lightmaps(2);
    lightmaps[0].m_Lightmap.instanceID = far->GetInstanceID();
    lightmaps[0].m_IndirectLightmap.instanceID = near->GetInstanceID();
    lightmaps[1].m_Lightmap.instanceID = only->GetInstanceID();
    lightmaps[1].m_IndirectLightmap.instanceID = 123456; // no such object
    settings->SetLightmaps(lightmaps);
    // Three IDs per lightmap, in order, at index * 3 + slot. A slot with no texture set and one
    // whose instance ID finds no object both hold 0, so the positions never shift.
    const std::vector<TextureID> expected = {far->GetTextureID(), near->GetTextureID(), 0, only->GetTextureID(), 0, 0};
    EXPECT_EQ(settings->GetTextureIDCache(), expected);
    EXPECT_EQ(settings->GetLightmapTextureID(1, 0), only->GetTextureID());

    // Appended lightmaps join the cache, up to the limit of 254.
    settings->AppendLightmaps(std::vector<LightmapData>(300, lightmaps[0]));
    // 2 + 300 would be 302 lightmaps; the list is cut at 254, which makes 762 IDs. The last one,
    // index 253, is a copy of the first lightmap.
    ASSERT_EQ(settings->GetTextureIDCache().size(), 3u * 254u);
    EXPECT_EQ(settings->GetLightmapTextureID(253, 1), near->GetTextureID());

    // A texture that goes away leaves 0 at the next rebuild.
    made.erase(std::find(made.begin(), made.end(), far));
    DestroyObject(far);
    // The cache holds plain texture IDs, so this test reloads the settings to have the instance
    // IDs looked up again.
    settings->AwakeFromLoad(kDidLoadFromDisk);
    // The lost texture leaves a 0 in its own slot, and the neighbouring slot keeps its ID.
    EXPECT_EQ(settings->GetLightmapTextureID(0, 0), 0);
    EXPECT_EQ(settings->GetLightmapTextureID(0, 1), near->GetTextureID());
}

TEST_F(LightmapSettingsTest, DualLightmapsInForwardNeedTheDualMode)
{
    // Dual mode is already the default, as the next line shows, so the mode alone does not turn
    // this on.
    EXPECT_FALSE(settings->UseDualLightmapsInForward());
    EXPECT_EQ(settings->GetLightmapsMode(), kDualLightmapsMode);
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
    settings->SetLightProbes(nullptr);
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
}

TEST_F(LightmapSettingsTest, LightProbeGroupsAreBehavioursWithNothingOfTheirOwn)
{
    Object* group = ProduceObject(kClassLightProbeGroup, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(group, nullptr);
    // Being a Behaviour is what makes the cast and the enabled check below meaningful; a new group
    // starts enabled.
    EXPECT_TRUE(IsDerivedFromClassID(group->GetClassID(), kClassBehaviour));
    EXPECT_TRUE(static_cast<LightProbeGroup*>(group)->GetEnabled());
    DestroyObject(group);
}
