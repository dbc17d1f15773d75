// Player, quality and build settings read from data-writer files (with their
// defaults where the data ends early), their load-time normalisation, quality
// level changes, and the builtin resource lookups.
#include <gtest/gtest.h>

#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Support/DataFolderTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectDescriptions.h"

namespace
{
// Checks settings objects mostly by changing a produced object, sending it through a data file and
// comparing what comes back. RoundTrip describes the source as object 1 of "mainData", and Load
// resolves that path ID through the persistent manager, so a test asserts a non-null result before
// it reads fields. Tests destroy the source objects they produce, and those that round-trip more
// than once unload the file's objects in between. The preference store and the quality targets are
// shared slots outside the fixture, so a test that fills them clears them before it ends.
class SettingsTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeDataWriterEngine()); }

    template<class T>
    T* Load(int32_t pathID)
    {
        Object* object = DereferencePPtr(GetPersistentManager().GetInstanceIDFromPathAndLocalID("mainData", pathID));
        // The class is checked before the cast, so a missing object and one of an unrelated class
        // both come back as null.
        return object != nullptr && IsDerivedFromClassID(object->GetClassID(), T::GetClassIDStatic()) ? static_cast<T*>(object)
                                                                                                      : nullptr;
    }

    // Writes the object's binary form into "mainData" and loads it back.
    template<class T>
    T* RoundTrip(T& source)
    {
        Write("file mainData\n" + ObjectDescription(1, source));
        return Load<T>(1);
    }
};

// The integer preference store; -100 stands for nothing stored.
struct QualityPreferences
{
    // A function-local static lets the plain function pointers Get and Set share one value without
    // an instance.
    static int& Stored()
    {
        static int s_Value = -100;
        return s_Value;
    }
    // Only the exact marker -100 yields the fallback; other negative values such as -5 are
    // returned as stored preferences.
    static int Get(const char*, int fallback) { return Stored() == -100 ? fallback : Stored(); }
    static void Set(const char*, int value) { Stored() = value; }
};
}

// Writes out-of-range and old values unchanged and expects the corrected ones after loading, which
// shows that the correction happens on the way in.
TEST_F(SettingsTest, PlayerSettingsNormaliseOldValuesOnRead)
{
    struct Case
    {
        int graphics;
        int resolution;
        int path;
        int colorSpace;
        int graphicsOut;
        int resolutionOut;
        int pathOut;
        int colorOut;
    };
    // The rendering path is clamped to 0..2 (-3 gives 0, 7 gives 2) and the colour space to 0..1
    // (5 gives 1, -1 gives 0). Graphics 9000 comes down to 4, while -1 passes through untouched.
    // The resolution is remapped rather than clamped: 2 becomes 0 and 1 becomes 6, while 0 and 5
    // stay as they are.
    const Case cases[] = {
        {9000, 2, -3, 5, 4, 0, 0, 1},
        {3, 1, 7, 0, 3, 6, 2, 0},
        {-1, 0, 1, 1, -1, 0, 1, 1},
        {2, 5, 2, -1, 2, 5, 2, 0},
    };
    for (const Case& c : cases)
    {
        PlayerSettings* source = ProduceDefault<PlayerSettings>();
        source->targetIOSGraphics = c.graphics;
        source->targetResolution = c.resolution;
        source->m_RenderingPath = c.path;
        source->m_ActiveColorSpace = c.colorSpace;
        source->productName = "Pets";
        PlayerSettings* loaded = RoundTrip(*source);
        DestroyObject(source);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->targetIOSGraphics, c.graphicsOut);
        EXPECT_EQ(loaded->targetResolution, c.resolutionOut);
        EXPECT_EQ(loaded->m_RenderingPath, c.pathOut);
        EXPECT_EQ(loaded->m_ActiveColorSpace, c.colorOut);
        EXPECT_EQ(loaded->productName, "Pets");
        // Fields after the changed ones keep their places.
        EXPECT_EQ(loaded->iPhoneBundleIdentifier, "com.Company.ProductName");
        // Each row reuses path ID 1 in "mainData", so this row's object has to go before the next
        // row is loaded.
        UnloadFileObjects();
    }
}

// Nothing is set on the source, so the values checked are the defaults of a produced object after
// a write and a read.
TEST_F(SettingsTest, DefaultPlayerSettingsRoundTrip)
{
    PlayerSettings* source = ProduceDefault<PlayerSettings>();
    PlayerSettings* loaded = RoundTrip(*source);
    DestroyObject(source);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_TRUE(loaded->allowedAutorotateToPortrait && loaded->allowedAutorotateToPortraitUpsideDown &&
                loaded->allowedAutorotateToLandscapeRight && loaded->allowedAutorotateToLandscapeLeft);
    const AspectRatios& ratios = loaded->m_SupportedAspectRatios;
    EXPECT_TRUE(ratios.ratio4x3 && ratios.ratio5x4 && ratios.ratio16x10 && ratios.ratio16x9 && ratios.others);
    EXPECT_EQ(loaded->defaultScreenWidth, 1024);
    EXPECT_EQ(loaded->accelerometerFrequency, 60);
    EXPECT_TRUE(loaded->enableHWStatistics);
}

TEST_F(SettingsTest, AutoRotationQueries)
{
    PlayerSettings* settings = ProduceDefault<PlayerSettings>();
    settings->allowedAutorotateToLandscapeLeft = false;
    EXPECT_TRUE(settings->GetAutoRotationAllowed(0));
    // Index 3 is the landscape-left flag cleared above. Indices 0 and 3 are answered from the
    // flags, while 4 is refused with false and a logged message.
    EXPECT_FALSE(settings->GetAutoRotationAllowed(3));
    LogCapture log;
    EXPECT_FALSE(settings->GetAutoRotationAllowed(4));
    EXPECT_TRUE(log.Contains("orientation out of range"));
    settings->m_ActiveColorSpace = 1;
    // The stored colour space 1 is reported only when the argument is true; with false the answer
    // falls back to 0.
    EXPECT_EQ(settings->GetActiveColorSpace(false), 0);
    EXPECT_EQ(settings->GetActiveColorSpace(true), 1);
    DestroyObject(settings);
}

// Puts unsupported values into three levels and expects the nearest permitted ones after loading,
// with the untouched fields unchanged.
TEST_F(SettingsTest, QualityLevelsAreClampedOnLoad)
{
    QualitySettings* source = ProduceDefault<QualitySettings>();
    // Reset fills in the built-in levels. A merely produced object has none, which the empty-list
    // test below depends on.
    source->Reset();
    std::vector<QualitySetting>& levels = source->GetLevels();
    // Keeps the first three built-in levels and leaves the current index alone, so the index now
    // points past the end of the list.
    levels.resize(3);
    levels[0].shadowCascades = 3;
    levels[0].antiAliasing = 3;
    levels[0].blendWeights = 3;
    levels[1].antiAliasing = 5;
    levels[1].blendWeights = 0;
    levels[2].antiAliasing = 16;
    levels[2].lodBias = -1.0f;
    levels[2].maximumLODLevel = 9;
    QualitySettings* loaded = RoundTrip(*source);
    DestroyObject(source);
    ASSERT_NE(loaded, nullptr);
    const std::vector<QualitySetting>& read = loaded->GetLevels();
    ASSERT_EQ(read.size(), 3u);
    // Unsupported counts drop to the next supported one: 3 cascades become 2, and anti-aliasing of
    // 3, 5 and 16 becomes 2, 4 and 8. Blend weights of 3 become 2, but 0 is raised to 1, the
    // lowest value kept.
    EXPECT_EQ(read[0].shadowCascades, 2);
    EXPECT_EQ(read[0].antiAliasing, 2);
    EXPECT_EQ(read[0].blendWeights, 2);
    EXPECT_EQ(read[1].antiAliasing, 4);
    EXPECT_EQ(read[1].blendWeights, 1);
    EXPECT_EQ(read[2].antiAliasing, 8);
    // A negative bias is cut off at 0, and the maximum LOD level of 9 is cut to 7.
    EXPECT_EQ(read[2].lodBias, 0.0f);
    EXPECT_EQ(read[2].maximumLODLevel, 7);
    EXPECT_EQ(read[1].name, "Fast");
    // The current level 3 is clamped to the three levels.
    EXPECT_EQ(loaded->GetCurrentIndex(), 2);
}

// Reading a list without levels supplies a single "Good" level at index 0, so GetCurrent has an
// element to return.
TEST_F(SettingsTest, EmptyQualityListBecomesOneGoodLevel)
{
    QualitySettings* source = ProduceDefault<QualitySettings>();
    QualitySettings* loaded = RoundTrip(*source);
    DestroyObject(source);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetLevelCount(), 1);
    EXPECT_EQ(loaded->GetCurrent().name, "Good");
    EXPECT_EQ(loaded->GetCurrent().particleRaycastBudget, 256);
    EXPECT_EQ(loaded->GetCurrentIndex(), 0);
}

// A stored preference takes priority over the index in the file and is clamped to the levels that
// exist. Without one, the index from the file is used.
TEST_F(SettingsTest, StoredPreferenceChoosesTheLevel)
{
    QualityPreferenceStoreSlot().Fill({.getInteger = &QualityPreferences::Get, .setInteger = &QualityPreferences::Set});
    struct Case
    {
        int stored;
        int expected;
    };
    // With three levels, 9 is clamped to 2 and -5 to 0. The marker -100 means nothing is stored,
    // so the saved index 1 survives.
    for (const Case& c : {Case{9, 2}, Case{-5, 0}, Case{-100, 1}})
    {
        QualityPreferences::Stored() = c.stored;
        QualitySettings* source = ProduceDefault<QualitySettings>();
        source->Reset();
        source->GetLevels().resize(3);
        source->SetCurrentIndex(1, false);
        // Stored again because the filled slot offers a setter, and a level change on the source
        // could have written its own index there. The load must see this row's value.
        QualityPreferences::Stored() = c.stored;
        QualitySettings* loaded = RoundTrip(*source);
        DestroyObject(source);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetCurrentIndex(), c.expected) << c.stored;
        UnloadFileObjects();
    }
    // Left filled, the slot would let the last stored value choose the level in later tests.
    QualityPreferenceStoreSlot().Clear();
}

namespace
{
// Collects what the quality targets receive. The log sits in a static so that lambdas without
// captures, which the slots take, can reach it.
struct AppliedQuality
{
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> s_Log;
        return s_Log;
    }
};
}

// Follows level changes and single setters through to the targets, checking which calls arrive, in
// what order and how often.
TEST_F(SettingsTest, QualityChangesApplyTheirValues)
{
    // All three slots write into the same log, so the order between different targets can be
    // compared as well.
    QualityTextureTargetsSlot().Fill({
        .setAnisotropicFiltering = [](int mode) { AppliedQuality::Log().push_back("aniso " + std::to_string(mode)); },
        .setMasterTextureLimit = [](int limit, bool) { AppliedQuality::Log().push_back("limit " + std::to_string(limit)); },
    });
    QualityLODTargetsSlot().Fill(
        {.setLODBias = [](float bias) { AppliedQuality::Log().push_back("bias " + std::to_string(bias)); }});
    QualityScreenTargetsSlot().Fill({.requestCurrentResolution = [] { AppliedQuality::Log().push_back("resolution"); }});
    QualitySettings* quality = ProduceDefault<QualitySettings>();
    quality->Reset();
    std::vector<std::string>& log = AppliedQuality::Log();

    // Drops whatever producing and resetting the object may have logged, so that only the next
    // level change is compared.
    log.clear();
    quality->SetCurrentIndex(4, false); // "Beautiful": no surface rebuild without the flag
    // The whole list is compared, which also proves that no "resolution" entry was added.
    // std::to_string prints a float with six decimals, hence "1.500000" for a bias of 1.5.
    EXPECT_EQ(log, (std::vector<std::string>{"aniso 2", "limit 0", "bias 1.500000"}));
    log.clear();
    quality->SetCurrentIndex(5, true); // same anti-aliasing and vertical sync
    EXPECT_EQ(std::count(log.begin(), log.end(), "resolution"), 0);
    log.clear();
    quality->SetCurrentIndex(0, true); // both differ
    // Two values that need a new surface still lead to a single request.
    EXPECT_EQ(std::count(log.begin(), log.end(), "resolution"), 1);
    EXPECT_EQ(quality->GetCurrentIndex(), 0);
    // 42 is clamped to 5, the last of the six built-in levels.
    quality->SetCurrentIndex(42, false);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);

    // A setter applies once per real change.
    log.clear();
    // The first call changes the limit and reaches the target. The second finds 3 already set and
    // stays silent, so the log holds one "limit 3".
    quality->SetMasterTextureLimit(3);
    quality->SetMasterTextureLimit(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "limit 3"), 1);
    // The setters round as the load does: 3 cascades and 3 samples both become 2.
    quality->SetShadowCascades(3);
    EXPECT_EQ(quality->GetCurrent().shadowCascades, 2);
    quality->SetAntiAliasing(3);
    EXPECT_EQ(quality->GetCurrent().antiAliasing, 2);
    EXPECT_EQ(quality->GetQualitySettingsNames().front(), "Fastest");
    QualityTextureTargetsSlot().Clear();
    QualityLODTargetsSlot().Clear();
    QualityScreenTargetsSlot().Clear();
    DestroyObject(quality);
}

// Covers how level indices map to file names and scene names, how class hashes are looked up, and
// what a build without levels reports.
TEST_F(SettingsTest, BuildSettingsLevelsAndClassHashes)
{
    BuildSettings* source = ProduceDefault<BuildSettings>();
    source->levels = {"Assets/Scenes/A.scene", "Assets/Scenes/B.scene", "Assets/Scenes/C.scene"};
    source->usesOnMouseEvents = false;
    source->m_Version = "4.6.3f1";
    source->runtimeClassHashes = {{114, 77u}, {1, 5u}};
    BuildSettings* loaded = RoundTrip(*source);
    DestroyObject(source);
    ASSERT_NE(loaded, nullptr);
    // The first level lives in "mainData" and the numbering starts after it, so index 1 is
    // "level0" and index 2 is "level1". Indices -1 and 3 lie outside the three levels and give an
    // empty name.
    EXPECT_EQ(loaded->GetLevelFileName(0), "mainData");
    EXPECT_EQ(loaded->GetLevelFileName(1), "level0");
    EXPECT_EQ(loaded->GetLevelFileName(2), "level1");
    EXPECT_EQ(loaded->GetLevelFileName(-1), "");
    EXPECT_EQ(loaded->GetLevelFileName(3), "");
    // The search compares the bare scene name and ignores case: "b" finds "Assets/Scenes/B.scene"
    // at index 1. A name that matches nothing gives -1.
    EXPECT_EQ(loaded->GetLevelIndex("b"), 1);
    EXPECT_EQ(loaded->GetLevelIndex("D"), -1);
    EXPECT_EQ(loaded->GetLevelName(2), "C");
    EXPECT_FALSE(loaded->usesOnMouseEvents);
    EXPECT_EQ(loaded->GetClassHash(114), 77u);
    EXPECT_EQ(loaded->GetClassHash(1), 5u);
    // A class without a recorded hash answers 0, so 0 cannot be told apart from a missing entry.
    EXPECT_EQ(loaded->GetClassHash(2), 0u);
    EXPECT_GT(loaded->GetIntVersion(), 0);
    UnloadFileObjects();

    BuildSettings* empty = ProduceDefault<BuildSettings>();
    loaded = RoundTrip(*empty);
    DestroyObject(empty);
    ASSERT_NE(loaded, nullptr);
    // An empty level list still counts as one level after loading: index 0 maps to "mainData" and
    // has an empty scene name.
    EXPECT_EQ(loaded->GetLevelCount(), 1);
    EXPECT_EQ(loaded->GetLevelFileName(0), "mainData");
    EXPECT_EQ(loaded->GetLevelName(0), "");
}

// Separates lookups of unknown pairs, which fail silently, from known pairs whose object cannot be
// delivered, which are logged.
TEST_F(SettingsTest, BuiltinResourceLookups)
{
    // The resource file holds a text asset standing in for the font and nothing else.
    Write(
        "file \"Library/norva default resources\"\n"
        "object 10102 SampleAsset\n  string \"Arial.ttf\"\n  int 0\n  float 0\n  bool 0\n  align\n  pptr null\n  count 0\n  "
        "string \"\"\n");
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    resources.InitializeResources();
    ASSERT_TRUE(resources.IsFilled());
    // With "Font.mat", the default text material, and "Attenuation", the point lights' falloff.
    ASSERT_EQ(resources.GetEntries().size(), 72u);
    // Compares neighbours to prove that the table is ordered by name. Equal names may sit side by
    // side.
    for (size_t i = 1; i < resources.GetEntries().size(); ++i)
        EXPECT_LE(resources.GetEntries()[i - 1].name, resources.GetEntries()[i].name);

    LogCapture log;
    // A lookup needs both the class and the exact name. "Arial.ttf" is not listed as a shader and
    // "arial.ttf" differs in case, so both return null without a message.
    EXPECT_EQ(resources.GetResource(kClassShader, "Arial.ttf"), nullptr);
    EXPECT_EQ(resources.GetResource(kClassFont, "arial.ttf"), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    // Known pairs whose object is missing or of another class are reported.
    EXPECT_EQ(resources.GetResource(kClassShader, "Internal-ErrorShader.shader"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Internal-ErrorShader.shader could not be loaded from the resource file!"));
    // This pair is in the table, but the file holds a SampleAsset under that name, so the font is
    // refused and reported.
    EXPECT_EQ(resources.GetResource(kClassFont, "Arial.ttf"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Arial.ttf could not be loaded from the resource file!"));
}

// Reads into an object that already holds shaders, where leftovers from the old list would show.
TEST_F(SettingsTest, GraphicsSettingsReadReplacesTheShaderList)
{
    GraphicsSettings* source = ProduceDefault<GraphicsSettings>();
    GraphicsSettings* target = ProduceDefault<GraphicsSettings>();
    for (int id : {2, 4, 6, 8, 10})
        target->m_AlwaysIncludedShaders.push_back({id});

    // An empty list stores a count of 0 and reads back empty.
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*source, bytes, 0);
    // Four bytes are just the 32-bit element count, so the list is all this class writes.
    ASSERT_EQ(4u, bytes.size());
    DeserializeObjectFromBytes(*target, bytes, 0);
    EXPECT_TRUE(target->m_AlwaysIncludedShaders.empty());

    // Three stored over five held leaves exactly the three.
    for (int id : {12, 14, 16})
        source->m_AlwaysIncludedShaders.push_back({id});
    for (int id : {2, 4, 6, 8, 10})
        target->m_AlwaysIncludedShaders.push_back({id});
    // The byte vector still holds the earlier zero count. Getting three shaders back shows that
    // the writer replaces the contents instead of appending to them.
    SerializeObjectToBytes(*source, bytes, 0);
    DeserializeObjectFromBytes(*target, bytes, 0);
    ASSERT_EQ(3u, target->m_AlwaysIncludedShaders.size());
    EXPECT_EQ(12, target->m_AlwaysIncludedShaders[0].instanceID);
    EXPECT_EQ(16, target->m_AlwaysIncludedShaders[2].instanceID);
    DestroyObject(source);
    DestroyObject(target);
}

namespace
{
// Answers each reference with its ID plus 100, remembering what it was asked.
class ShiftIDs : public GenerateIDFunctor
{
public:
    // The ID is noted before it is shifted, so a test can check both the order of the questions
    // and the answers written back.
    InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
    {
        asked.push_back(id);
        return id + 100;
    }
    std::vector<InstanceID> asked;
};
}

// Remapping must visit each list element in order and store the functor's answer in place.
TEST_F(SettingsTest, GraphicsSettingsRemapEveryShaderReference)
{
    GraphicsSettings* settings = ProduceDefault<GraphicsSettings>();
    // The 0 in the middle is a null reference. It is passed to the functor like the others and
    // comes back as 100, so null entries are not skipped.
    for (int id : {2, 0, 6})
        settings->m_AlwaysIncludedShaders.push_back({id});
    ShiftIDs functor;
    PPtrRemapTransfer remap(0, true);
    // The transfer is handed a pointer, so the functor has to outlive the TransferRemapPPtrs call.
    remap.SetGenerateIDFunctor(&functor);
    settings->TransferRemapPPtrs(remap);
    EXPECT_EQ(functor.asked, (std::vector<InstanceID>{2, 0, 6}));
    ASSERT_EQ(settings->m_AlwaysIncludedShaders.size(), 3u);
    EXPECT_EQ(settings->m_AlwaysIncludedShaders[0].instanceID, 102);
    EXPECT_EQ(settings->m_AlwaysIncludedShaders[1].instanceID, 100);
    EXPECT_EQ(settings->m_AlwaysIncludedShaders[2].instanceID, 106);
    DestroyObject(settings);
}

// A null shader reference keeps its place in the list through a file: one entry goes in, and one
// entry with ID 0 comes out.
TEST_F(SettingsTest, GraphicsSettingsLoadFromADataWriterFile)
{
    GraphicsSettings* source = ProduceDefault<GraphicsSettings>();
    source->m_AlwaysIncludedShaders.push_back({0});
    GraphicsSettings* loaded = RoundTrip(*source);
    DestroyObject(source);
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(1u, loaded->m_AlwaysIncludedShaders.size());
    EXPECT_EQ(0, loaded->m_AlwaysIncludedShaders[0].instanceID);
}
