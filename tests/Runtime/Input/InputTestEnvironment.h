// The engine set-up of the input tests: the object system with the real input
// manager class, a manager in slot 1 with a clock the test steps, and a scripted
// driver that turns touches into mouse state and queued events the way the
// platform layer does before each frame.
#pragma once

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

class SteppedInputClock : public InputClock
{
public:
    float GetDeltaTime() const override { return deltaTime; }
    float deltaTime = 0.1f;
};

// Starts the engine once (later calls do nothing).
void InitializeInputTestEnvironment();
// A fresh manager in slot 1 (the previous one destroyed), stepping with clock.
InputManager& MakeInputManager(const SteppedInputClock& clock);
void DestroyInputManager();

enum class ScriptedTouchPhase
{
    kBegan,
    kMoved,
    kStationary,
    kEnded
};

// One touch emulating mouse button 0, fed before each frame.
class ScriptedTouchDriver
{
public:
    explicit ScriptedTouchDriver(float screenHeight)
        : m_ScreenHeight(screenHeight)
    {
    }
    void Feed(InputManager& manager, ScriptedTouchPhase phase, Vector2f position);

private:
    float m_ScreenHeight;
    Vector2f m_Last;
};

// The first input steps of a frame: processing, then the mark before the GUI pass;
// tests query, then call FinishInputFrame.
void BeginInputFrame(InputManager& manager);
