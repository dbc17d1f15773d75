// The UI kit's test world: one engine with the script runtime, the kit and
// its test scripts for the process; each test starts on a 1024 x 768 screen
// and ends with the cases' objects destroyed.
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/Runtime/Text/FontTestSupport.h"

namespace
{
// Set once by the environment's SetUp. UIKitScreen, StepInputFrame and UIKit::SetUp dereference it
// unchecked, so none of them may run before that, for instance from a static initializer.
UIKitTestScreen* gScreen = nullptr;
std::string gScratch;
std::string gDocuments;
std::unique_ptr<TempFontFolder> gFonts;
Font* gDynamicFont = nullptr;

class UIKitEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The process id keeps the folders of test processes running side by side apart, which
        // matters because TearDown deletes the whole tree.
        gScratch = std::filesystem::temp_directory_path() / ("norva-uikit-tests-" + std::to_string(getpid()));
        gDocuments = gScratch + "/documents";
        std::filesystem::create_directories(gDocuments);
        // Both environment variables are set before the world starts, so start-up code that reads
        // them already gets the test folders.
        setenv("NORVA_DOCUMENTS_PATH", gDocuments.c_str(), 1);
        gFonts = std::make_unique<TempFontFolder>(DejaVuSansLinks());
        setenv("NORVA_FONT_DIRECTORIES", gFonts->path.c_str(), 1);
        std::string error;
        ASSERT_TRUE(StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error, {NORVA_PLUGINS_DLL, NORVA_UIKIT_TEST_DLL}))
            << error;
        ClearSystemFontFamilyIndex();
        gScreen = new UIKitTestScreen();
        InitScreenManager(gScreen);
        gScreen->SetSizeFromFloats(1024.0f, 768.0f);
    }
    void TearDown() override
    {
        if (gDynamicFont != nullptr)
            DestroyObject(gDynamicFont);
        // The event camera's selection coroutines live for their handles; the
        // runtime never ends, so their finalizers are run here.
        mono_gc_collect(mono_gc_max_generation());
        // The order matters: the full collection finds the dead objects, this call runs their
        // finalizers, and the next line handles the releases that those leave pending. All of it
        // needs the runtime, so it comes before the world stops.
        mono_gc_invoke_finalizers();
        Coroutine::ProcessPendingManagedReleases();
        InitScreenManager(nullptr);
        StopScriptFixtureWorld();
        ClearSystemFontFamilyIndex();
        unsetenv("NORVA_FONT_DIRECTORIES");
        gFonts.reset();
        std::error_code ignored;
        // The overload taking an error code does not throw, so a folder that can't be removed
        // doesn't break the teardown.
        std::filesystem::remove_all(gScratch, ignored);
    }
};

// Registered during static initialization, before the tests run. GoogleTest owns the environment
// and deletes it, so nothing here may.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new UIKitEnvironment);
}

UIKitTestScreen& UIKitScreen() { return *gScreen; }
const std::string& UIKitScratch() { return gScratch; }
const std::string& UIKitDocuments() { return gDocuments; }

// The face's ascent and line spacing at 16 pixels, as a font importer takes them.
static void DejaVuSans16Metrics(float& ascent, float& lineSpacing)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Zeros are what the caller gets if FreeType or the face fails to open; no error is reported.
    ascent = lineSpacing = 0.0f;
    if (FT_Init_FreeType(&library) != 0)
        return;
    if (FT_New_Face(library, DejaVuSansPath().c_str(), 0, &face) == 0)
    {
        // Face metrics are in font units. With 2048 units per em the scale is 1/128, so an
        // ascender of 1024 units would give 8 pixels.
        const float scale = 16.0f / float(face->units_per_EM);
        ascent = float(face->ascender) * scale;
        lineSpacing = float(face->height) * scale;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

Font* UIKitDynamicFont()
{
    // Built on first use and then shared by later tests. The environment destroys it, so a test
    // must not, or the next call would return a dead pointer.
    if (gDynamicFont == nullptr)
    {
        float ascent = 0.0f, lineSpacing = 0.0f;
        DejaVuSans16Metrics(ascent, lineSpacing);
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        gDynamicFont = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
        AllocateAndAssignInstanceID(gDynamicFont);
        gDynamicFont->Reset();
        gDynamicFont->SetConvertCase(kDynamicFont);
        gDynamicFont->SetFontSize(16);
        gDynamicFont->SetAscent(ascent);
        gDynamicFont->SetLineSpacing(lineSpacing);
        gDynamicFont->SetSerializedFontNames({"DejaVu Sans"});
        gDynamicFont->SetTexture(PPtr<Texture>(texture));
        // Comes after the setters, so the font awakes with its size, metrics, names and texture in
        // place.
        gDynamicFont->AwakeFromLoad(kDidLoadFromDisk);
    }
    return gDynamicFont;
}

std::string RunCase(const char* cases, const char* name, ScriptingObjectPtr argument)
{
    // Lookup failures and managed exceptions come back as text, so a comparison in a test fails
    // with the reason in its message.
    MonoClass* klass = GetMonoManager().GetClassInAssembly("UIKitTestScripts.dll", "UIKitTests", cases);
    if (klass == nullptr)
        return std::string("no cases class ") + cases;
    // A null argument selects the method without parameters, any other the one with a single
    // parameter.
    MonoMethod* method = mono_class_get_method_from_name(klass, name, argument != nullptr ? 1 : 0);
    if (method == nullptr)
        return std::string("no case ") + name;
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, argument != nullptr ? arguments : nullptr, &exception);
    if (exception != nullptr)
        return "raised: " + ScriptingStringToStdString(mono_object_to_string(exception, nullptr));
    // The result is cast unchecked, so a case method must return a string or nothing; null reads
    // as "".
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "";
}

std::string LogText()
{
    std::string text;
    for (const CapturedLogEntry& entry : ScriptLog().Entries())
        text += entry.message + "\n";
    return text;
}

InputManager& UIKitInput()
{
    if (GetInputManagerPtr() == nullptr)
    {
        Object* object = ProduceObject(InputManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
        static_cast<InputManager*>(object)->Reset();
        SetManagerInContext(kInputManager, object);
    }
    return GetInputManager();
}

void StepInputFrame(float deltaTime)
{
    // Taken before the frame, so touches handed in since the last one are visible to the scripts
    // in this one.
    UpdateTouchSnapshot(float(gScreen->GetHeight()));
    StepFrame(deltaTime);
}

void Steps(int frames)
{
    for (int i = 0; i < frames; ++i)
        StepInputFrame();
}

void UIKit::SetUp()
{
    // Undoes what an earlier test did to the shared screen, such as the viewport test's 1000 x
    // 500.
    gScreen->SetSizeFromFloats(1024.0f, 768.0f);
    gScreen->dpi = 0.0f;
    ScriptLog().Clear();
}

void UIKit::TearDown()
{
    RunCase("UIKitCases", "Clear");
    // Gives destruction that Clear put off to the end of a frame a chance to happen before the
    // scene is reset.
    StepFrame();
    ResetScene();
}
