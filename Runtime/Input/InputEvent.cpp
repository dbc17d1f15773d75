// Input event records with their owned command names, and the global event queue.
#include "Runtime/Input/InputEvent.h"

#include <cstring>
#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// Null stays null, while an empty name becomes a one-byte copy, so the two remain distinct. The
// caller owns the result and releases it with FreeName, which uses the same memory label.
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(NORVA_MALLOC(kMemInput, size));
    memcpy(copy, name, size);
    return copy;
}

// Taking the pointer by reference lets it be nulled, so a second call does nothing.
void FreeName(char*& name)
{
    if (name != nullptr)
        NORVA_FREE(kMemInput, name);
    name = nullptr;
}

InputEventQueue* g_InputEventQueue = nullptr;
}

InputEvent::InputEvent()
    : type(kIgnore)
    , button(0)
    , modifiers(0)
    , pressure(0.0f)
    , clickCount(0)
    , character(0)
    , keyCode(0)
    , commandName(nullptr)
{
}

// The name is duplicated because each event frees its own in the destructor; sharing the pointer
// would free it twice.
InputEvent::InputEvent(const InputEvent& other)
    : type(other.type)
    , mousePosition(other.mousePosition)
    , mouseDelta(other.mouseDelta)
    , button(other.button)
    , modifiers(other.modifiers)
    , pressure(other.pressure)
    , clickCount(other.clickCount)
    , character(other.character)
    , keyCode(other.keyCode)
    , commandName(DuplicateName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Without this test, self-assignment would free the name before copying it.
    if (this == &other)
        return *this;
    FreeName(commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    mouseDelta = other.mouseDelta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = DuplicateName(other.commandName);
    return *this;
}

InputEvent::~InputEvent() { FreeName(commandName); }

void InputEvent::SetCommandName(const char* name)
{
    // The copy is made before the old name is freed, since name may point into this event's own
    // command name.
    char* copy = DuplicateName(name);
    FreeName(commandName);
    commandName = copy;
}

void InputEventQueue::Push(const InputEvent& event)
{
    if (event.type != InputEvent::kIgnore)
        m_Events.push_back(event);
}

bool InputEventQueue::Pop(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    // Assignment gives out its own copy of the name, so removing the queued event leaves it valid.
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

// References obtained from Get must not be kept across this call, because erasing can move other
// events.
void InputEventQueue::RemoveAt(int index) { m_Events.erase(m_Events.begin() + index); }

void CreateInputEventQueue()
{
    // The queue may already exist through GetInputEventQueue; keeping it preserves the events it
    // holds.
    if (g_InputEventQueue == nullptr)
        g_InputEventQueue = NORVA_NEW(InputEventQueue, kMemInput);
}

void DestroyInputEventQueue()
{
    if (g_InputEventQueue != nullptr)
    {
        NORVA_DELETE(g_InputEventQueue, kMemInput);
        // Null lets a later call create a fresh queue.
        g_InputEventQueue = nullptr;
    }
}

InputEventQueue& GetInputEventQueue()
{
    // Programs that never ran the registered inits still get a queue.
    if (g_InputEventQueue == nullptr)
        CreateInputEventQueue();
    return *g_InputEventQueue;
}

static RegisterInitAndCleanup s_InputEventQueueRegistration(&CreateInputEventQueue, &DestroyInputEventQueue, 0);
