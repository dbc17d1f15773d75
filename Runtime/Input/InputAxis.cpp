// Input axis presets, the per-frame update and the serialized record.
#include "Runtime/Input/InputAxis.h"

#include <cstring>
#include <type_traits>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The meta flag these fields carry in type trees (0x800); it changes no binary form.
enum : uint32_t
{
    kAxisFieldMetaFlag = 0x800
};
}

// From rest a held key brings the axis to 1 in a third of a second: at 0.02 s a frame each step
// adds 0.06. Snap makes a reversal restart from 0 instead of travelling back through the old side.
void InputAxis::MakeKeyAxis(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrButton;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

// The rates are so high that Update's clamp does the work: a 0.016 s frame adds 16, which is cut
// to 1, and on release gravity takes the value to 0 just as fast. Clearing the negative codes
// keeps an earlier preset from driving the axis below 0.
void InputAxis::MakeButtonAxis(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = 0;
    altNegativeButton = 0;
    type = kKeyOrButton;
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

// The mouse branch of Update reads only the channel and the sensitivity, so a movement of 25 gives
// 2.5.
void InputAxis::MakeMouseAxis(int channel)
{
    type = kMouseMovement;
    axis = channel;
    dead = 0.0f;
    sensitivity = 0.1f;
}

// joyNum is left alone, so the caller picks the joystick.
void InputAxis::MakeJoystickAxis(int channel)
{
    type = kJoystickAxis;
    axis = channel;
    gravity = 0.0f;
    dead = 0.19f;
    sensitivity = 1.0f;
    snap = false;
    invert = false;
}

void InputAxis::ApplyGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    const float step = deltaTime * gravity;
    // The comparison stops the step at 0: with value 0.05 and a step of 0.06 the result is 0, not
    // -0.01, so a released axis comes to rest instead of swinging around 0.
    if (value > 0.0f)
        value = value - step > 0.0f ? value - step : 0.0f;
    else if (value < 0.0f)
        value = value + step < 0.0f ? value + step : 0.0f;
}

void InputAxis::Update(const InputManager& manager, float deltaTime)
{
    // The stored value carries last frame's inversion: undo it first.
    if (invert)
        value = -value;

    switch (type)
    {
    case kJoystickAxis:
    {
        rawValue = manager.GetJoystickAxis(joyNum, axis);
        // Clamping and the dead zone work on the value after sensitivity. Outside the dead zone
        // the rest is stretched over 0 to 1, so the output starts at 0 at the edge rather than
        // jumping: with dead 0.19, an input of 0.595 gives (0.595 - 0.19) / 0.81 = 0.5.
        const float v = rawValue * sensitivity;
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
        break;
    }
    case kMouseMovement:
    {
        const Vector2f& delta = manager.GetMouseDelta();
        const Vector2f& scroll = manager.GetMouseScrollDelta();
        // Channel 2 and any channel not tested here fall through to the vertical scroll.
        rawValue = axis == 0 ? delta.x : axis == 1 ? delta.y : axis == 3 ? scroll.x : scroll.y;
        // There is no clamp and no delta time here, because the input is already one frame's
        // movement.
        value = rawValue * sensitivity;
        break;
    }
    case kKeyOrButton:
    {
        const bool positive = manager.GetKey(positiveButton) || manager.GetKey(altPositiveButton);
        const bool negative = manager.GetKey(negativeButton) || manager.GetKey(altNegativeButton);
        rawValue = 0.0f;
        // Opposite keys held together freeze value where it is, without gravity, while rawValue
        // reads 0.
        if (positive && negative)
            break;
        if (positive)
        {
            // With snap, the first frame of a reversal only reaches 0 and the climb begins in the
            // next one.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                value += deltaTime * sensitivity;
                // Without snap, gravity helps while the value is still on the far side: at -0.5
                // with both rates 3 and a 0.02 s frame, it goes to -0.44 and then to -0.38.
                if (value < 0.0f)
                    value += deltaTime * gravity;
            }
            if (value > 1.0f)
                value = 1.0f;
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.0f)
                    value -= deltaTime * gravity;
            }
            if (value < -1.0f)
                value = -1.0f;
            // The raw value jumps straight to the end of the range, whatever the smoothed value
            // has reached.
            rawValue = -1.0f;
        }
        else
            ApplyGravity(deltaTime);
        break;
    }
    // type is a plain int that can come from a file. For an unknown one value ends unchanged, as
    // the inversion undone above is applied again below.
    default:
        break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

namespace
{
// Button fields are codes in memory and key names on disk; unknown names read as 0.
template<class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, const char* name)
{
    std::string keyName;
    // A transfer that neither reads nor writes passes an empty name and leaves code as it was.
    if constexpr (TransferFunction::IsWriting())
        keyName = KeyToString(code);
    transfer.Transfer(keyName, name, kAxisFieldMetaFlag);
    if constexpr (TransferFunction::IsReading())
        code = StringToKey(keyName);
}

// A flag byte read from a file may hold any value: any non-zero byte is true.
void NormalizeReadFlag(bool& flag)
{
    // The byte is copied out because using a bool that holds, say, 2 is undefined behaviour in
    // C++.
    uint8_t byte;
    memcpy(&byte, &flag, 1);
    flag = byte != 0;
}
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    // The calls below fix the field order of the binary record, negative button before positive,
    // so reordering them breaks existing data.
    transfer.SetVersion(3);
    TRANSFER(m_Name);
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);
    TransferKeyName(transfer, negativeButton, "negativeButton");
    TransferKeyName(transfer, positiveButton, "positiveButton");
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton");
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton");
    TRANSFER(gravity);
    TRANSFER(dead);
    TRANSFER_WITH_FLAGS(sensitivity, kAxisFieldMetaFlag);
    TRANSFER(snap);
    TRANSFER(invert);
    if constexpr (TransferFunction::IsReading())
    {
        NormalizeReadFlag(snap);
        NormalizeReadFlag(invert);
    }
    // The two bools take two bytes; the padding puts type back on a four-byte boundary.
    transfer.Align();
    TRANSFER_WITH_FLAGS(type, kAxisFieldMetaFlag);
    TRANSFER(axis);
    TRANSFER(joyNum);
}

// The template's body is visible only in this source file, so a further transfer class needs its
// own instantiation here to link.
template void InputAxis::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void InputAxis::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void InputAxis::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
