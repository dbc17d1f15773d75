// The input manager (class 13, global manager slot 1): the current key, pointer,
// scroll and joystick state, the frame's typed text and flags, and the input
// axes ("m_Axes", its only serialized field).
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"

// One bit per key code 0..569, in 18 32-bit words; the bits above 569 stay 0.
class KeyBitSet
{
public:
    enum
    {
        kWordCount = (kKeyCodeCount + 31) / 32
    };
    bool Test(int key) const { return (m_Words[key >> 5] >> (key & 31)) & 1u; }
    void Set(int key) { m_Words[key >> 5] |= 1u << (key & 31); }
    void Reset(int key) { m_Words[key >> 5] &= ~(1u << (key & 31)); }
    void Clear();
    bool Any() const;

private:
    uint32_t m_Words[kWordCount] = {};
};

// Where the axes read the frame's delta time: the time manager's active time
// record (scaled). Tests and the time manager install their own; without one
// the delta time is 0 and key axes stay where they are.
class InputClock
{
public:
    virtual ~InputClock() {}
    virtual float GetDeltaTime() const = 0;
};

class InputManager : public GlobalGameManager
{
public:
    DECLARE_ENGINE_CLASS(InputManager, GlobalGameManager)

    enum
    {
        kJoystickRowCount = 12, // row 0: all joysticks merged; rows 1..11: one joystick
        kJoystickAxisCount = 20,
    };

    InputManager(MemLabelId label, ObjectCreationMode mode);

    bool HasNoObjectReferences() const override { return true; }

    DECLARE_OBJECT_SERIALIZE()

    // Removes all axes, clears the composition text and rebuilds the default axes.
    void Reset() override;
    void CheckConsistency() override { ResetInputAxes(); }

    // state 1: down, anything else: up. The caller keeps 0 <= key <= 569.
    void SetKeyState(int key, int state);
    void SetJoystickAxis(int row, int index, float value);
    float GetJoystickAxis(int row, int index) const;

    // Per frame, while the loop updates the scene: merges the joysticks into row 0,
    // then updates every axis in list order.
    void ProcessInput();
    // End of frame: clears the frame's key bits, deltas and typed text.
    void InputEndFrame();
    // Zeroes every axis, key bit, joystick value and delta.
    void ResetInputAxes();

    // Queries by axis name (exact bytes). Unknown names answer 0 or false quietly.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    bool GetAnyKey() const { return m_HeldKeys.Any() || m_KeysPressedThisFrame.Any(); }
    bool GetAnyKeyDown() const { return m_KeysPressedThisFrame.Any(); }

    // Key queries; codes outside 0..569 answer false.
    bool IsKeyHeld(int key) const { return InRange(key) && m_HeldKeys.Test(key); }
    // Held or pressed during this frame, so a tap inside one frame still counts.
    bool GetKey(int key) const { return IsKeyHeld(key) || GetKeyDown(key); }
    bool GetKeyDown(int key) const { return InRange(key) && m_KeysPressedThisFrame.Test(key); }
    bool GetKeyUp(int key) const { return InRange(key) && m_KeysReleasedThisFrame.Test(key); }
    bool GetMouseButton(int button) const { return GetKey(kMouseButtonKeyBase + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kMouseButtonKeyBase + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kMouseButtonKeyBase + button); }

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta) { m_MouseScrollDelta = delta; }

    const std::string& GetInputString() const { return m_InputString; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }
    // The stored flag, or, when it is false, whether the GUI has a modal window open.
    bool GetEatKeyPressOnTextFieldFocus() const;
    void SetEatKeyPressOnTextFieldFocus(bool value) { m_EatKeyPressOnTextFieldFocus = value; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool value) { m_IMEIsSelected = value; }
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool value) { m_QuitRequested = value; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool value) { m_SimulateMouseWithTouches = value; }

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    // Null: delta time 0.
    void SetClock(const InputClock* clock) { m_Clock = clock; }

private:
    static bool InRange(int key) { return key >= 0 && key < kKeyCodeCount; }
    // Among the axes of that name, the value of largest magnitude (the first on ties).
    template<class Reader>
    float LargestAxisValue(const std::string& name, Reader read) const;
    template<class Test>
    bool AnyAxisKey(const std::string& name, bool keyAxesOnly, Test test) const;
    void BuildDefaultAxes();

    std::vector<InputAxis> m_Axes;
    KeyBitSet m_HeldKeys;
    KeyBitSet m_KeysPressedThisFrame;
    KeyBitSet m_KeysReleasedThisFrame;
    Vector2f m_MouseDelta;
    Vector2f m_MouseScrollDelta;
    Vector2f m_MousePosition;
    std::vector<std::vector<float>> m_JoystickAxes;
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput = false;
    bool m_EatKeyPressOnTextFieldFocus = true;
    int m_IMECompositionMode = 0;
    bool m_IMEIsSelected = false;
    bool m_QuitRequested = false;
    bool m_SimulateMouseWithTouches = true;
    const InputClock* m_Clock = nullptr;
};

// The manager in slot 1 of the global manager table, or null.
InputManager* GetInputManagerPtr();
// Resets the platform's touch and acceleration snapshot before a level completes;
// this platform's snapshot keeps nothing across levels.
void ResetPlatformInput();
InputManager& GetInputManager();

// The immediate-mode GUI answers whether it has a modal window; empty: never.
typedef bool (*HasModalWindowCallback)();
HookSlot<HasModalWindowCallback>& HasModalWindowSlot(); // "gui"

// The player loop's input steps that follow the manager's per-frame processing:
// RecordTextFieldInputBeforeGUI just before the GUI handles the frame's events;
// FinishInputFrame at the end of the frame: the manager's end-of-frame step, the
// event queue emptied, then the axes reset when a GUI text field took keyboard
// input during this frame.
void RecordTextFieldInputBeforeGUI();
void FinishInputFrame();
