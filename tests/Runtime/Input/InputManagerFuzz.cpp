// The input manager's serialized read under arbitrary bytes.
#include "tests/Runtime/Input/InputManagerFuzz.h"

#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Input/InputTestEnvironment.h"
#include "tests/Support/SilentLog.h"

namespace
{
SteppedInputClock g_Clock;
}

void FuzzInputManagerInitialize()
{
    InitializeInputTestEnvironment();
    SilenceEngineLog();
}

void FuzzInputManagerOneInput(const uint8_t* data, size_t size)
{
    // The manager is made and destroyed within one call, so key and axis state from one input does
    // not reach the next.
    InputManager& manager = MakeInputManager(g_Clock);
    std::vector<uint8_t> bytes(data, data + size);
    DeserializeObjectFromBytes(manager, bytes, 0);
    // Whatever was read must be safe to run and to write.
    for (int key = 0; key < kKeyCodeCount; key += 37)
        manager.SetKeyState(key, 1);
    manager.SetJoystickAxis(1, 0, 0.5f);
    manager.ProcessInput();
    manager.GetAxis("Horizontal");
    manager.GetButtonDown("Fire1");
    manager.InputEndFrame();
    std::vector<uint8_t> written;
    SerializeObjectToBytes(manager, written, 0);
    // Comes last, since manager is a reference to the object destroyed here.
    DestroyInputManager();
}
