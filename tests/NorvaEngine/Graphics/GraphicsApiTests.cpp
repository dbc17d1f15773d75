// The NUnit fixtures of the managed rendering API, run by the engine's test
// runner inside the engine host with the real NorvaEngine.dll: one test per
// fixture, on a recording device, the six default quality levels (their
// preference kept in a map) and a render-settings manager of the scene.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Puts one native world in place before the first test: a recording device, the quality settings
// with their preference and screen callbacks, and the render settings. Each test then hands a
// managed fixture's name to the test runner. What the quality settings save or request lands in
// the two globals here, and the managed side reads it back through two internal calls. The globals
// are not cleared between tests, and teardown undoes the setup in reverse.
std::map<std::string, int> gPreferences;
int gResolutionRequests = 0;

// Looks the key up with find, not operator[], so a read of an unsaved preference leaves no entry
// behind and gives the caller's default.
int GetPreference(const char* key, int defaultValue)
{
    auto found = gPreferences.find(key);
    return found != gPreferences.end() ? found->second : defaultValue;
}
void SetPreference(const char* key, int value) { gPreferences[key] = value; }
void CountResolutionRequest() { ++gResolutionRequests; }

// A result of -1 means that nothing has been saved under the key.
int GraphicsHost_SavedQualityLevel() { return GetPreference("NorvaGraphicsQuality", -1); }
int GraphicsHost_ResolutionRequests() { return gResolutionRequests; }

class GraphicsApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_GRAPHICS_API_MANAGED_DIR, "GraphicsApiFixtures", error)) << error;
        mono_add_internal_call("NorvaEngine.Tests.GraphicsHost::SavedQualityLevel",
                               reinterpret_cast<const void*>(&GraphicsHost_SavedQualityLevel));
        mono_add_internal_call("NorvaEngine.Tests.GraphicsHost::ResolutionRequests",
                               reinterpret_cast<const void*>(&GraphicsHost_ResolutionRequests));
        SetGfxDevice(&m_Device);
        // Filled before the settings object is made, so whatever it reads or writes from its Reset
        // on goes to the map.
        QualityPreferenceStoreSlot().Fill({.getInteger = &GetPreference, .setInteger = &SetPreference});
        QualityScreenTargetsSlot().Fill({.requestCurrentResolution = &CountResolutionRequest});
        m_Quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        m_Quality->Reset();
        SetManagerInContext(kQualitySettings, m_Quality);
        m_RenderSettings =
            static_cast<RenderSettings*>(ProduceObject(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault));
        m_RenderSettings->Reset();
        SetManagerInContext(kRenderSettings, m_RenderSettings);
    }
    void TearDown() override
    {
        // Each manager leaves the context before it is destroyed, so a lookup in between finds
        // null and not a freed object.
        SetManagerInContext(kRenderSettings, nullptr);
        DestroyObject(m_RenderSettings);
        SetManagerInContext(kQualitySettings, nullptr);
        DestroyObject(m_Quality);
        QualityScreenTargetsSlot().Clear();
        QualityPreferenceStoreSlot().Clear();
        SetGfxDevice(nullptr);
        StopObjectModelHost();
    }

private:
    // The global device pointer refers to this member, so TearDown detaches it while the
    // environment still lives.
    RecordingGfxDevice m_Device;
    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_RenderSettings = nullptr;
};

// Registered during static initialization, before the tests start; GoogleTest owns the environment
// and deletes it.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GraphicsApiEnvironment);
}

TEST(GraphicsApi, QualitySettings) { ExpectEngineFixturePasses("QualitySettingsApiTests"); }
// With fog off the device keeps the values of no fog whatever distances are set.
TEST(GraphicsApi, RenderSettings)
{
    ExpectEngineFixturePasses("RenderSettingsApiTests");
    // The sheet shows what the fixture just run left behind, so these reads have to stay after it.
    const Tintscript::PropertySheet& globals = Tintscript::GetGlobalPropertySheet();
    EXPECT_EQ(globals.GetVector(GetFastPropertyNameID("norva_FogStart")).x, 10000.0f);
    EXPECT_EQ(globals.GetVector(GetFastPropertyNameID("norva_FogEnd")).x, 20000.0f);
    EXPECT_EQ(globals.GetVector(GetFastPropertyNameID("norva_FogDensity")).x, 0.0f);
}
TEST(GraphicsApi, Meshes) { ExpectEngineFixturePasses("MeshApiTests"); }
TEST(GraphicsApi, Renderers) { ExpectEngineFixturePasses("RendererApiTests"); }
TEST(GraphicsApi, StaticBatching) { ExpectEngineFixturePasses("StaticBatchingTests"); }
TEST(GraphicsApi, TextMeshes) { ExpectEngineFixturePasses("TextMeshApiTests"); }
TEST(GraphicsApi, Gizmos) { ExpectEngineFixturePasses("GizmosApiTests"); }
TEST(GraphicsApi, DestroyedComponents) { ExpectEngineFixturePasses("DestroyedComponentApiTests"); }
