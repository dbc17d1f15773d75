// The engine UI module's NUnit fixtures, run by the engine's test runner inside
// the engine UI world with the real NorvaEngine.dll and NorvaEngine.UI.dll:
// frames go through the player loop on the stepped clock, and the fixtures set
// the mouse, keys and touches on the input layer between frames through the
// host's calls. A test-only call makes the animator controller the animation
// transition's fixture drives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "Classes/UI/KeyboardDelegate.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Bindings/ApplicationPlatform.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/EngineUI/EngineUIWorld.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

namespace
{
// The on-screen keyboard a field opened, typed into as a user would: its editor
// focused as the shell's next run-loop turn would focus it.
bool KeyboardHost_Type(MonoString* text)
{
    if (!KeyboardDelegate::Exists() || !IsKeyboardActive())
        return false;
    RunLoop::Main().Clear();
    KeyboardDelegate::Instance()->textField()->becomeFirstResponder();
    char* utf8 = mono_string_to_utf8(text);
    const bool typed = SystemKeyboard::Type(utf8);
    mono_free(utf8);
    return typed;
}
bool KeyboardHost_Return() { return SystemKeyboard::PressReturn(); }
bool KeyboardHost_Cancel() { return SystemKeyboard::PressBarItem(kBarButtonCancel); }
void KeyboardHost_Close()
{
    KeyboardDelegate::Destroy();
    RunLoop::Main().Clear();
}

// A controller of one state that nothing leaves, so a trigger stays set until
// someone resets it, with a trigger per look: Normal, Highlighted, Pressed and
// Disabled.
ScriptingObjectPtr ControlAnimatorHost_MakeController()
{
    using namespace kinemo;
    using kinemo_test::NameID;
    AnimatorController& controller =
        *static_cast<AnimatorController*>(ProduceObject(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller.SetName("Control");
    kinemo_test::ConstantFactory f(&controller.GetAllocator());
    ValueArrayConstant* parameters = f.Parameters(
        {{"Normal", kTriggerValue}, {"Highlighted", kTriggerValue}, {"Pressed", kTriggerValue}, {"Disabled", kTriggerValue}});
    StateConstant* idle = f.State("Idle", {}, {nullptr});
    LayerConstant* base = f.Layer(0);
    base->m_Binding = NameID("Base");
    controller.AdoptControllerConstant(f.Controller({base}, {f.Machine({idle})}, parameters), 0, {{NameID("Base"), "Base"}}, {});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    return ScriptingWrapperForInstanceID(controller.GetInstanceID());
}

template<class F>
void AddHostCall(const char* name, F* function)
{
    mono_add_internal_call(name, reinterpret_cast<const void*>(function));
}

class EngineUIEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The sliced image's expected vertices, worked out by Python at build time.
        setenv("NORVA_SLICED_TABLE", NORVA_SLICED_TABLE, 1);
        std::string error;
        ASSERT_TRUE(StartEngineUIWorld({NORVA_ENGINE_UI_FIXTURES_DLL}, error)) << error;
        AddHostCall("NorvaEngine.Tests.KeyboardHost::Type", &KeyboardHost_Type);
        AddHostCall("NorvaEngine.Tests.KeyboardHost::Return", &KeyboardHost_Return);
        AddHostCall("NorvaEngine.Tests.KeyboardHost::Cancel", &KeyboardHost_Cancel);
        AddHostCall("NorvaEngine.Tests.KeyboardHost::Close", &KeyboardHost_Close);
        AddHostCall("NorvaEngine.Tests.KeyboardHost::SetPlatform", &SetReportedPlatform);
        AddHostCall("NorvaEngine.Tests.ControlAnimatorHost::MakeController", &ControlAnimatorHost_MakeController);
    }
    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        StopEngineUIWorld();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new EngineUIEnvironment);

// "passed N failed N skipped N" and a line per failure.
std::string RunFixture(const char* fixture)
{
    MonoMethod* run = EngineUIMethod("EngineUIFixtures.dll", "EngineTestRunner", "RunFixture", 1);
    if (run == nullptr)
        return "no runner";
    void* arguments[1] = {mono_string_new(mono_domain_get(), fixture)};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(run, nullptr, arguments, &exception);
    if (exception != nullptr || result == nullptr)
        return "the runner raised";
    return ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
}

void ExpectFixturePasses(const char* fixture)
{
    const std::string result = RunFixture(fixture);
    EXPECT_EQ(result.rfind("passed ", 0), 0u) << result;
    EXPECT_EQ(result.rfind("passed 0 ", 0), std::string::npos) << result;
    EXPECT_NE(result.find(" failed 0 skipped 0\n"), std::string::npos) << result;
    ResetScene();
}
}

TEST(EngineUI, Collections) { ExpectFixturePasses("CollectionTests"); }
TEST(EngineUI, Dispatch) { ExpectFixturePasses("DispatchTests"); }
TEST(EngineUI, EventSystem) { ExpectFixturePasses("EventSystemTests"); }
TEST(EngineUI, InputModules) { ExpectFixturePasses("InputModuleTests"); }
TEST(EngineUI, Raycasters) { ExpectFixturePasses("RaycasterTests"); }
TEST(EngineUI, RebuildRegistryAndLayout) { ExpectFixturePasses("RegistryLayoutTests"); }
TEST(EngineUI, GraphicsAndMasks) { ExpectFixturePasses("GraphicMaskTests"); }
TEST(EngineUI, Images) { ExpectFixturePasses("ImageTests"); }
TEST(EngineUI, Texts) { ExpectFixturePasses("TextTests"); }
TEST(EngineUI, LayoutGroupsFittersAndKeeper) { ExpectFixturePasses("LayoutTests"); }
TEST(EngineUI, CanvasScaleAdapter) { ExpectFixturePasses("ScaleAdapterTests"); }
TEST(EngineUI, VertexEffectsAndTextureImage) { ExpectFixturePasses("EffectTests"); }
TEST(EngineUI, SelectableButtonAndToggles) { ExpectFixturePasses("ControlTests"); }
TEST(EngineUI, EventRelay) { ExpectFixturePasses("RelayTests"); }
TEST(EngineUI, Scrollbar) { ExpectFixturePasses("ScrollbarTests"); }
TEST(EngineUI, Slider) { ExpectFixturePasses("SliderTests"); }
TEST(EngineUI, ScrollView) { ExpectFixturePasses("ScrollViewTests"); }
TEST(EngineUI, TextEntryField) { ExpectFixturePasses("TextEntryFieldTests"); }
