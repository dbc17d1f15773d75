// Fonts and the screen GUI through the real NorvaEngine.dll inside the engine:
// scenario scripts drive a dynamic font made here (DejaVu Sans from a folder
// of the test's own) and the GUI components, over a recording device.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IMGUI/TextLayout/TextGenerator.h"
#include "Runtime/IMGUI/TextLayout/TextGeneratorBindings.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"
#include <mono/metadata/loader.h>

namespace
{
// Runs font, text generator and screen GUI scenarios in a hosted engine and checks the results,
// the log and the vertices streamed to a recording device. The environment brings up the host,
// installs the device it owns and registers native counters that the scripts can call. The base
// fixture then points the system font lookup at a temporary folder for each test, and the
// generator fixture adds a dynamic font and its texture. Most scenarios get that font as a managed
// argument and return an empty string on success.
class TextModelEnvironment : public ObjectModelHostEnvironment
{
public:
    TextModelEnvironment()
        : ObjectModelHostEnvironment(NORVA_TEXT_MANAGED_DIR, "TextScenarios")
    {
    }
    void SetUp() override
    {
        ObjectModelHostEnvironment::SetUp();
        SetGfxDevice(&device);
        // Leaves plenty of room above the 256 x 256 texture that a test font starts with.
        GetGraphicsCaps().maxTextureSize = 4096;
        // Mono finds an internal call by this full name when managed code first uses it, so the
        // four are registered before any scenario runs.
        mono_add_internal_call("NorvaEngine.Tests.TextTestNative::LayoutCount",
                               reinterpret_cast<const void*>(&GetTextGeneratorLayoutCount));
        mono_add_internal_call("NorvaEngine.Tests.TextTestNative::LiveGenerators",
                               reinterpret_cast<const void*>(&GetLiveTextGeneratorCount));
        mono_add_internal_call("NorvaEngine.Tests.TextTestNative::QueuedGenerators",
                               reinterpret_cast<const void*>(&GetQueuedWrapperNativeCount));
        mono_add_internal_call("NorvaEngine.Tests.TextTestNative::ReleaseQueued",
                               reinterpret_cast<const void*>(&ReleaseQueuedWrapperNatives));
    }
    RecordingGfxDevice device;
};

// Kept with its own type because a test below reads the device's vertex buffer through it.
// GoogleTest owns the object; the cast is needed as registration returns the base type.
TextModelEnvironment* const gEnvironment =
    static_cast<TextModelEnvironment*>(::testing::AddGlobalTestEnvironment(new TextModelEnvironment));

class ManagedText : public ::testing::Test
{
protected:
    // The variable is set before the index is cleared, so that the next font lookup builds its
    // index from this folder and not from an earlier one.
    void SetUp() override
    {
        folder = std::make_unique<TempFontFolder>(DejaVuSansLinks());
        setenv("NORVA_FONT_DIRECTORIES", folder->path.c_str(), 1);
        ClearSystemFontFamilyIndex();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    }
    // Forgets the index and the variable before the folder is deleted, so no later lookup uses
    // paths that are gone.
    void TearDown() override
    {
        ClearSystemFontFamilyIndex();
        unsetenv("NORVA_FONT_DIRECTORIES");
        folder.reset();
    }
    std::unique_ptr<TempFontFolder> folder;
};

// DejaVu Sans at 16, dynamic, with a 256 x 256 texture.
Font* MakeDynamicFont(Texture2D* texture)
{
    // The font is built by hand in load order: create, assign an instance ID, reset to defaults,
    // set the fields, then awake.
    Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
    AllocateAndAssignInstanceID(font);
    font->Reset();
    font->SetConvertCase(kDynamicFont);
    font->SetFontSize(16);
    font->SetLineSpacing(19.0f);
    font->SetSerializedFontNames({"DejaVu Sans"});
    // The font only refers to the texture; the caller made it and destroys it.
    font->SetTexture(PPtr<Texture>(texture));
    // Comes after all the setters, so that awaking works from the finished settings and not from
    // the reset defaults.
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

TEST_F(ManagedText, ATextureRebuildCallsTheManagedCallbackOnce)
{
    Texture2D* texture = MakeTexture<Texture2D>();
    Font* font = MakeDynamicFont(texture);
    EXPECT_EQ(RunScenario("TextScenarios", "ARebuildCallsTheCallbackOnce", ObjectToScriptingObject(font)), "");
    // The texture starts at 65536 pixels, so a larger area shows that the rebuild really grew it.
    EXPECT_GT(font->GetTextureWidth() * font->GetTextureHeight(), 256 * 256);
    // The font goes before the texture it refers to.
    DestroyObject(font);
    DestroyObject(texture);
}

TEST_F(ManagedText, GUITextMembers) { EXPECT_EQ(RunScenario("TextScenarios", "GUITextMembersStoreWhatIsSet"), ""); }

TEST_F(ManagedText, GUITextureMembers) { EXPECT_EQ(RunScenario("TextScenarios", "GUITextureMembersStoreWhatIsSet"), ""); }

// Graphics.DrawTexture's quad as the device's streaming buffer got it: GUI
// space rounded to whole pixels, rows from the texture's bottom, the tint as bytes.
TEST_F(ManagedText, DrawTextureHandsTheRecordToTheScreenTextureDrawing)
{
    // Streamed bytes are copied straight into this struct, so the order and size of its fields
    // must match the vertex layout the device received.
    struct Vertex
    {
        float x, y, z;
        ColorRGBA32 color;
        float u, v;
    };
    // The expected vertices 0 and 3, which are opposite corners and so fix the whole rectangle.
    struct Case
    {
        const char* scenario;
        Vertex first, last;
    };
    // In the first case x runs from 10.4 to 40.4, rounded to 10 and 40, and y from 20.6 to 60.6,
    // rounded to 21 and 61. The first vertex is the bottom left, hence y = 61 with v = 0. u runs
    // from 0.25 to 0.25 + 0.5 = 0.75. Colour 2 clamps to 255, -1 to 0, and 0.5 becomes 127.
    const Case cases[] = {
        // Rect (10.4, 20.6, 30, 40), source (0.25, 0, 0.5, 1), colour (2, -1, 0.5, 1).
        {"DrawTextureWithSourceAndColour",
         {10, 61, 0, ColorRGBA32(255, 0, 127, 255), 0.25f, 0},
         {40, 21, 0, ColorRGBA32(255, 0, 127, 255), 0.75f, 1}},
        // Rect (0, 0, 16, 8), the whole texture, mid-grey.
        {"DrawTextureWithDefaults",
         {0, 8, 0, ColorRGBA32(128, 128, 128, 128), 0, 0},
         {16, 0, 0, ColorRGBA32(128, 128, 128, 128), 1, 1}},
    };
    RecordingDynamicVBO& vbo = gEnvironment->device.GetRecordingDynamicVBO();
    for (const Case& c : cases)
    {
        // Reset for each case, so that a scenario which draws nothing cannot pass on the previous
        // quad.
        vbo.vertexCount = 0;
        ASSERT_EQ(RunScenario("TextScenarios", c.scenario), "") << c.scenario;
        // Fatal on a mismatch, because the copy below reads four whole vertices.
        ASSERT_EQ(vbo.vertexCount, 4) << c.scenario;
        EXPECT_EQ(vbo.indexCount, 6);
        EXPECT_EQ(vbo.channelMask, 13u);
        Vertex quad[4];
        std::memcpy(quad, vbo.vertices.data(), sizeof(quad));
        for (const auto& [got, want] : {std::pair(quad[0], c.first), std::pair(quad[3], c.last)})
        {
            EXPECT_EQ(got.x, want.x) << c.scenario;
            EXPECT_EQ(got.y, want.y) << c.scenario;
            EXPECT_EQ(got.color, want.color) << c.scenario;
            EXPECT_EQ(got.u, want.u) << c.scenario;
            EXPECT_EQ(got.v, want.v) << c.scenario;
        }
    }

    // Created only now, so the message looked for must come from the call without a texture.
    LogCapture log;
    vbo.vertexCount = 0;
    EXPECT_EQ(RunScenario("TextScenarios", "DrawTextureWithoutTexture"), "");
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
    EXPECT_EQ(vbo.vertexCount, 0);
}

class ManagedTextGenerator : public ManagedText
{
protected:
    // The base fixture runs first, since the font is looked up in the folder it prepares. TearDown
    // undoes this in reverse.
    void SetUp() override
    {
        ManagedText::SetUp();
        texture = MakeTexture<Texture2D>();
        font = MakeDynamicFont(texture);
    }
    void TearDown() override
    {
        DestroyObject(font);
        DestroyObject(texture);
        ManagedText::TearDown();
    }
    // Passes the fixture's font as the scenario's argument; scenarios that take none call
    // RunScenario directly.
    std::string Run(const char* scenario)
    {
        return RunScenario("TextGeneratorScenarios", scenario, ObjectToScriptingObject(font));
    }
    Texture2D* texture = nullptr;
    Font* font = nullptr;
};

TEST_F(ManagedTextGenerator, EqualSettingsSkipTheLayout) { EXPECT_EQ(Run("CacheSkipsEqualSettings"), ""); }

TEST_F(ManagedTextGenerator, TextChangesAndInvalidateLayOutAgain) { EXPECT_EQ(Run("TextAndInvalidateLayOutAgain"), ""); }

TEST_F(ManagedTextGenerator, ListsAreFilledFromTheLastLayout) { EXPECT_EQ(Run("ListsFollowTheLastLayout"), ""); }

TEST_F(ManagedTextGenerator, MisuseRaisesTheClassLibraryExceptions) { EXPECT_EQ(Run("MisuseRaises"), ""); }

TEST_F(ManagedTextGenerator, OverridesOfAStaticFontWarnAndAreDropped)
{
    LogCapture log;
    EXPECT_EQ(RunScenario("TextGeneratorScenarios", "StaticFontOverridesWarn", ObjectToScriptingObject(font)), "");
    int size = 0, bestFit = 0;
    for (const CapturedLogEntry& entry : log.Entries())
    {
        // Matches the start of the message only, so anything logged after the sentence does not
        // matter.
        size += entry.message.starts_with("Font size and style overrides are only supported for dynamic fonts.") ? 1 : 0;
        bestFit += entry.message.starts_with("BestFit is only supported for dynamic fonts.") ? 1 : 0;
    }
    EXPECT_EQ(size, 2);
    EXPECT_EQ(bestFit, 1);
}

TEST_F(ManagedTextGenerator, FinalizersLeaveTheFreeingToTheMainThread)
{
    for (const char* scenario : {"DisposedThenFinalizedReleasesOnce", "FinalizersQueueTheRelease"})
    {
        std::string result;
        // The result leaves the lambda by reference, and the check is made once the call has
        // returned.
        RunCollectorUnsafe([&] { result = RunScenario("TextGeneratorScenarios", scenario); });
        EXPECT_EQ(result, "") << scenario;
    }
}

TEST_F(ManagedTextGenerator, TwoSubscriptionsOfOneCallbackAreCalledTwice)
{
    EXPECT_EQ(Run("TwoSubscriptionsAreCalledTwice"), "");
}

TEST_F(ManagedTextGenerator, FontHelpers) { EXPECT_EQ(RunScenario("TextGeneratorScenarios", "FontHelpers"), ""); }
}
