// Fonts and the screen GUI through the real NorvaEngine.dll inside the engine:
// scenario scripts drive a dynamic font made here (DejaVu Sans from a folder
// of the test's own) and the GUI components, over a recording device.
#include <gtest/gtest.h>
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
}
