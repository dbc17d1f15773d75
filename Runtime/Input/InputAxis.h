// Input axes: a named, smoothed value driven by keys, a mouse channel or a
// joystick axis, with its presets, its per-frame update and its serialized form.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Serialization/TransferBase.h"

class InputManager;

struct InputAxis
{
    enum AxisType : int
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    std::string m_Name;
    std::string descriptiveName;         // kept and serialized only
    std::string descriptiveNegativeName; // kept and serialized only
    int positiveButton = 0;              // key codes; names on disk
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0; // 0: all joysticks merged, 1..11: one joystick
    int type = kKeyOrButton;
    float value = 0.0f;    // not serialized
    float rawValue = 0.0f; // not serialized
    int axis = 0;          // channel of mouse and joystick axes
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

    InputAxis() = default;
    explicit InputAxis(const std::string& name)
        : m_Name(name)
    {
    }

    // One frame: reads keys, mouse and joystick state of the manager; deltaTime
    // is the frame's scaled delta time.
    void Update(const InputManager& manager, float deltaTime);
    // The no-key step: value moves towards 0 by deltaTime x gravity without crossing it.
    void ApplyGravity(float deltaTime);
    // rawValue for key axes, the scaled value for mouse and joystick axes.
    float GetValueRaw() const { return type == kKeyOrButton ? rawValue : value; }

    // Presets set only the fields they name.
    void MakeKeyAxis(int positive, int negative, int altPositive, int altNegative);
    void MakeButtonAxis(int positive, int altPositive);
    void MakeMouseAxis(int channel);
    void MakeJoystickAxis(int channel);

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<>
struct SerializeTraits<InputAxis>
{
    static const char* GetTypeString() { return "InputAxis"; }
    // Seven string length words, three floats, two bools aligned to 4, three ints.
    static constexpr uint32_t kMinimumBinarySize = 7 * 4 + 3 * 4 + 4 + 3 * 4;
    template<class TransferFunction>
    static void Transfer(InputAxis& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};
