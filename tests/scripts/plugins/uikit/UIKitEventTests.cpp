// The UI kit's events and motion in the real engine: touches written into the
// engine's touch table reach the event camera; the on-screen keyboard types
// into a text field; tweens, the byte reader, localization and the text log
// give the values worked out by hand from the rules.
#include <cstdio>
#include <string>
#include "Classes/UI/KeyboardDelegate.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, const char* argument = nullptr)
{
    return RunCase("UIKitEventCases", name,
                   argument != nullptr ? reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(argument)) : nullptr);
}

// Screen pixels from the bottom left of the event camera: A is 40 px left of
// its centre, B 40 px right; B is 80 px from A, past the 40 px of a touch drag.
Vector2f kOnA, kOnB;
// The engine view is the screen: its points are the camera's pixels.
Vector2f gScreen(1.0f, 1.0f);

// Two fingers as the view hands them over: the system touch each follows,
// whether it is down, and where its last event was (view points, top left).
struct Finger
{
    char identity = 0;
    bool down = false;
    Vector2f last;
};
Finger gFingers[2];

// One event of one finger into the engine's touch table; tapCount is the
// platform's count of quick taps.
void TouchEvent(int finger, int phase, const Vector2f& at, int tapCount = 1)
{
    Finger& f = gFingers[finger];
    PlatformTouch touch;
    touch.identity = &f.identity;
    touch.phase = phase;
    touch.tapCount = tapCount;
    touch.timestamp = CurrentTime();
    const Vector2f point(at.x, gScreen.y - at.y);
    touch.location = touch.mainLocation = point;
    touch.previousLocation = touch.mainPreviousLocation = phase == kTouchBegan ? point : f.last;
    touch.viewSize = touch.mainViewSize = gScreen;
    f.down = true;
    const void* all[2];
    int count = 0;
    for (const Finger& other : gFingers)
        if (other.down)
            all[count++] = &other.identity;
    HandleTouches(&touch, 1, all, count, gScreen);
    f.last = point;
    f.down = phase != kTouchEnded && phase != kTouchCanceled;
}

// A fresh touch table, every finger up.
void ResetTouches()
{
    ResetTouchInput();
    for (Finger& f : gFingers)
        f.down = false;
}

// One finger's event, then one frame that reads it.
void Touch(int finger, int phase, const Vector2f& at, int tapCount = 1)
{
    TouchEvent(finger, phase, at, tapCount);
    StepInputFrame();
}

// The mouse as the shell hands it over (screen pixels from the bottom left),
// then one frame that reads it; a button goes down or up at that point.
void MouseAt(const Vector2f& at)
{
    UIKitInput().SetMousePosition(at);
    StepInputFrame();
}

void MouseButton(int button, bool down, const Vector2f& at)
{
    UIKitInput().SetKeyState(kMouseButtonKeyBase + button, down ? 1 : 0);
    MouseAt(at);
}

// One key down for a frame, then up for a frame, as the camera's queries read it.
void TapKey(const char* key)
{
    Case("PressKey", key);
    StepInputFrame();
    Case("ReleaseKeys");
    StepInputFrame();
}

// The pointer scene, and where its widgets are on the camera's pixels.
void BuildPointerScene(const char* scene = "BuildPointerScene")
{
    const std::string size = Case(scene);
    float w = 0.0f, h = 0.0f;
    ASSERT_EQ(std::sscanf(size.c_str(), "%f %f", &w, &h), 2) << size;
    gScreen = Vector2f(w, h);
    kOnA = Vector2f(w / 2.0f - 40.0f, h / 2.0f);
    kOnB = Vector2f(w / 2.0f + 40.0f, h / 2.0f);
}

// The keyboard the field opened, with its one-line editor focused as the
// shell's next run-loop turn focuses it on a device: the fixture world has no
// engine view to put the editor on, so the test focuses it itself. Typing,
// Return and the bar's Cancel then go through the system keyboard.
KeyboardDelegate* FocusOpenedKeyboard()
{
    if (!KeyboardDelegate::Exists() || !IsKeyboardActive())
        return nullptr;
    RunLoop::Main().Clear();
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    keyboard->textField()->becomeFirstResponder();
    return keyboard;
}

class UIKitEvents : public UIKit
{
protected:
    void SetUp() override
    {
        UIKit::SetUp();
        ResetInputSensors();
        ResetTouches();
        UIKitInput().SetMousePosition(Vector2f());
    }
    void TearDown() override
    {
        Case("Finish");
        ResetInputSensors();
        ResetTouches();
        InputManager& input = UIKitInput();
        input.ResetInputAxes();
        input.SetMousePosition(Vector2f());
        input.SetCompositionString("");
        input.SetInputString("");
        input.SetIMECompositionMode(0);
        KeyboardDelegate::Destroy();
        RunLoop::Main().Clear();
        UIKit::TearDown();
    }
};

TEST_F(UIKitEvents, TapWithinToleranceClicksAndSelects)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    // 10 px is within the 40 px of a touch.
    Touch(0, kTouchEnded, Vector2f(kOnA.x + 10.0f, kOnA.y));
    EXPECT_EQ(Case("Events"), "A:press(True) A:select(True) A:press(False) A:click") << LogText();
}

TEST_F(UIKitEvents, SecondReleaseWithinTheIntervalAddsADoubleClick)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    Case("Events");
    // The platform counts the second quick tap as tap 2.
    Touch(0, kTouchBegan, kOnA, 2);
    Touch(0, kTouchEnded, kOnA, 2);
    EXPECT_EQ(Case("Events"), "A:press(True) A:press(False) A:click A:double") << LogText();
    // Far later, a single click again.
    Steps(4);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    EXPECT_EQ(Case("Events"), "A:press(True) A:press(False) A:click");
}

TEST_F(UIKitEvents, DragReleasedElsewhereEndsThenDrops)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchMoved, kOnB);
    const std::string moving = Case("Events");
    EXPECT_NE(moving.find("A:dragstart"), std::string::npos) << moving;
    EXPECT_NE(moving.find("B:over(A)"), std::string::npos) << moving;
    EXPECT_NE(moving.find("A:drag"), std::string::npos) << moving;
    Touch(0, kTouchEnded, kOnB);
    EXPECT_EQ(Case("Events"), "B:out(A) A:dragend A:press(False) B:drop(A)") << LogText();
}

TEST_F(UIKitEvents, ReceiverCallbacksRunAfterTheObjectsOwnHandlers)
{
    BuildPointerScene();
    Case("AddReceiver");
    Steps(1);
    Touch(0, kTouchBegan, kOnB);
    Touch(0, kTouchEnded, kOnB);
    EXPECT_EQ(Case("Events"), "B:press(True) R:B press(True) B:select(True) B:press(False) R:B press(False) B:click R:B click")
        << LogText();
}

TEST_F(UIKitEvents, WithoutMultiTouchOnlyTheFirstTouchCountsAsOne)
{
    BuildPointerScene();
    Case("SingleTouch");
    Steps(1);
    TouchEvent(0, kTouchBegan, kOnA);
    TouchEvent(1, kTouchBegan, kOnB);
    StepInputFrame();
    const std::string events = Case("Events");
    EXPECT_EQ(events.find("B:"), std::string::npos) << events;
    EXPECT_NE(events.find("A:press(True)"), std::string::npos) << events;
}

TEST_F(UIKitEvents, EdgePointHitsAndAHiddenFrontLetsTheOneBehindBeHit)
{
    BuildPointerScene();
    Case("BuildFronts");
    Steps(2);
    EXPECT_EQ(Case("Fronts"), "F E");
    Case("FadeFront");
    Steps(1);
    EXPECT_EQ(Case("Fronts"), "A E");
    Case("HideFront");
    Steps(1);
    EXPECT_EQ(Case("Fronts"), "A E");
}

TEST_F(UIKitEvents, FrontWidgetsClippedAtThePointLetTheOneBehindBeHit)
{
    BuildPointerScene();
    Case("BuildClippedFronts");
    Steps(2);
    EXPECT_EQ(Case("ClippedFronts"), "A 6");
}

TEST_F(UIKitEvents, TwoSelectionsInAFrameSelectTheSecondOnce)
{
    BuildPointerScene();
    Steps(1);
    Case("SelectTwice");
    Steps(2);
    EXPECT_EQ(Case("Events"), "B:select(True)") << LogText();
}

TEST_F(UIKitEvents, EitherBackKeyReachesTheSelectionAsEscape)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    Case("Events");
    // Escape and the joystick's back button (331).
    for (const char* key : {"27", "331"})
    {
        Case("PressKey", key);
        StepInputFrame();
        Case("ReleaseKeys");
        StepInputFrame();
        EXPECT_EQ(Case("Events"), "A:key(27)") << key;
    }
}

TEST_F(UIKitEvents, StickPastTheThresholdRepeatsAKeyEveryQuarterSecond)
{
    BuildPointerScene();
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    Case("Events");
    // 0.7 stays below 0.75; 0.8 over ten frames of 0.1 s gives a key at 0,
    // 0.3, 0.6 and 0.9 s: the first frame more than 0.25 s after the last.
    const struct
    {
        const char* value;
        const char* keys;
    } rows[] = {{"0.7", ""}, {"0.8", "A:key(273) A:key(273) A:key(273) A:key(273)"}};
    for (const auto& row : rows)
    {
        Case("HoldStick", row.value);
        for (int i = 0; i < 10; ++i)
            StepInputFrame(0.1f);
        Case("HoldStick", "0");
        Steps(4);
        EXPECT_EQ(Case("Events"), row.keys) << row.value;
    }
}

TEST_F(UIKitEvents, FieldValidationAndLimit)
{
    // -1- keeps one leading minus; -1.5.2- one point; the name rules as typed.
    EXPECT_EQ(Case("Validation"), "-1|-1.52|aB9|ab9|John O'neil|abcde");
}

TEST_F(UIKitEvents, FieldSavesUnlessPasswordAndDeletesAnEmptyValue)
{
    // Saved once, the same value again changes nothing, "" deletes the key;
    // a password is neither saved by a change nor by a submit.
    EXPECT_EQ(Case("Persistence"), "saved 1 2 False False");
}

TEST_F(UIKitEvents, KeyboardOpensTheFrameAfterSelectionAndSubmitsOnReturn)
{
    Case("BuildKeyboardField", "plain");
    Steps(1);
    Case("SelectField");
    EXPECT_EQ(Case("KeyboardState"), "closed value= label=Name submitted=");
    Steps(1);
    KeyboardDelegate* keyboard = FocusOpenedKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_FALSE(keyboard->textField()->secureTextEntry);
    EXPECT_EQ(keyboard->textField()->placeholder(), "Name");
    EXPECT_TRUE(SystemKeyboard::Type("Bob"));
    Steps(1);
    EXPECT_EQ(Case("KeyboardState"), "open value=Bob label=Bob submitted=");
    EXPECT_TRUE(SystemKeyboard::PressReturn());
    Steps(1);
    EXPECT_EQ(Case("KeyboardState"), "closed value=Bob label=Bob submitted=Bob;");
}

TEST_F(UIKitEvents, CancelledKeyboardDoesNotSubmit)
{
    Case("BuildKeyboardField", "plain");
    Steps(1);
    Case("SelectField");
    Steps(1);
    ASSERT_NE(FocusOpenedKeyboard(), nullptr);
    // Cancelled before the field saw it active: the field stops waiting for it.
    EXPECT_TRUE(SystemKeyboard::Type("x"));
    EXPECT_TRUE(SystemKeyboard::PressBarItem(kBarButtonCancel));
    Steps(1);
    EXPECT_EQ(Case("KeyboardState"), "closed value= label= submitted=");
}

TEST_F(UIKitEvents, PasswordShowsOneMaskPerCharacterOnASecureKeyboard)
{
    Case("BuildKeyboardField", "password");
    Steps(1);
    EXPECT_EQ(Case("Masked"), "*****");
    Case("SelectField");
    Steps(1);
    KeyboardDelegate* keyboard = FocusOpenedKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->textField()->secureTextEntry);
}

TEST_F(UIKitEvents, OneSecondTweenSteppedByQuartersEndsOnTheFifthUpdate)
{
    Case("BuildSteppedTween");
    // The first frame updates twice: once from Start, once from Update.
    const char* expected[] = {"True 0.5", "True 0.75", "True 1", "False 1"};
    for (const char* state : expected)
    {
        StepInputFrame(0.25f);
        EXPECT_EQ(Case("SteppedTween"), state);
    }
}

TEST_F(UIKitEvents, LoopingTweensReflectOrWrapPastTheEnd)
{
    struct Row
    {
        const char* style;
        float step;
        const char* expected;
    };
    // From 1: Alternate turns 1.2 into 0.8 going back; Repeat 2.3 into 0.3.
    for (const Row& row : {Row{"Alternate", 0.2f, "0.8 -1"}, Row{"Repeat", 1.3f, "0.3 1"}})
    {
        Case("BuildLoopingTween", row.style);
        Steps(1);
        Case("LoopingAtEnd");
        StepInputFrame(row.step);
        EXPECT_EQ(Case("Looping"), row.expected) << row.style;
    }
}

TEST_F(UIKitEvents, EasingsAndWidthTween)
{
    // 100 -> 200: 125 at 0.25 and 220 at 1.2; 1 - sin(pi / 4) and 7.5625 x 0.2².
    EXPECT_EQ(Case("TweenMath"), "125 220 0.2929 0.3025");
}

TEST_F(UIKitEvents, ByteReaderAgreesWithPythonsCsv)
{
    // The rows Python's csv.reader gives for the same text read with universal
    // newlines (a quoted CR LF is one line feed).
    const char* data =
        "KEY,English,French\r\n"
        "hello,\"Hello, you\",\"Bonjour\"\r\n"
        "quote,\"say \"\"hi\"\"\",dis\r\n"
        "multi,\"line one\r\nline two\",x\r\n"
        "plain,a,b\r\n";
    EXPECT_EQ(Case("CsvRows", data),
              "KEY|English|French/hello|Hello, you|Bonjour/quote|say \"hi\"|dis/multi|line one\nline two|x/plain|a|b");
}

TEST_F(UIKitEvents, LanguageSwitchBroadcastsOnceAndUnknownKeysReadAsThemselves)
{
    // An unknown language keeps the table: its keys read as themselves, and
    // English translates again afterwards.
    EXPECT_EQ(Case("Localization"), "Hello Bonjour L:language Bonjour hello Hello no.such.key") << LogText();
}

TEST_F(UIKitEvents, TextLogHalfwayShowsTheMiddleLines)
{
    // 12 lines, 80 px of 16 px lines: 5 shown, 7 hidden, 0.5 skips 4 (3.5 to even).
    Case("BuildTextLog");
    Steps(2);
    EXPECT_EQ(Case("TextLog"), "line 5,line 6,line 7,line 8,line 9");
}

TEST_F(UIKitEvents, KeyTableNavigatesTheSelectionAndConfirmKeysClickIt)
{
    BuildPointerScene();
    Case("AcceptKeys");
    Steps(1);
    Touch(0, kTouchBegan, kOnA);
    Touch(0, kTouchEnded, kOnA);
    Case("Events");
    // W, A, S, D navigate like the arrows; Tab is its own key.
    const struct
    {
        const char* key;
        const char* sent;
    } rows[] = {{"119", "A:key(273)"}, {"273", "A:key(273)"}, {"115", "A:key(274)"}, {"274", "A:key(274)"}, {"100", "A:key(275)"},
                {"275", "A:key(275)"}, {"97", "A:key(276)"},  {"276", "A:key(276)"}, {"9", "A:key(9)"},     {"32", ""}};
    for (const auto& row : rows)
    {
        TapKey(row.key);
        EXPECT_EQ(Case("Events"), row.sent) << row.key;
    }
    // Return and the joystick's confirm button press and click the selection
    // like a tap, half a second apart (no double click).
    for (const char* key : {"13", "330"})
    {
        Case("PressKey", key);
        StepInputFrame();
        EXPECT_EQ(Case("Events"), "A:press(True)") << key;
        Case("LiftKey", key);
        StepInputFrame();
        Case("ReleaseKeys");
        StepInputFrame(0.5f);
        EXPECT_EQ(Case("Events"), "A:press(False) A:click") << key << LogText();
    }
}

TEST_F(UIKitEvents, FocusedTextFieldKeepsTheLetterKeysForTyping)
{
    BuildPointerScene();
    Case("AcceptKeys");
    Steps(1);
    Case("SelectTextField");
    Steps(1);
    EXPECT_EQ(Case("Focus"), "T True");
    Case("Events");
    const struct
    {
        const char* key;
        const char* sent;
    } rows[] = {{"119", ""}, {"273", "T:key(273)"}, {"97", ""}, {"276", "T:key(276)"}};
    for (const auto& row : rows)
    {
        TapKey(row.key);
        EXPECT_EQ(Case("Events"), row.sent) << row.key;
    }
}

TEST_F(UIKitEvents, TypedTextAndCompositionReachAFieldWithoutOnScreenKeyboard)
{
    InputManager& input = UIKitInput();
    Case("BuildKeyboardField", "typed");
    Steps(1);
    Case("SelectField");
    Steps(1);
    Case("CountChanges");
    // No on-screen keyboard: the input method's window is asked for instead.
    EXPECT_EQ(Case("KeyboardState"), "closed value= label= submitted=");
    EXPECT_EQ(input.GetIMECompositionMode(), 1);
    StepInputFrame();
    EXPECT_EQ(Case("Typed"), "||0-0|0");
    // Control characters and the four function-key codes U+F700..U+F703 are
    // not typed.
    input.SetInputString("a\bb\xEF\x9C\x80\xEF\x9C\x83");
    StepInputFrame();
    EXPECT_EQ(Case("Typed"), "ab|ab|2-2|2");
    // A composition shows at the caret and is selected, but is not the value;
    // typed text waits while it lasts.
    input.SetCompositionString("ka");
    StepInputFrame();
    EXPECT_EQ(Case("Typed"), "ab|abka|2-4|1");
    input.SetInputString("x");
    StepInputFrame();
    EXPECT_EQ(Case("Typed"), "ab|abka|2-4|0");
    // The input method commits as typed text and ends the composition.
    input.SetCompositionString("");
    input.SetInputString("c");
    StepInputFrame();
    EXPECT_EQ(Case("Typed"), "abc|abc|3-3|2");
}

TEST_F(UIKitEvents, MouseHoverFollowsThePointerBetweenWidgets)
{
    BuildPointerScene("BuildMouseScene");
    Steps(1);
    MouseAt(kOnA);
    EXPECT_EQ(Case("Events"), "A:hover(True)");
    MouseAt(kOnB);
    EXPECT_EQ(Case("Events"), "A:hover(False) B:hover(True)");
    // Between the two widgets.
    MouseAt(Vector2f(gScreen.x / 2.0f, gScreen.y / 2.0f));
    EXPECT_EQ(Case("Events"), "B:hover(False)");
    EXPECT_EQ(Case("Hover"), "none");
}

TEST_F(UIKitEvents, MouseDragPastFourPixelsStillClicksWithinTen)
{
    BuildPointerScene("BuildMouseScene");
    Steps(1);
    MouseAt(kOnA);
    MouseButton(0, true, kOnA);
    EXPECT_EQ(Case("Events"), "A:hover(True) A:press(True) A:select(True)");
    MouseButton(0, false, kOnA);
    Case("Events");
    const struct
    {
        float move;
        const char* moving;
        const char* released;
    } rows[] = {
        {3.0f, "", "A:press(False) A:hover(True) A:click A:by(-1,323)"},
        {8.0f, "A:dragstart A:over(A) A:drag", "A:out(A) A:dragend A:press(False) A:hover(True) A:click A:by(-1,323)"},
        // Past the click distance the release over A only keeps it selected.
        {12.0f, "A:dragstart A:over(A) A:drag", "A:out(A) A:dragend A:press(False) A:hover(True)"},
    };
    for (const auto& row : rows)
    {
        StepInputFrame(0.5f);
        MouseButton(0, true, kOnA);
        EXPECT_EQ(Case("Events"), "A:press(True)") << row.move;
        const Vector2f moved(kOnA.x + row.move, kOnA.y);
        MouseAt(moved);
        EXPECT_EQ(Case("Events"), row.moving) << row.move;
        MouseButton(0, false, moved);
        EXPECT_EQ(Case("Events"), row.released) << row.move;
        MouseAt(kOnA);
        EXPECT_EQ(Case("Events"), "") << row.move;
    }
}

TEST_F(UIKitEvents, OtherMouseButtonsShareThePointerButPressOnTheirOwn)
{
    BuildPointerScene("BuildMouseScene");
    Steps(1);
    MouseAt(kOnA);
    Case("Events");
    MouseButton(1, true, kOnA);
    EXPECT_EQ(Case("Events"), "A:press(True) A:select(True)");
    MouseButton(2, true, kOnA);
    EXPECT_EQ(Case("Events"), "A:press(True)");
    // Each button's release clicks with its own id and key.
    MouseButton(2, false, kOnA);
    EXPECT_EQ(Case("Events"), "A:press(False) A:hover(True) A:click A:by(-3,325)");
    MouseButton(1, false, kOnA);
    EXPECT_EQ(Case("Events"), "A:press(False) A:hover(True) A:click A:by(-2,324)");
}

TEST_F(UIKitEvents, ScrollReachesTheHoveredWidgetAndTheTooltipFollowsTheHover)
{
    BuildPointerScene("BuildMouseScene");
    Steps(1);
    MouseAt(kOnA);
    Case("Events");
    Case("HoldScroll", "0.5");
    StepInputFrame(0.25f);
    Case("HoldScroll", "0");
    EXPECT_EQ(Case("Events"), "A:scroll(0.5)");
    // The tooltip is due one second after the hover began.
    StepInputFrame(0.5f);
    EXPECT_EQ(Case("Events"), "");
    StepInputFrame(0.5f);
    EXPECT_EQ(Case("Events"), "A:tooltip(True)");
    // Moving over the same widget holds it; onto another hides it first.
    MouseAt(Vector2f(kOnA.x + 5.0f, kOnA.y));
    EXPECT_EQ(Case("Events"), "");
    MouseAt(kOnB);
    EXPECT_EQ(Case("Events"), "A:tooltip(False) A:hover(False) B:hover(True)");
}
}
