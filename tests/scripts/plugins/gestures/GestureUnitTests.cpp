// Fingers, units and clusters of the gesture kit: the finger model's phases
// from real touches, the density with its device correction, the swipe
// sectors and the cluster rules.
#include <cstdio>
#include <string>
#include "Classes/DeviceSettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/scripts/plugins/gestures/GestureFixture.h"

namespace
{
using GestureUnits = Gestures;

TEST_F(GestureUnits, OneCentimetreAt96DpiIsAbout37Point8Pixels)
{
    EXPECT_EQ(Case("Centimeters", "1"), "37.7953");
    EXPECT_EQ(Case("Units"), "200 6.452 7 0.5 (2.54,5.08) px cm 7");
}

TEST_F(GestureUnits, DensityFallsBackAndCorrectsTheUnknownTabletScreen)
{
    struct Row
    {
        float width, height, dpi;
        const char* model;
        const char* density;
    };
    const Row rows[] = {
        {1024, 768, 0, "x86_64", "96"},        // nothing reported
        {2048, 1536, 260, "x86_64", "326"},    // unknown model
        {2048, 1536, 260, "iPhone9,9", "326"}, // the unknown phone
        {2048, 1536, 260, "iPad9,9", "326"},   // the unknown tablet
        {2048, 1536, 260, "iPod9,9", "260"},   // an unknown player is not corrected
        {2048, 1536, 260, "iPad4,1", "260"},   // a known model
        {2048, 1536, 261, "x86_64", "261"},    // only exactly 260
        {1536, 2048, 260, "x86_64", "260"},    // only that screen
    };
    for (const Row& row : rows)
    {
        SetDeviceModel(row.model);
        SetScreen(row.width, row.height, row.dpi);
        EXPECT_EQ(Case("Density"), row.density) << row.model << " " << row.width << "x" << row.height << " " << row.dpi;
    }
}

TEST_F(GestureUnits, SwipeSectorsIncludeTheirUpperBoundary)
{
    struct Row
    {
        const char* angleAndTolerance;
        const char* direction;
    };
    const Row rows[] = {
        {"zero 1", "Right"},    {"22.5 1", "Right"},       {"22.6 1", "UpperRight"}, {"90 1", "Up"},    {"180 1", "Left"},
        {"-22.5 1", "Right"},   {"-22.6 1", "LowerRight"}, {"337.5 1", "Right"},     {"270 1", "Down"}, {"135 1", "UpperLeft"},
        {"225 1", "LowerLeft"}, {"11.25 0.5", "Right"},    {"11.3 0.5", "None"},     {"44 0", "None"},  {"45 0", "UpperRight"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Case("Direction", row.angleAndTolerance), row.direction) << row.angleAndTolerance;
    EXPECT_EQ(Case("Geometry"), "330 5 90 -90");
}

TEST_F(GestureUnits, TheTouchProviderHasFiveSlotsAndTheMouseThree)
{
    EXPECT_EQ(Case("Manager", "touch"), "TouchInputProvider 5");
    Case("Clear");
    EXPECT_EQ(Case("Manager", "mouse"), "MouseInputProvider 3");
}

TEST_F(GestureUnits, FingerPhasesFollowTheTouches)
{
    Case("Manager", "touch");
    Steps(1);
    Play({{0, 0, kTouchBegan, 100, 100}});
    EXPECT_EQ(Case("Fingers"), "Finger0:Begin(100,100)");
    Steps(1);
    // Not moved in its second frame: straight to stationary.
    EXPECT_EQ(Case("Fingers"), "Finger0:Stationary(100,100)");
    Play({{0, 0, kTouchMoved, 110, 100}});
    EXPECT_EQ(Case("Fingers"), "Finger0:Moving(110,100) moved");
    // A still frame within 0.05 s of the last move keeps it moving.
    Steps(1, 0.03f);
    EXPECT_EQ(Case("Fingers"), "Finger0:Moving(110,100) moved");
    Steps(1, 0.03f);
    EXPECT_EQ(Case("Fingers"), "Finger0:Stationary(110,100) moved");
    Play({{0, 0, kTouchEnded, 110, 100}});
    EXPECT_EQ(Case("Fingers"), "Finger0:None(110,100) moved");
}

TEST_F(GestureUnits, AVetoedTouchStaysUpWhileTheFilterRefusesIt)
{
    Case("Manager", "touch");
    Case("VetoLeftHalf");
    Steps(1);
    Play({{0, 0, kTouchBegan, 100, 100}, {1, 0, kTouchMoved, 300, 100}});
    EXPECT_EQ(Case("Fingers"), "");
    // Asked again each frame it is down and up: once it is accepted it begins.
    Play({{0, 0, kTouchMoved, 600, 100}});
    EXPECT_EQ(Case("Fingers"), "Finger0:Begin(600,100)");
}

// The clusters refresh when a recognizer in cluster mode asks: a two-finger
// tap recognizer asks every frame.
TEST_F(GestureUnits, ClustersSplitByRadiusAndByTime)
{
    Case("Manager", "touch");
    Case("Add", "TapGestureRecognizer requiredFingerCount=2");
    Steps(1);
    // Same frame, 300 px apart: two; a third finger joins the nearer centre within 250 px.
    Play({{0, 0, kTouchBegan, 100, 100}, {0, 1, kTouchBegan, 400, 100}, {0, 2, kTouchBegan, 290, 100}});
    EXPECT_EQ(Case("Clusters"), "1:[0] 2:[1,2]");
    Play({{0, 0, kTouchEnded, 100, 100}, {0, 1, kTouchEnded, 400, 100}, {0, 2, kTouchEnded, 300, 100}});
    EXPECT_EQ(Case("Clusters"), "");
    // One spot, 0.6 s apart: two clusters, and a reused cluster takes a new id.
    Play({{0, 0, kTouchBegan, 500, 500}});
    Steps(3, 0.2f);
    Play({{0, 1, kTouchBegan, 500, 500}});
    EXPECT_EQ(Case("Clusters"), "3:[0] 4:[1]");
}

TEST_F(GestureUnits, FingersWithinTheTimeToleranceJoinOneCluster)
{
    Case("Manager", "touch");
    Case("Add", "TapGestureRecognizer requiredFingerCount=2");
    Steps(1);
    Play({{0, 0, kTouchBegan, 500, 500}, {2, 1, kTouchBegan, 520, 500}});
    EXPECT_EQ(Case("Clusters"), "1:[0,1]");
}
}

namespace
{
// The fixture world has no input manager of its own: the mouse cases give it
// one, and start it with every key up (touches of other cases emulate the mouse).
InputManager& Input()
{
    if (GetInputManagerPtr() == nullptr)
    {
        Object* object = ProduceObject(InputManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
        static_cast<InputManager*>(object)->Reset();
        SetManagerInContext(kInputManager, object);
    }
    return GetInputManager();
}

void FreshInput() { Input().ResetInputAxes(); }

// The mouse as the platform's input layer leaves it before a frame.
void Mouse(float x, float y, bool button, float scroll = 0.0f, int key = 0)
{
    InputManager& input = Input();
    input.SetMousePosition(Vector2f(x, y));
    input.SetKeyState(kMouseButtonKeyBase, button ? 1 : 0);
    input.SetMouseScrollDelta(Vector2f(0.0f, scroll));
    if (key != 0)
        input.SetKeyState(key, 1);
    StepInputFrame();
}

TEST_F(GestureUnits, TheMouseIsFingerZeroAndItsWheelSpreadsTwoFingers)
{
    FreshInput();
    Case("Manager", "mouse");
    Steps(1);
    Mouse(300, 200, true);
    EXPECT_EQ(Case("Fingers"), "Finger0:Begin(300,200)");
    Mouse(300, 200, false);
    Steps(1);
    Case("Fingers");
    // The wheel spreads two fingers round where the mouse was, level with it.
    Mouse(400, 300, false, 1.0f);
    const std::string spread = Case("Fingers");
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(spread.c_str(), "Finger0:Begin(%f,%f) Finger1:Begin(%f,%f)", &x0, &y0, &x1, &y1), 4) << spread;
    EXPECT_FLOAT_EQ(x0 + x1, 800.0f);
    EXPECT_FLOAT_EQ(y0, 300.0f);
    EXPECT_FLOAT_EQ(y1, 300.0f);
    EXPECT_GT(x1 - x0, 150.0f);
    // 0.15 s after the wheel stops, the fingers lift.
    Mouse(400, 300, false);
    Mouse(400, 300, false);
    EXPECT_EQ(Case("Fingers"),
              "Finger0:None(" + std::to_string(int(x0)) + ",300) Finger1:None(" + std::to_string(int(x1)) + ",300)")
        << spread;
    Input().ResetInputAxes();
}

TEST_F(GestureUnits, HoldingAltPinsOneFingerWhereTheKeyWentDown)
{
    FreshInput();
    Case("Manager", "mouse");
    Steps(1);
    Mouse(100, 100, false, 0.0f, 308);
    Mouse(130, 100, false);
    EXPECT_EQ(Case("Fingers"), "");
    // More than 50 px from where the key went down: two fingers.
    Mouse(160, 100, false);
    EXPECT_EQ(Case("Fingers"), "Finger0:Begin(100,100) Finger1:Begin(160,100)");
    Mouse(200, 120, false);
    EXPECT_EQ(Case("Fingers"), "Finger0:Stationary(100,100) Finger1:Moving(200,120) moved");
    Input().SetKeyState(308, 0);
    Mouse(200, 120, false);
    EXPECT_EQ(Case("Fingers"), "Finger0:None(100,100) Finger1:None(200,120) moved");
    Input().ResetInputAxes();
}
}
