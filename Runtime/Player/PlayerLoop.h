// The player loop: one call runs one frame (time, fixed steps, updates,
// render and present, end-of-frame upkeep) on the main thread.
#pragma once

#include <cstdint>

// Tick accumulators of the timed steps (monotonic nanoseconds), then the fixed step count.
struct FrameStats
{
    uint64_t fixedBehaviourTicks;
    uint64_t fixedPhysicsTicks;
    uint64_t behaviourTicks;
    uint64_t coroutineTicks;
    uint64_t skinningTicks;
    uint64_t animationTicks;
    uint64_t renderTicks;
    int32_t fixedStepCount;
};

// Runs one frame. False when it was skipped because the graphics device is
// lost; true otherwise (also when a recursive call was refused).
bool PlayerLoop();
// The render step: begin frame (with device-loss recovery), cameras, overlay, GUI repaint.
void RenderPlayerFrame();
// Presents through the device and clears the frame statistics.
void PresentPlayerFrame();
void FinishPlayerFrame();
// The mouse is inside when its position lies within the screen.
void UpdateMouseInsideWindow();
bool IsMouseInsideWindow();

// A terminate request (safe to make from a signal handler): the running frame takes
// no further fixed step, so a long fixed-step backlog does not delay the end.
void RequestPlayerLoopInterrupt();
bool IsPlayerLoopInterruptRequested();

const FrameStats& GetFrameStats();
bool IsInPlayerLoop();
// Increments once per frame; the font system reads it.
uint32_t GetPlayerFrameIndex();

// Recovery attempts of a lost device per frame before the frame is skipped.
enum
{
    kMaxDeviceRecoveryAttempts = 8
};
