// The gesture kit's tests in the real engine: the plug-in assembly and the
// test scripts in the script fixture world (once per process), a screen of a
// set size and density, and touch traces written into the engine's touch
// table frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Input/TouchInput.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

// Runs a static case of GestureTests.<cases> with no argument or a text one:
// its text, or the exception's.
std::string Case(const char* name, const char* argument = nullptr);
std::string SceneCase(const char* name, const char* argument = nullptr);
std::string LogText();

void SetScreen(float width, float height, float dpi);

// One row of a trace: at frame, finger (0-3) has phase at (x, y) in screen
// pixels from the bottom left. Rows of one frame are delivered in order, then
// the frame runs.
struct TraceRow
{
    int frame;
    int finger;
    int phase;
    float x, y;
};
using Trace = std::vector<TraceRow>;

// Plays the trace from its first frame to its last (frames without rows
// still run: fingers that had no event stand still), each frame of dt seconds.
void Play(const Trace& trace, float dt = kFrameStep);
// One frame as the shell runs it: the touch table's snapshot, then the player loop.
void StepInputFrame(float dt = kFrameStep);
void Steps(int frames, float dt = kFrameStep);

// A straight stroke of one finger: down at from, n moves to to, then up (n + 2 frames from start).
Trace Stroke(int finger, int start, float fromX, float fromY, float toX, float toY, int moves);
Trace Join(const std::vector<Trace>& traces);

class Gestures : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
