// Fonts and the screen GUI through the real NorvaEngine.dll inside the engine:
// scenario scripts drive a dynamic font made here (DejaVu Sans from a folder
// of the test's own) and the GUI components, over a recording device.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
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
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    RecordingGfxDevice device;
};

TextModelEnvironment* const gEnvironment =
    static_cast<TextModelEnvironment*>(::testing::AddGlobalTestEnvironment(new TextModelEnvironment));

class ManagedText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<TempFontFolder>(DejaVuSansLinks());
        setenv("NORVA_FONT_DIRECTORIES", folder->path.c_str(), 1);
        ClearSystemFontFamilyIndex();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    }
    void TearDown() override
    {
        ClearSystemFontFamilyIndex();
        unsetenv("NORVA_FONT_DIRECTORIES");
        folder.reset();
    }
    std::unique_ptr<TempFontFolder> folder;
};

TEST_F(ManagedText, ATextureRebuildCallsTheManagedCallbackOnce)
{
    Texture2D* texture = MakeTexture<Texture2D>();
    Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
    AllocateAndAssignInstanceID(font);
    font->Reset();
    font->SetConvertCase(kDynamicFont);
    font->SetFontSize(16);
    font->SetLineSpacing(19.0f);
    font->SetSerializedFontNames({"DejaVu Sans"});
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(RunScenario("TextScenarios", "ARebuildCallsTheCallbackOnce", ObjectToScriptingObject(font)), "");
    EXPECT_GT(font->GetTextureWidth() * font->GetTextureHeight(), 256 * 256);
    DestroyObject(font);
    DestroyObject(texture);
}

TEST_F(ManagedText, GUITextMembers) { EXPECT_EQ(RunScenario("TextScenarios", "GUITextMembersStoreWhatIsSet"), ""); }

TEST_F(ManagedText, GUITextureMembers) { EXPECT_EQ(RunScenario("TextScenarios", "GUITextureMembersStoreWhatIsSet"), ""); }

// Graphics.DrawTexture's quad as the device's streaming buffer got it: GUI
// space rounded to whole pixels, rows from the texture's bottom, the tint as bytes.
TEST_F(ManagedText, DrawTextureHandsTheRecordToTheScreenTextureDrawing)
{
    struct Vertex
    {
        float x, y, z;
        ColorRGBA32 color;
        float u, v;
    };
    struct Case
    {
        const char* scenario;
        Vertex first, last;
    };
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
        vbo.vertexCount = 0;
        ASSERT_EQ(RunScenario("TextScenarios", c.scenario), "") << c.scenario;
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

    LogCapture log;
    vbo.vertexCount = 0;
    EXPECT_EQ(RunScenario("TextScenarios", "DrawTextureWithoutTexture"), "");
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
    EXPECT_EQ(vbo.vertexCount, 0);
}
}
