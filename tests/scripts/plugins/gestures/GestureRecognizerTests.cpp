// The recognizers on real touch traces at 96 dpi, each compared with the
// exact message log: tolerances converted through the density, the timing of
// taps, the begin tests of drags, swipes, pinches and twists, and the reset
// mode that keeps a long hold from reporting twice.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include "tests/scripts/plugins/gestures/GestureFixture.h"

namespace
{
using GestureRecognizers = Gestures;

// The manager and one recognizer (or more), started by one empty frame.
void Build(std::initializer_list<const char*> recognizers)
{
    Case("Manager", "touch");
    for (const char* setup : recognizers)
        Case("Add", setup);
    Steps(1);
}

TEST_F(GestureRecognizers, ATapFailsOnceItMovesBeyondHalfACentimetre)
{
    // 0.5 cm at 96 dpi is 18.9 px.
    struct Row
    {
        float moved;
        const char* log;
    };
    const Row rows[] = {{0.0f, "Tap(500,400) taps=0"}, {18.0f, "Tap(500,400) taps=0"}, {19.0f, ""}, {-19.0f, ""}};
    for (const Row& row : rows)
    {
        SetScreen(1024, 768, 96);
        Build({"TapGestureRecognizer"});
        Play({{0, 0, kTouchBegan, 500, 400},
              {1, 0, kTouchMoved, 500 + row.moved, 400},
              {2, 0, kTouchEnded, 500 + row.moved, 400}});
        EXPECT_EQ(Case("Log"), row.log) << row.moved;
    }
}

TEST_F(GestureRecognizers, ATapHeldLongerThanItsMaximumFails)
{
    Build({"TapGestureRecognizer maxDuration=0.3"});
    // Judged while the finger is down: 0.375 s at frame 3.
    Play({{0, 0, kTouchBegan, 500, 400}, {4, 0, kTouchEnded, 500, 400}});
    EXPECT_EQ(Case("Log"), "");
    // A gesture is made ready again in the first frame without touches.
    Steps(1);
    Play({{0, 0, kTouchBegan, 500, 400}, {3, 0, kTouchEnded, 500, 400}});
    EXPECT_EQ(Case("Log"), "Tap(500,400) taps=0");
}

TEST_F(GestureRecognizers, ASecondTapMoreThanHalfASecondAfterTheFirstFails)
{
    struct Row
    {
        int waitFrames; // of 10 ms between the first release and the second press
        const char* log;
    };
    const Row rows[] = {{40, "DoubleTap(500,400)"}, {51, ""}};
    for (const Row& row : rows)
    {
        SetScreen(1024, 768, 96);
        Build({"TapGestureRecognizer requiredTaps=2 eventMessageName=OnDoubleTap"});
        const int second = 1 + row.waitFrames;
        Play({{0, 0, kTouchBegan, 500, 400},
              {1, 0, kTouchEnded, 500, 400},
              {second, 0, kTouchBegan, 502, 400},
              {second + 1, 0, kTouchEnded, 502, 400}},
             0.01f);
        EXPECT_EQ(Case("Log"), row.log) << row.waitFrames;
    }
}

TEST_F(GestureRecognizers, ADragDoesNotBeginWhileTheTouchIsStationary)
{
    Build({"DragGestureRecognizer isExclusive=True"});
    // The second finger keeps the exclusive drag from beginning while the
    // first moves beyond the tolerance; once it lifts the first holds still.
    Play({{0, 0, kTouchBegan, 500, 400},
          {0, 1, kTouchBegan, 800, 400},
          {1, 0, kTouchMoved, 540, 400},
          {2, 1, kTouchEnded, 800, 400},
          {4, 0, kTouchStationary, 540, 400}});
    EXPECT_EQ(Case("Log"), "");
    Play({{0, 0, kTouchMoved, 545, 400}, {1, 0, kTouchEnded, 545, 400}});
    EXPECT_EQ(Case("Log"), "Drag:Started (45,0) | Drag:Updated (0,0) | Drag:Ended (0,0)");
}

TEST_F(GestureRecognizers, AddingAFingerFailsATwoFingerDragAndLiftingOneEndsIt)
{
    Build({"DragGestureRecognizer requiredFingerCount=2 isExclusive=True"});
    const Trace twoFingersUp = {{0, 0, kTouchBegan, 400, 400}, {0, 1, kTouchBegan, 500, 400}, {1, 0, kTouchMoved, 400, 420},
                                {1, 1, kTouchMoved, 500, 420}, {2, 0, kTouchMoved, 400, 440}, {2, 1, kTouchMoved, 500, 440}};
    Trace added = twoFingersUp;
    added.push_back({3, 2, kTouchBegan, 800, 100});
    added.push_back({4, 0, kTouchEnded, 400, 440});
    added.push_back({4, 1, kTouchEnded, 500, 440});
    added.push_back({4, 2, kTouchEnded, 800, 100});
    Play(added);
    EXPECT_EQ(Case("Log"), "Drag:Started (0,20) | Drag:Updated (0,0) | Drag:Updated (0,20) | Drag:Ended! (0,20)");
    Trace lifted = twoFingersUp;
    lifted.push_back({3, 1, kTouchEnded, 500, 440});
    lifted.push_back({4, 0, kTouchEnded, 400, 440});
    Play(lifted);
    EXPECT_EQ(Case("Log"), "Drag:Started (0,20) | Drag:Updated (0,0) | Drag:Updated (0,20) | Drag:Ended (0,20)");
}

TEST_F(GestureRecognizers, ASwipeReportsItsDirectionAndFailsWhenItTurns)
{
    Build({"SwipeGestureRecognizer"});
    Play(Stroke(0, 0, 200, 400, 600, 400, 5));
    EXPECT_EQ(Case("Log"), "Swipe Right");
    Steps(1);
    Play(Stroke(0, 0, 600, 200, 300, 500, 5));
    EXPECT_EQ(Case("Log"), "Swipe UpperLeft");
    Steps(1);
    // 60 px a frame, the heading turning 12 degrees each frame: the move
    // vector's turning passes 25 degrees before the finger lifts.
    Trace curve = {{0, 0, kTouchBegan, 200, 200}};
    float x = 200, y = 200;
    for (int i = 1; i <= 8; ++i)
    {
        const double heading = 12.0 * i * M_PI / 180.0;
        x += float(60.0 * std::cos(heading));
        y += float(60.0 * std::sin(heading));
        curve.push_back({i, 0, kTouchMoved, x, y});
    }
    curve.push_back({9, 0, kTouchEnded, x, y});
    Play(curve);
    EXPECT_EQ(Case("Log"), "");
    Steps(1);
    // Lifted before it is half a centimetre long.
    Play(Stroke(0, 0, 200, 400, 215, 400, 1));
    EXPECT_EQ(Case("Log"), "");
}

TEST_F(GestureRecognizers, FingersMovingTheSameWayRaiseNoPinchOrTwist)
{
    Build({"PinchGestureRecognizer", "TwistGestureRecognizer"});
    Play(Join({Stroke(0, 0, 300, 400, 500, 400, 5), Stroke(1, 0, 400, 300, 600, 300, 5)}));
    EXPECT_EQ(Case("Log"), "");
    // Spreading 20 px each a frame: 40 px of gap a frame.
    Play(Join({Stroke(0, 0, 400, 400, 360, 400, 2), Stroke(1, 0, 600, 400, 640, 400, 2)}));
    EXPECT_EQ(Case("Log"), "Pinch:Started 40 | Pinch:Updated 40 | Pinch:Ended 0");
}

TEST_F(GestureRecognizers, TwoFingersTurningRoundTheirMidpointTwist)
{
    Build({"PinchGestureRecognizer", "TwistGestureRecognizer"});
    Trace turn = {{0, 0, kTouchBegan, 400, 400}, {0, 1, kTouchBegan, 600, 400}};
    for (int i = 1; i <= 2; ++i)
    {
        const double a = 10.0 * i * M_PI / 180.0;
        const float dx = float(100.0 * std::cos(a)), dy = float(100.0 * std::sin(a));
        turn.push_back({i, 0, kTouchMoved, 500 - dx, 400 - dy});
        turn.push_back({i, 1, kTouchMoved, 500 + dx, 400 + dy});
    }
    turn.push_back({3, 0, kTouchEnded, 500, 400});
    turn.push_back({3, 1, kTouchEnded, 500, 400});
    Play(turn);
    EXPECT_EQ(Case("Log"), "Twist:Started 0 | Twist:Updated 10 | Twist:Updated 10 | Twist:Ended 0");
}

TEST_F(GestureRecognizers, AnEndedLongPressReportsOnceDuringALongHold)
{
    Build({"LongPressGestureRecognizer"});
    Play({{0, 0, kTouchBegan, 500, 400}, {24, 0, kTouchEnded, 500, 400}});
    EXPECT_EQ(Case("Log"), "LongPress(500,400)");
    // Moving beyond half a centimetre before the second fails it.
    Play({{0, 0, kTouchBegan, 500, 400}, {2, 0, kTouchMoved, 520, 400}, {12, 0, kTouchEnded, 520, 400}});
    EXPECT_EQ(Case("Log"), "");
}

TEST_F(GestureRecognizers, EveryRecognizerAlsoFiresTheGlobalEvent)
{
    Build({"TapGestureRecognizer"});
    Case("WatchGlobal");
    Play({{0, 0, kTouchBegan, 500, 400}, {1, 0, kTouchEnded, 500, 400}});
    EXPECT_EQ(Case("Global"), "gesture:TapGestureRecord");
    EXPECT_EQ(Case("Log"), "Tap(500,400) taps=0");
}
}

namespace
{
// A "V" drawn with one finger, and three templates: the same shape, a line
// and a square of four strokes.
const char* const kTemplates[][2] = {
    {"vee", "0:0,10 0:5,0 0:10,10"},
    {"line", "0:0,0 0:10,0"},
    {"square", "0:0,0 0:10,0 1:10,0 1:10,10 2:10,10 2:0,10 3:0,10 3:0,0"},
};

Trace Vee()
{
    Trace trace{{0, 0, kTouchBegan, 300, 500}};
    for (int i = 1; i <= 5; ++i)
        trace.push_back({i, 0, kTouchMoved, 300 + 20.0f * i, 500 - 40.0f * i});
    for (int i = 1; i <= 5; ++i)
        trace.push_back({5 + i, 0, kTouchMoved, 400 + 20.0f * i, 300 + 40.0f * i});
    trace.push_back({11, 0, kTouchEnded, 500, 500});
    return trace;
}

std::string Line(const std::string& text, const char* key)
{
    const size_t at = text.find(std::string(key) + " ");
    if (at == std::string::npos)
        return "";
    const size_t start = at + std::strlen(key) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

// The oracle's distance of the raw stroke to every template.
std::map<std::string, double> OracleDistances(const std::string& rawPoints)
{
    std::string json = "{\"templates\":{";
    for (size_t t = 0; t < std::size(kTemplates); ++t)
    {
        json += std::string(t ? "," : "") + "\"" + kTemplates[t][0] + "\":[";
        std::istringstream points(kTemplates[t][1]);
        std::string point;
        bool first = true;
        while (points >> point)
        {
            int stroke = 0;
            float x = 0, y = 0;
            std::sscanf(point.c_str(), "%d:%f,%f", &stroke, &x, &y);
            json += std::string(first ? "" : ",") + "[" + std::to_string(stroke) + "," + std::to_string(x) + "," +
                    std::to_string(y) + "]";
            first = false;
        }
        json += "]";
    }
    json += "},\"stroke\":[";
    std::istringstream raw(rawPoints);
    std::string point;
    bool first = true;
    while (raw >> point)
    {
        json += std::string(first ? "" : ",") + "[" + point + "]";
        first = false;
    }
    json += "]}";
    const std::string input = testing::TempDir() + "/point_cloud_case.json";
    std::ofstream(input) << json;
    std::map<std::string, double> distances;
    FILE* pipe = popen(("python3 " NORVA_POINT_CLOUD_ORACLE " < " + input).c_str(), "r");
    if (pipe == nullptr)
        return distances;
    char name[64];
    double distance = 0;
    while (std::fscanf(pipe, "%63s %lf", name, &distance) == 2)
        distances[name] = distance;
    pclose(pipe);
    return distances;
}

std::map<std::string, double> KitDistances(const std::string& line)
{
    std::map<std::string, double> distances;
    std::istringstream words(line);
    std::string word;
    while (words >> word)
    {
        const size_t eq = word.find('=');
        distances[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
    }
    return distances;
}

TEST_F(GestureRecognizers, PointCloudDistancesEqualAnIndependentMatcher)
{
    Build({"PointCloudRegognizer"});
    for (const auto& shape : kTemplates)
        EXPECT_EQ(Case("Shape", (std::string(shape[0]) + " " + shape[1]).c_str()), "True") << shape[0];
    Play(Vee());
    const std::string stroke = Case("LastStroke");
    const std::map<std::string, double> kit = KitDistances(Line(stroke, "distances"));
    const std::map<std::string, double> oracle = OracleDistances(Line(stroke, "raw"));
    ASSERT_EQ(oracle.size(), std::size(kTemplates)) << stroke;
    ASSERT_EQ(kit.size(), std::size(kTemplates)) << stroke;
    for (const auto& [name, distance] : oracle)
        EXPECT_NEAR(kit.at(name), distance, 1e-5) << name;
    EXPECT_LT(oracle.at("vee"), oracle.at("line"));
    EXPECT_LT(oracle.at("vee"), oracle.at("square"));
    EXPECT_EQ(Case("Log").substr(0, 10), "Shape vee ");

    // A matching distance equal to the maximum scores 0: the gesture fails.
    char limit[64];
    std::snprintf(limit, sizeof limit, "PointCloudRegognizer maxMatchDistance=%.9g", kit.at("vee"));
    Case("Configure", limit);
    Steps(1);
    Play(Vee());
    EXPECT_EQ(Case("Log"), "");
    Case("Configure", "PointCloudRegognizer maxMatchDistance=3.5");
    Steps(1);
    // A tap leaves one sample and fails.
    Play({{0, 0, kTouchBegan, 300, 300}, {1, 0, kTouchEnded, 300, 300}});
    EXPECT_EQ(Case("Log"), "");
}

// Two points a quarter turn apart whose squared distances from the origin
// differ by an ulp while their float distances are one value: the origin
// takes the first of them, as rooting every distance would, and (3, 0) the
// second, the far one.
TEST_F(GestureRecognizers, APointCloudTieGoesToTheFirstPointAtTheRoundedDistance)
{
    Build({"PointCloudRegognizer"});
    const float x1 = 1.16355789f, y1 = 0.712197185f, x2 = -0.712197185f, y2 = 1.16355777f;
    ASSERT_LT(x2 * x2 + y2 * y2, x1 * x1 + y1 * y1);
    ASSERT_EQ(std::sqrt(x2 * x2 + y2 * y2), std::sqrt(x1 * x1 + y1 * y1));
    const float dx = 3.0f - x2, dy = 0.0f - y2;
    const float expected = std::sqrt(x1 * x1 + y1 * y1) + 0.5f * std::sqrt(dx * dx + dy * dy);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", expected);
    const std::string distance = Case("CloudDistance", "0,0 3,0|1.16355789,0.712197185 -0.712197185,1.16355777|0");
    EXPECT_EQ(std::stof(distance), expected) << distance << " against " << text;
}

TEST_F(GestureRecognizers, TemplatesOfOneSpotOrRegisteredTwiceAreRefused)
{
    Build({"PointCloudRegognizer"});
    EXPECT_EQ(Case("Shape", "dot 0:3,3 0:3,3 1:3,3"), "False");
    EXPECT_NE(LogText().find("has no extent"), std::string::npos) << LogText();
    EXPECT_EQ(Case("Shape", "vee 0:0,10 0:5,0 0:10,10"), "True");
    EXPECT_EQ(Case("RegisterAgain", "vee"), "False");
    EXPECT_NE(LogText().find("already registered"), std::string::npos) << LogText();
    EXPECT_EQ(Case("TemplatePoints", "vee"), "1 1 1 0:-0.5,0.5 0:0,-0.5 0:0.5,0.5");
}
}
