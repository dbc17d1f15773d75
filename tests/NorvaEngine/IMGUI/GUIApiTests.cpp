// The GUI event, slider and frame-service fixtures, run by the engine's test runner inside the
// engine host with the real NorvaEngine.dll and the GUI state module, whose
// flags the fixtures set through NorvaEngine.Tests.GUIHost.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include "Classes/UI/KeyboardDelegate.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/State/GUIState.h"
#include "Runtime/IMGUI/State/GUIWindows.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Lets managed GUI fixtures drive the native GUI state and read it back. SetUp starts the host,
// gives it a 320 x 480 screen and binds the native functions to internal calls of the managed host
// class. A fixture either brackets its own GUI call with BeginCall and EndCall, or queues input
// events and then feeds them through the loop hooks. The GUI state, the event queue and the
// measuring font are shared by the tests of the process, so ResetState brings state and queue back
// to a known start; the font, made on first request, is kept.
void GUIHost_ResetState()
{
    GUIState& state = GetGUIState();
    state.persistent->hotControl = 0;
    state.keyboardControl = 0;
    state.enabled = 1;
    state.changed = 0;
    state.clip.SetMouseInside(true);
    state.usePageScrollbars = true;
    state.repaintRequests = 0;
    state.clip.Reset();
    state.namedControls.reset();
    state.windows.reset();
    state.controlIDs = nullptr;
    // A fixture that failed between BeginCall and EndCall may leave the depth raised; zero makes
    // the next call an outermost one again.
    state.guiCallDepth = 0;
    state.mouseUsed = 0;
    GetInputEventQueue().Clear();
}
void GUIHost_SetEnabled(bool enabled) { GetGUIState().enabled = enabled ? 1 : 0; }
void GUIHost_SetMouseInside(bool inside) { GetGUIState().clip.SetMouseInside(inside); }
void GUIHost_SetPageScrollbars(bool on) { GetGUIState().usePageScrollbars = on; }
int GUIHost_RepaintRequests() { return GetGUIState().repaintRequests; }
void* GUIHost_CurrentNativeEvent() { return GetGUIState().currentEvent; }
// One script GUI call of a host behaviour: its own control-ID record, the clip stack begun on the current event.
BehaviourControlIDs g_HostRecord;
// Rewrites the current event in place, so one has to be set already. The fields go in before the
// clip stack begins, because it starts from that event; the delta is zeroed so that an earlier
// drag does not carry over.
void GUIHost_BeginCall(int type, float x, float y)
{
    GUIState& state = GetGUIState();
    state.currentEvent->type = type;
    state.currentEvent->mousePosition = Vector2f(x, y);
    state.currentEvent->mouseDelta = Vector2f(0, 0);
    state.clip.Begin(*state.currentEvent);
    state.StartGUICall(g_HostRecord);
}
// Pairs with BeginCall and needs the same current event, which the clip stack is ended on.
void GUIHost_EndCall()
{
    GUIState& state = GetGUIState();
    state.clip.End(*state.currentEvent);
    state.FinishGUICall();
}
// Queues without dispatching: the event waits until a fixture calls FeedInputEvents. Fields not
// set here keep the defaults of InputEvent.
void GUIHost_QueueEvent(int type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    GetInputEventQueue().Push(event);
}

void GUIHost_QueueDrag(float x, float y, float dx, float dy)
{
    InputEvent event;
    event.type = 3;
    event.mousePosition = Vector2f(x, y);
    event.mouseDelta = Vector2f(dx, dy);
    GetInputEventQueue().Push(event);
}

// The wheel movement travels as the vertical part of the mouse delta: a delta of 3 at (10, 20)
// queues position (10, 20) and delta (0, 3).
void GUIHost_QueueWheel(float x, float y, float delta)
{
    InputEvent event;
    event.type = 6;
    event.mousePosition = Vector2f(x, y);
    event.mouseDelta = Vector2f(0, delta);
    GetInputEventQueue().Push(event);
}

// The character is cut to 16 bits, so 65 stays 65 and 65601 would also arrive as 65.
void GUIHost_QueueKey(int character)
{
    InputEvent event;
    event.type = 4;
    event.character = static_cast<uint16_t>(character);
    GetInputEventQueue().Push(event);
}

void GUIHost_FeedInputEvents() { GuiLoopHooksSlot().Table().feedInputEvents(); }
void GUIHost_Repaint() { GuiLoopHooksSlot().Table().repaint(); }
bool GUIHost_MouseUsed() { return GuiLoopHooksSlot().Table().getMouseUsed(); }
int GUIHost_QueuedEvents() { return GetInputEventQueue().GetCount(); }

// The on-screen keyboard a text field opened, its editor focused as the
// shell's next run-loop turn would focus it; false when none is open.
bool GUIHost_FocusKeyboard()
{
    if (!KeyboardDelegate::Exists() || !IsKeyboardActive())
        return false;
    // The pending turn is cleared because the focus is given by hand on the next line; left in
    // place it could focus the editor a second time.
    RunLoop::Main().Clear();
    return KeyboardDelegate::Instance()->textField()->becomeFirstResponder();
}
bool GUIHost_KeyboardType(MonoString* text)
{
    char* utf8 = mono_string_to_utf8(text);
    // Kept in a local so that the UTF-8 buffer, which Mono allocates and the caller owns, is freed
    // before returning.
    const bool typed = SystemKeyboard::Type(utf8);
    mono_free(utf8);
    return typed;
}
bool GUIHost_KeyboardReturn() { return SystemKeyboard::PressReturn(); }
bool GUIHost_KeyboardCancel() { return SystemKeyboard::PressBarItem(kBarButtonCancel); }
void GUIHost_CloseKeyboard()
{
    KeyboardDelegate::Destroy();
    // Cleared after the delegate is destroyed, so that nothing still queued runs against it later.
    RunLoop::Main().Clear();
}

// The measuring fixtures' font: DejaVu Sans, dynamic, 16 pixels, found in a
// folder of its own (Debian's whole folder lists a lighter face first).
// Its glyph texture goes to a recording device, set only while the font is made
// and while a fixture measures with it, so the other fixtures keep running without one.
std::string g_FontFolder;
Font* g_MeasuringFont = nullptr;
RecordingGfxDevice g_FontDevice;
void GUIHost_UseFontDevice(bool on) { SetGfxDevice(on ? &g_FontDevice : nullptr); }
ScriptingObjectPtr GUIHost_MeasuringFont()
{
    // Made on the first call; later calls give the same font, so a fixture must not change it for
    // the others.
    if (g_MeasuringFont == nullptr)
    {
        GetGraphicsCaps().maxTextureSize = 4096;
        char pattern[] = "/tmp/norva-gui-fonts-XXXXXX";
        // mkdtemp fills in the X characters in place, hence the writable array; the name is copied
        // because the array ends with this block.
        g_FontFolder = mkdtemp(pattern);
        // An EXPECT, because the ASSERT macros return no value and this function has to return
        // one. A failed link is reported and the steps go on.
        EXPECT_EQ(symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", (g_FontFolder + "/DejaVuSans.ttf").c_str()), 0);
        setenv("NORVA_FONT_DIRECTORIES", g_FontFolder.c_str(), 1);
        // The folder variable is set first and the index then dropped, so the next lookup reads
        // the new folder and not families listed earlier.
        ClearSystemFontFamilyIndex();
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        // The ID comes before the font refers to the texture, as a PPtr names its object by
        // instance ID.
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
        AllocateAndAssignInstanceID(font);
        font->Reset();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(16);
        font->SetLineSpacing(19.0f);
        font->SetSerializedFontNames({"DejaVu Sans"});
        font->SetTexture(PPtr<Texture>(texture));
        // Awakes last, once mode, size, spacing, name and texture are set, so it starts from all
        // of them.
        font->AwakeFromLoad(kDidLoadFromDisk);
        g_MeasuringFont = font;
    }
    return ObjectToScriptingObject(g_MeasuringFont);
}

// Takes any function type, so the cast stands in one place. The signature is not checked against
// the managed declaration: argument and return types have to agree by hand.
template<class F>
void AddHostCall(const char* name, F* function)
{
    mono_add_internal_call(name, reinterpret_cast<const void*>(function));
}

class GUIApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_GUI_API_MANAGED_DIR, "GUIApiFixtures", error)) << error;
        // The layout fixtures' screen.
        InitScreenManager();
        GetScreenManager().SetSizeFromFloats(320.0f, 480.0f);
        // Each name has to match the managed namespace, class and method exactly, since the
        // runtime finds an internal call by this text.
        AddHostCall("NorvaEngine.Tests.GUIHost::ResetState", &GUIHost_ResetState);
        AddHostCall("NorvaEngine.Tests.GUIHost::SetEnabled", &GUIHost_SetEnabled);
        AddHostCall("NorvaEngine.Tests.GUIHost::SetMouseInside", &GUIHost_SetMouseInside);
        AddHostCall("NorvaEngine.Tests.GUIHost::SetPageScrollbars", &GUIHost_SetPageScrollbars);
        AddHostCall("NorvaEngine.Tests.GUIHost::RepaintRequests", &GUIHost_RepaintRequests);
        AddHostCall("NorvaEngine.Tests.GUIHost::CurrentNativeEvent", &GUIHost_CurrentNativeEvent);
        AddHostCall("NorvaEngine.Tests.GUIHost::QueueEvent", &GUIHost_QueueEvent);
        AddHostCall("NorvaEngine.Tests.GUIHost::BeginCall", &GUIHost_BeginCall);
        AddHostCall("NorvaEngine.Tests.GUIHost::EndCall", &GUIHost_EndCall);
        AddHostCall("NorvaEngine.Tests.GUIHost::QueueKey", &GUIHost_QueueKey);
        AddHostCall("NorvaEngine.Tests.GUIHost::QueueDrag", &GUIHost_QueueDrag);
        AddHostCall("NorvaEngine.Tests.GUIHost::QueueWheel", &GUIHost_QueueWheel);
        AddHostCall("NorvaEngine.Tests.GUIHost::FeedInputEvents", &GUIHost_FeedInputEvents);
        AddHostCall("NorvaEngine.Tests.GUIHost::Repaint", &GUIHost_Repaint);
        AddHostCall("NorvaEngine.Tests.GUIHost::MouseUsed", &GUIHost_MouseUsed);
        AddHostCall("NorvaEngine.Tests.GUIHost::QueuedEvents", &GUIHost_QueuedEvents);
        AddHostCall("NorvaEngine.Tests.GUIHost::FocusKeyboard", &GUIHost_FocusKeyboard);
        AddHostCall("NorvaEngine.Tests.GUIHost::KeyboardType", &GUIHost_KeyboardType);
        AddHostCall("NorvaEngine.Tests.GUIHost::KeyboardReturn", &GUIHost_KeyboardReturn);
        AddHostCall("NorvaEngine.Tests.GUIHost::KeyboardCancel", &GUIHost_KeyboardCancel);
        AddHostCall("NorvaEngine.Tests.GUIHost::CloseKeyboard", &GUIHost_CloseKeyboard);
        AddHostCall("NorvaEngine.Tests.GUIHost::MeasuringFont", &GUIHost_MeasuringFont);
        AddHostCall("NorvaEngine.Tests.GUIHost::UseFontDevice", &GUIHost_UseFontDevice);
    }
    void TearDown() override
    {
        // The folder and the variable are set only if a fixture asked for the measuring font, so
        // both are undone under one condition. Removing the folder deletes the link, not the font
        // it points to.
        if (!g_FontFolder.empty())
        {
            std::filesystem::remove_all(g_FontFolder);
            unsetenv("NORVA_FONT_DIRECTORIES");
        }
        CleanupScreenManager();
        StopObjectModelHost();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GUIApiEnvironment);
}

TEST(GUIApi, Events) { ExpectEngineFixturePasses("EventTests"); }
TEST(GUIApi, SliderHandler) { ExpectEngineFixturePasses("SliderHandlerTests"); }
TEST(GUIApi, FrameServices) { ExpectEngineFixturePasses("GUIFrameServicesTests"); }
TEST(GUIApi, Dispatch) { ExpectEngineFixturePasses("GUIDispatchTests"); }
TEST(GUIApi, Controls) { ExpectEngineFixturePasses("GUIControlTests"); }
TEST(GUIApi, Skins) { ExpectEngineFixturePasses("GUISkinTests"); }
TEST(GUIApi, Styles) { ExpectEngineFixturePasses("GUIStyleTests"); }
TEST(GUIApi, Windows) { ExpectEngineFixturePasses("GUIWindowTests"); }
TEST(GUIApi, ScrollViews) { ExpectEngineFixturePasses("GUIScrollViewTests"); }
TEST(GUIApi, LayoutEngine) { ExpectEngineFixturePasses("GUILayoutEngineTests"); }
TEST(GUIApi, LayoutPasses) { ExpectEngineFixturePasses("GUILayoutPassTests"); }
TEST(GUIApi, Scrollbars) { ExpectEngineFixturePasses("GUIScrollbarTests"); }
TEST(GUIApi, TextEditor) { ExpectEngineFixturePasses("GUITextEditorTests"); }
TEST(GUIApi, TextFields) { ExpectEngineFixturePasses("GUITextFieldTests"); }
