// The shared engine set-up and scripted touch driver of the input tests.
#include "tests/Runtime/Input/InputTestEnvironment.h"

#include <gtest/gtest.h>
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ManagerContext.h"

// Gives the input tests a running engine, a fresh input manager and a fake touch source.
// MakeInputManager starts the engine, replaces the manager in the context slot and hands it the
// address of the test's clock, so the clock must outlive its use there. Each frame, Feed writes
// mouse state into the manager and queues the matching event, then BeginInputFrame processes them.
void InitializeInputTestEnvironment() { ASSERT_TRUE(InitializeEngine()); }

InputManager& MakeInputManager(const SteppedInputClock& clock)
{
    InitializeInputTestEnvironment();
    // Clears the slot first, so a manager left by an earlier test is destroyed and not merely
    // overwritten.
    DestroyInputManager();
    Object* object = ProduceObject(InputManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerInContext(kInputManager, object);
    InputManager& manager = GetInputManager();
    manager.SetClock(&clock);
    return manager;
}

void DestroyInputManager()
{
    // With no manager this does nothing but clear the slot, so it can be called twice.
    if (InputManager* manager = GetInputManagerPtr())
        DestroyObject(manager);
    SetManagerInContext(kInputManager, nullptr);
}

void ScriptedTouchDriver::Feed(InputManager& manager, ScriptedTouchPhase phase, Vector2f position)
{
    InputEvent event;
    // Events count y from the top while the manager gets it from the bottom: at height 200, a
    // touch at y 180 gives an event at y 20.
    event.mousePosition = Vector2f(position.x, m_ScreenHeight - position.y);
    event.pressure = 1.0f;
    event.clickCount = 1;
    switch (phase)
    {
    case ScriptedTouchPhase::kBegan:
        event.type = InputEvent::kMouseDown;
        manager.SetKeyState(kMouseButtonKeyBase, 1);
        // Makes the delta below zero for a press; otherwise it would span the jump from the
        // previous touch's last point.
        m_Last = position;
        break;
    case ScriptedTouchPhase::kMoved:
        event.type = InputEvent::kMouseDrag;
        break;
    // The event keeps its default type but is still queued, with the position updated.
    case ScriptedTouchPhase::kStationary:
        break;
    case ScriptedTouchPhase::kEnded:
        event.type = InputEvent::kMouseUp;
        manager.SetKeyState(kMouseButtonKeyBase, 0);
        break;
    }
    const Vector2f delta(position.x - m_Last.x, position.y - m_Last.y);
    event.mouseDelta = delta;
    manager.SetMouseDelta(delta);
    manager.SetMousePosition(position);
    m_Last = position;
    GetInputEventQueue().Push(event);
}

void BeginInputFrame(InputManager& manager)
{
    manager.ProcessInput();
    RecordTextFieldInputBeforeGUI();
}
