// The engine's record of one user-interface event and the global first-in,
// first-out queue that carries such records from the platform layer to the GUI
// and to scripts within one frame.
#pragma once

#include <cstdint>
#include <deque>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

struct InputEvent
{
    enum Type : int
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2, // no button held
        kMouseDrag = 3, // a button held
        kRepaint = 7,   // made by the GUI for its paint pass, never queued
        kIgnore = 11,   // the default; never enters the queue
        kUsed = 12,     // set by whatever consumed the event
    };

    int type;
    Vector2f mousePosition;
    Vector2f mouseDelta;
    int button;
    int modifiers; // carried unchanged; the GUI defines the bits
    float pressure;
    int clickCount;
    uint16_t character; // one UTF-16 code unit, 0 when none
    uint16_t keyCode;
    char* commandName; // owned; null when none

    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Replaces the command name with a copy of name (null clears it).
    void SetCommandName(const char* name);
};

class InputEventQueue
{
public:
    // Appends a copy, unless the event's type is kIgnore.
    void Push(const InputEvent& event);
    // False when empty (out untouched); otherwise assigns and removes the front event.
    bool Pop(InputEvent& out);
    int GetCount() const { return (int)m_Events.size(); }
    // The caller keeps 0 <= index < count.
    InputEvent& Get(int index) { return m_Events[index]; }
    // The others keep their order. The caller keeps 0 <= index < count.
    void RemoveAt(int index);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent, LabelAllocator<InputEvent, kMemInput>> m_Events;
};

// The queue lives from the registered inits at engine start to the clean-ups at exit.
InputEventQueue& GetInputEventQueue();
void CreateInputEventQueue();
void DestroyInputEventQueue();
