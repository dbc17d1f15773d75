// Lightmap settings with real textures: the limit on appended lightmaps and the
// cache of the lightmaps' texture IDs.
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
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

    static std::vector<LightmapData> Lightmaps(int count)
    {
        return std::vector<LightmapData>(size_t(count));
    }
    Texture2D* MakeTex()
    {
        Texture2D* texture = MakeTexture<Texture2D>();
        made.push_back(texture);
        return texture;
    }

    LightmapSettings* settings = nullptr;
};

std::string AppendMessage(int added, int appended)
{
    return FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. "
                        "Objects that use lightmaps past that limit won't get proper lightmaps.",
                        added, 254, appended);
}
}

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitAndSaysSo)
{
    struct Case
    {
        int current, added, expected;
        bool reported;
    };
    for (const Case c : {Case{250, 10, 254, true}, Case{254, 3, 254, true}, Case{250, 4, 254, false}, Case{0, 300, 254, true}})
    {
        SCOPED_TRACE(testing::Message() << c.added << " onto " << c.current);
        settings->SetLightmaps(Lightmaps(c.current));
        LogCapture log;
        settings->AppendLightmaps(Lightmaps(c.added));
        EXPECT_EQ(int(settings->GetLightmaps().size()), c.expected);
        EXPECT_EQ(int(settings->GetTextureIDCache().size()), 3 * c.expected);
        if (c.reported)
        {
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].message, AppendMessage(c.added, std::max(0, 254 - c.current)));
        }
        else
            EXPECT_EQ(log.Count(), 0u);
    }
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
    lightmaps[1].m_IndirectLightmap.instanceID = 123456;   // no such object
    settings->SetLightmaps(lightmaps);
    const std::vector<TextureID> expected = {far->GetTextureID(), near->GetTextureID(), 0, only->GetTextureID(), 0, 0};
    EXPECT_EQ(settings->GetTextureIDCache(), expected);
    EXPECT_EQ(settings->GetLightmapTextureID(1, 0), only->GetTextureID());

    // A texture that goes away leaves 0 at the next rebuild.
    made.erase(std::find(made.begin(), made.end(), far));
    DestroyObject(far);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings->GetLightmapTextureID(0, 0), 0);
    EXPECT_EQ(settings->GetLightmapTextureID(0, 1), near->GetTextureID());
}

TEST_F(LightmapSettingsTest, DualLightmapsInForwardNeedTheDualMode)
{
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
    EXPECT_TRUE(IsDerivedFromClassID(group->GetClassID(), kClassBehaviour));
    EXPECT_TRUE(static_cast<LightProbeGroup*>(group)->GetEnabled());
    DestroyObject(group);
}
