// The UI kit's animation player, tooltip box and debug log in the real
// engine, stepped by the fixture's clock: positions, alphas and notifications
// compared with values worked out by hand from the rules.
#include <string>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, const char* argument = nullptr)
{
    return RunCase("UIKitMotionCases", name,
                   argument != nullptr ? reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString(argument)) : nullptr);
}

class UIKitMotion : public UIKit
{
protected:
    void TearDown() override
    {
        UIKitInput().SetMousePosition(Vector2f());
        UIKit::TearDown();
    }
};

TEST_F(UIKitMotion, AnimationPlayerRunsEachWayAndNotifiesOnce)
{
    Case("BuildAnimated");
    // x runs 0 -> 10 in one second. Forward, deactivating only after a
    // backward play: the callback replaces the listener's message.
    EXPECT_EQ(Case("PlayAnimated", "1 0 -1 callback"), "0 on playing");
    for (const char* state : {"2.5 on playing", "5 on playing", "7.5 on playing", "10 off ended | finished"})
    {
        StepInputFrame(0.25f);
        EXPECT_EQ(Case("Animated"), state) << LogText();
    }
    StepInputFrame(0.25f);
    EXPECT_EQ(Case("Animated"), "10 off ended");
    // The opposite of forward is backward, from the clip's end; its end
    // notifies the listener, then deactivates the object.
    EXPECT_EQ(Case("PlayAnimated", "0 0 -1 message"), "10 on playing");
    for (const char* state :
         {"7.5 on playing", "5 on playing", "2.5 on playing", "0 off ended inactive | Listener:animation done"})
    {
        StepInputFrame(0.25f);
        EXPECT_EQ(Case("Animated"), state) << LogText();
    }
}

TEST_F(UIKitMotion, AnimationPlayerActivatesOnlyWhenAskedAndStandsWithTheClock)
{
    Case("BuildAnimated");
    Case("PlayAnimated", "-1 0 -1 none");
    StepInputFrame(0.25f);
    // A backward play from 0 starts at the end: 10 - 2.5.
    EXPECT_EQ(Case("Animated"), "7.5 on playing");
    for (int i = 0; i < 3; ++i)
        StepInputFrame(0.25f);
    EXPECT_EQ(Case("Animated"), "0 off ended inactive");
    EXPECT_EQ(Case("PlayAnimated", "1 0 0 none"), "null");
    EXPECT_EQ(Case("PlayAnimated", "1 2 0 none"), "null");
    EXPECT_EQ(Case("PlayAnimated", "1 1 0 none"), "0 on playing");
    // A stopped real-time clock freezes the play.
    StepInputFrame(0.0f);
    EXPECT_EQ(Case("Animated"), "0 on playing");
    StepInputFrame(0.5f);
    EXPECT_EQ(Case("Animated"), "5 on playing");
    // Jumping to the end only moves the time; the next update samples it.
    Case("JumpAnimatedToEnd");
    EXPECT_EQ(Case("Animated"), "5 on ended");
    StepInputFrame(0.25f);
    EXPECT_EQ(Case("Animated"), "10 off ended");
    // A forward play of a clip at its end starts again from 0.
    EXPECT_EQ(Case("PlayAnimated", "1 0 0 none"), "0 on playing");
}

TEST_F(UIKitMotion, TooltipStaysOnScreenAndFadesWithTheClock)
{
    Case("BuildTooltip");
    Steps(1);
    // The pointer at viewport (0.9, 0.05); the box spans 0.2 x 0.1 of the
    // screen (204.8 x 76.8 px), so it rests at viewport (0.8, 0.1): 307.2 and
    // -307.2 px from the centre, rounded.
    UIKitInput().SetMousePosition(Vector2f(0.9f * 1024.0f, 0.05f * 768.0f));
    EXPECT_EQ(Case("ShowTooltip", "ab"), "True 307 -307 1 205x77 0 ab");
    // Fade speed 10 and 0.05 s: visibility 0.5, alpha 0.25, scale 1.25, and
    // half of the quarter-size offset (51.2, -19.2) still applied.
    StepInputFrame(0.05f);
    EXPECT_EQ(Case("Tooltip"), "True 281.4 -297.4 1.25 205x77 0.25 ab");
    // An empty text only turns the target; label and place stay.
    EXPECT_EQ(Case("HideTooltip"), "False 281.4 -297.4 1.25 205x77 0.25 ab");
    StepInputFrame(0.05f);
    EXPECT_EQ(Case("Tooltip"), "False 268.6 -292.6 1.375 205x77 0.0625 ab");
    EXPECT_EQ(Case("DestroyTooltip"), "False True");
}

TEST_F(UIKitMotion, DebugLogKeepsTheLastLinesOrShowsTheLastHit)
{
    // 25 lines leave lines 5 to 25; the log makes its object on first use;
    // objects join with the separator; with no lines, the raycast display
    // shows the hit's path without the clone marks.
    EXPECT_EQ(Case("DebugLog"), "True 21 line 5 line 25 | True | a, 2, 0.5 | 0 True Under the pointer: Hit/Leaf") << LogText();
}
}
