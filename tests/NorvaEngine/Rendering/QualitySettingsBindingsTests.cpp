// QualitySettings' internal calls from scripts, on a quality manager of the six
// default levels with its preference kept in a map.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// Kept at file scope because the store's two functions are plain function pointers, which cannot
// reach a fixture member.
std::map<std::string, int> gPreferences;

int GetPreference(const char* key, int defaultValue)
{
    auto found = gPreferences.find(key);
    return found != gPreferences.end() ? found->second : defaultValue;
}
void SetPreference(const char* key, int value) { gPreferences[key] = value; }

class QualitySettingsBindings : public RenderBindingsTest
{
protected:
    void SetUp() override
    {
        RenderBindingsTest::SetUp();
        // Emptied before the store is filled and the manager made, so a level remembered by an
        // earlier test cannot be read back.
        gPreferences.clear();
        QualityPreferenceStoreSlot().Fill({.getInteger = &GetPreference, .setInteger = &SetPreference});
        quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        SetManagerInContext(kQualitySettings, quality);
    }
    void TearDown() override
    {
        // The context lets go of the manager before it is destroyed, so no lookup can find a dead
        // one.
        SetManagerInContext(kQualitySettings, nullptr);
        DestroyObject(quality);
        QualityPreferenceStoreSlot().Clear();
        RenderBindingsTest::TearDown();
    }
    QualitySettings* quality = nullptr;
};

TEST_F(QualitySettingsBindings, LevelsAreClampedAndRemembered)
{
    ASSERT_EQ(Run("QualitySettingsScenarios", "LevelsAreClamped"), "");
    // With six levels the last index is 5, and the stored preference must agree with the level in
    // use.
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    EXPECT_EQ(gPreferences["NorvaGraphicsQuality"], 5);
}

TEST_F(QualitySettingsBindings, SettingsOfTheCurrentLevel)
{
    ASSERT_EQ(Run("QualitySettingsScenarios", "SettingsOfTheCurrentLevel"), "");
    // Level 3 is read from the list by its index, so the test also fails if the script's writes
    // landed on another level.
    EXPECT_EQ(quality->GetLevels()[3].pixelLightCount, 7);
    EXPECT_EQ(quality->GetLevels()[3].shadowDistance, 0.0f);
}

TEST_F(QualitySettingsBindings, QueuedFramesAreClampedOnTheDevice)
{
    ASSERT_EQ(Run("QualitySettingsScenarios", "QueuedFramesAreClamped"), "");
    EXPECT_EQ(device.GetMaxBufferedFrames(), 2);
}
}
