// Detectors, the screen picker and the toolbox in small scenes: the finger
// events of real touch traces, what the picker hits from which camera, and
// the toolbox components' limits, driven by traces or by the records their
// recognizers send.
#include <cstdio>
#include <string>
#include "tests/scripts/plugins/gestures/GestureFixture.h"

namespace
{
using GestureScenes = Gestures;

// The main camera's centre pixel as "x y".
std::string Centre()
{
    float w = 0, h = 0;
    std::sscanf(SceneCase("CameraPixels").c_str(), "%f %f", &w, &h);
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", w / 2, h / 2);
    return text;
}

void Build(std::initializer_list<const char*> components)
{
    Case("Manager", "touch");
    for (const char* setup : components)
        Case("Add", setup);
    Steps(1);
}

TEST_F(GestureScenes, ABeginningTouchGivesNoMotionEventUntilItsSecondFrame)
{
    Build({"FingerDownWatcher", "FingerMotionWatcher", "FingerUpWatcher"});
    Play({{0, 0, kTouchBegan, 100, 100}});
    EXPECT_EQ(Case("Log"), "Down#0");
    Steps(1);
    EXPECT_EQ(Case("Log"), "Still:Started#0(100,100) | Still:Updated#0(100,100)");
    // Stopping is three events in one frame, starting to move likewise.
    Play({{0, 0, kTouchMoved, 120, 100}});
    EXPECT_EQ(Case("Log"), "Still:Ended#0(100,100) | Move:Started#0(100,100) | Move:Updated#0(120,100)");
    Play({{0, 0, kTouchMoved, 140, 100}});
    EXPECT_EQ(Case("Log"), "Move:Updated#0(140,100)");
    // Lifted while moving: the move ends at its last position, then the finger is up.
    Play({{0, 0, kTouchEnded, 140, 100}});
    EXPECT_EQ(Case("Log"), "Move:Ended#0(140,100) | Up#0 0.5");
}

TEST_F(GestureScenes, TheFingerFilterWatchesOneSlotOrAllOfThem)
{
    Build({"FingerDownWatcher fingerIndexFilter=1"});
    Play({{0, 0, kTouchBegan, 100, 100},
          {1, 1, kTouchBegan, 200, 100},
          {2, 0, kTouchEnded, 100, 100},
          {2, 1, kTouchEnded, 200, 100}});
    EXPECT_EQ(Case("Log"), "Down#1");
    Case("Clear");
    // A slot at or beyond the slots there are watches every finger.
    Build({"FingerDownWatcher fingerIndexFilter=5"});
    Play({{0, 2, kTouchBegan, 100, 100}, {1, 3, kTouchBegan, 300, 100}});
    EXPECT_EQ(Case("Log"), "Down#0 | Down#1");
}

TEST_F(GestureScenes, APerspectiveCameraNeverUsesTwoDimensionalPhysics)
{
    Case("Manager", "touch");
    SceneCase("MainCamera", "perspective");
    SceneCase("Box", "Flat 0 0 0 2d");
    SceneCase("Box", "Solid 0 0 5 3d");
    Case("Add", "ScreenPicker");
    Steps(1);
    const std::string centre = Centre();
    // The ray from the centre passes the 2D box first: only an orthographic camera stops there.
    EXPECT_EQ(SceneCase("Pick", centre.c_str()), "True Solid");
    SceneCase("MakeOrthographic");
    EXPECT_EQ(SceneCase("Pick", centre.c_str()), "True Flat 2D");
    SceneCase("DisableMainCamera");
    EXPECT_EQ(SceneCase("Pick", centre.c_str()), "False none");
}

TEST_F(GestureScenes, IgnoredLayersAreNeverHit)
{
    Case("Manager", "touch");
    SceneCase("MainCamera", "perspective");
    SceneCase("Box", "Hidden 0 0 0 3d 8");
    SceneCase("Box", "Behind 0 0 5 3d");
    Case("Add", "ScreenPicker ignoreLayerMask=256");
    Steps(1);
    EXPECT_EQ(SceneCase("Pick", Centre().c_str()), "True Behind");
}

TEST_F(GestureScenes, DownAndUpEventsPickTheObjectUnderTheFinger)
{
    Case("Manager", "touch");
    SceneCase("MainCamera", "perspective");
    SceneCase("Box", "Solid 0 0 0 3d");
    Case("Add", "ScreenPicker");
    Case("Add", "FingerDownWatcher");
    Case("Add", "FingerHoverWatcher");
    Steps(1);
    float w = 0, h = 0;
    std::sscanf(SceneCase("CameraPixels").c_str(), "%f %f", &w, &h);
    Play({{0, 0, kTouchBegan, w / 2, h / 2},
          {1, 0, kTouchMoved, 2, 2},
          {2, 0, kTouchMoved, w / 2, h / 2},
          {3, 0, kTouchEnded, w / 2, h / 2}});
    EXPECT_EQ(Case("Log"), "Down#0@Solid | Hover:Enter#0@Solid | Hover:Exit#0@Solid | Hover:Enter#0@Solid | Hover:Exit#0@Solid");
}

TEST_F(GestureScenes, DragSpinPitchStaysWithinItsLimitsFrom350Degrees)
{
    Case("Manager", "touch");
    SceneCase("Spin", "350");
    Steps(1);
    // A short drag up turns from -10 a little; read as 350 it would clamp to 60 at once.
    Play(Stroke(0, 0, 500, 300, 500, 320, 2));
    const float small = std::stof(SceneCase("SpinPitch"));
    EXPECT_GT(small, -10.0f);
    EXPECT_LT(small, 30.0f);
    Steps(1);
    // Long drags up and down stop at the limits.
    Play(Stroke(0, 0, 500, 100, 500, 700, 6));
    Steps(10);
    EXPECT_EQ(SceneCase("SpinPitch"), "60");
    Play(Stroke(0, 0, 500, 700, 500, 100, 6));
    Steps(10);
    EXPECT_EQ(SceneCase("SpinPitch"), "-60");
}

TEST_F(GestureScenes, TheOrbiterClampsPitchAndIgnoresDragsJustAfterAPinch)
{
    Case("Manager", "touch");
    SceneCase("Orbiter");
    Steps(1);
    EXPECT_EQ(SceneCase("OrbiterRecognizers"),
              "DragGestureRecognizer:OnDrag:1 PinchGestureRecognizer:OnPinch:2 DragGestureRecognizer:OnTwoFingerDrag:2");
    EXPECT_EQ(SceneCase("OrbiterGoals", "100"), "80");
    EXPECT_EQ(SceneCase("OrbiterGoals", "-50"), "-20");
    EXPECT_EQ(SceneCase("OrbiterGoals", "30"), "30");
    EXPECT_EQ(SceneCase("OrbiterDrag"), "45 10");
    // One centimetre of spreading brings it 5 closer, and the next 0.25 s of drags do nothing.
    SceneCase("OrbiterPinch");
    EXPECT_EQ(SceneCase("OrbiterDrag"), "45 5");
    Steps(1);
    EXPECT_EQ(SceneCase("OrbiterDrag"), "45 5");
    Steps(1);
    EXPECT_EQ(SceneCase("OrbiterDrag"), "90 5");
}

TEST_F(GestureScenes, FieldOfViewAndOrthographicSizeNeverGoBelowATenth)
{
    Case("Manager", "touch");
    SceneCase("MainCamera", "perspective");
    SceneCase("Zoomer", "lens");
    Steps(1);
    // 2 cm of spread at sensitivity 5: 10 of zoom.
    SceneCase("ZoomerPinch", "75.5906");
    Steps(1);
    EXPECT_EQ(SceneCase("Zoom"), "10 0.1 fov 50 size 5 at (0,0,-10)");
    SceneCase("ZoomerPinch", "10000");
    Steps(1);
    EXPECT_EQ(SceneCase("Zoom"), "100 1 fov 0.1 size 5 at (0,0,-10)");
    SceneCase("MakeOrthographic");
    Steps(1);
    EXPECT_EQ(SceneCase("Zoom"), "100 1 fov 0.1 size 0.1 at (0,0,-10)");
}

TEST_F(GestureScenes, TheDraggerFollowsItsFirstFingerAndRestoresTheBodyWhenDisabled)
{
    Case("Manager", "touch");
    SceneCase("MainCamera", "perspective");
    SceneCase("Dragger");
    Steps(1);
    EXPECT_EQ(SceneCase("Body"), "held False gravity True kinematic False");
    const std::string held = SceneCase("DraggerSend", "0 0 Started 64 64");
    EXPECT_EQ(SceneCase("Body"), "held True gravity False kinematic True");
    // The second finger's drag does not move it.
    EXPECT_EQ(SceneCase("DraggerSend", "1 1 InProgress 64 84"), held);
    Steps(1);
    EXPECT_EQ(SceneCase("DraggerSend", "1 1 InProgress 64 84"), held);
    // The first finger's 16 px are 16 / 128 of the view's 2 x 10 x tan 30 degrees: 1.443 in x.
    SceneCase("DraggerSend", "0 0 InProgress 64 80");
    Steps(1);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::sscanf(held.c_str(), "%f,%f", &x0, &y0);
    std::sscanf(SceneCase("DraggerSend", "0 0 InProgress 80 80").c_str(), "%f,%f", &x1, &y1);
    EXPECT_NEAR(x1 - x0, 1.443f, 0.002f);
    EXPECT_NEAR(y1, y0, 0.002f);
    SceneCase("DisableDragger");
    EXPECT_EQ(SceneCase("Body"), "held False gravity True kinematic False");
}

TEST_F(GestureScenes, HoveringScalesFromTheStartScaleAndPinchesScaleByCentimetres)
{
    Case("Manager", "touch");
    SceneCase("HoverScale");
    SceneCase("PinchScaler", "1 1 0");
    Steps(1);
    EXPECT_EQ(SceneCase("Hover", "enter"), "(1.5,1.5,1.5)");
    EXPECT_EQ(SceneCase("Hover", "enter"), "(1.5,1.5,1.5)");
    EXPECT_EQ(SceneCase("Hover", "exit"), "(1,1,1)");
    // Half a centimetre of spread: half again as large, z weighted to 0.
    EXPECT_EQ(SceneCase("PinchScale", "18.8976"), "1.5");
    Steps(1);
    EXPECT_EQ(SceneCase("Scale", "Scaled"), "(1.5,1.5,0)");
    EXPECT_EQ(SceneCase("PinchScale", "1000"), "2");
}

TEST_F(GestureScenes, ARigBesideAManagerAddsNoneAndEveryMessageReachesItsTarget)
{
    Case("Manager", "touch");
    SceneCase("Rig");
    Steps(1);
    EXPECT_EQ(SceneCase("Managers"), "1");
    EXPECT_EQ(SceneCase("RigNodes"), "Finger Event Detectors:5 Single Finger Gestures:6 Two Finger Gestures:7");
    Play({{0, 0, kTouchBegan, 500, 400}, {1, 0, kTouchEnded, 500, 400}});
    EXPECT_EQ(Case("Log"), "Down#0 | Up#0 0.125 | Tap(500,400) taps=0");
    Steps(1);
    Play({{0, 0, kTouchBegan, 500, 400}, {2, 0, kTouchEnded, 500, 400}});
    // The second tap within half a second is also the double tap.
    EXPECT_EQ(Case("Log"),
              "Down#0 | Still:Started#0(500,400) | Still:Updated#0(500,400) | Up#0 0.25 | Still:Ended#0(500,400) | "
              "Tap(500,400) taps=0 | DoubleTap(500,400)");
}
}

namespace
{
TEST_F(GestureScenes, PanningMovesAgainstTheDragAndStopsAtTheBoundsFaces)
{
    Case("Manager", "touch");
    SceneCase("Pan", "bounded");
    Steps(1);
    // A drag that does not move neither pans nor raises the event.
    SceneCase("PanDrag", "0 0");
    Steps(1);
    EXPECT_EQ(SceneCase("PanState"), "(0,0,0) events 0");
    // One unit a pixel: the view moves against the finger, within the 4 x 2 box.
    SceneCase("PanDrag", "-1.5 0");
    Steps(1);
    EXPECT_EQ(SceneCase("PanState"), "(1.5,0,0) events 1");
    Steps(1);
    EXPECT_EQ(SceneCase("PanState"), "(2,0,0) events 1");
    SceneCase("PanDrag", "0 5");
    Steps(1);
    EXPECT_EQ(SceneCase("PanState"), "(2,-1,0) events 1");
}

TEST_F(GestureScenes, TwistsTurnAboutTheChosenAxisAndAnUnknownOneWarns)
{
    Case("Manager", "touch");
    // 90 degrees counter-clockwise about world z tips up to -x; about world y it stays up.
    EXPECT_EQ(SceneCase("Twist", "2"), "(-1,0,0)");
    EXPECT_EQ(SceneCase("Twist", "1"), "(0,1,0)");
    EXPECT_EQ(LogText().find("Unknown twist rotation axis"), std::string::npos);
    EXPECT_EQ(SceneCase("Twist", "9"), "(-1,0,0)");
    EXPECT_NE(LogText().find("Unknown twist rotation axis 9"), std::string::npos) << LogText();
}
}
