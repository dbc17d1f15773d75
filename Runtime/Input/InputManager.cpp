// The input manager: key state, per-frame processing, axis queries, the
// default axes, its serialized form and its class registration.
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <type_traits>
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Snapshot taken by RecordTextFieldInputBeforeGUI, so that FinishInputFrame can tell whether the
// text field flag rose during the frame.
bool g_TextFieldInputBeforeGUI = false;

enum : uint32_t
{
    kAxesMetaFlag = 0x800
};
}

void KeyBitSet::Clear()
{
    for (uint32_t& word : m_Words)
        word = 0;
}

bool KeyBitSet::Any() const
{
    for (uint32_t word : m_Words)
        if (word != 0)
            return true;
    return false;
}

// The joystick table gets its full size here, all zero, and ProcessInput relies on row 0 existing.
InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_JoystickAxes(kJoystickRowCount, std::vector<float>(kJoystickAxisCount, 0.0f))
{
    BuildDefaultAxes();
}

void InputManager::Reset()
{
    Super::Reset();
    // BuildDefaultAxes appends, so the old axes must go first or every default would be there
    // twice.
    m_Axes.clear();
    m_CompositionString.clear();
    BuildDefaultAxes();
}

// Several axes share a name on purpose: "Horizontal" exists once for keys and once for the
// joystick, and the queries combine all axes of the name. List order decides which one wins a tie.
void InputManager::BuildDefaultAxes()
{
    auto keyAxis = [this](const char* name, const char* positive, const char* negative, const char* altPositive,
                          const char* altNegative) {
        InputAxis& axis = m_Axes.emplace_back(name);
        axis.MakeKeyAxis(StringToKey(positive), StringToKey(negative), StringToKey(altPositive), StringToKey(altNegative));
        return &axis;
    };
    auto buttonAxis = [this](const char* name, const char* positive, const char* altPositive) {
        InputAxis& axis = m_Axes.emplace_back(name);
        // A missing alternative becomes code 0, the same value an unassigned button has.
        axis.MakeButtonAxis(StringToKey(positive), altPositive != nullptr ? StringToKey(altPositive) : 0);
        return &axis;
    };
    auto mouseAxis = [this](const char* name, int channel) { m_Axes.emplace_back(name).MakeMouseAxis(channel); };
    auto joystickAxis = [this](const char* name, int channel) {
        InputAxis& axis = m_Axes.emplace_back(name);
        axis.MakeJoystickAxis(channel);
        // Row 0 is the merged row, so the default joystick axes answer to whichever joystick is
        // pushed furthest.
        axis.joyNum = 0;
        return &axis;
    };

    keyAxis("Horizontal", "right", "left", "d", "a");
    keyAxis("Vertical", "up", "down", "w", "s");
    buttonAxis("Fire1", "left ctrl", "mouse 0");
    buttonAxis("Fire2", "left alt", "mouse 1");
    buttonAxis("Fire3", "left cmd", "mouse 2");
    buttonAxis("Jump", "space", nullptr);
    mouseAxis("Mouse X", 0);
    mouseAxis("Mouse Y", 1);
    mouseAxis("Mouse ScrollWheel", 2);
    joystickAxis("Horizontal", 0);
    // The returned pointer is used at once, because the next emplace_back may move the axes and
    // leave it dangling.
    joystickAxis("Vertical", 1)->invert = true;
    buttonAxis("Fire1", "joystick button 0", nullptr);
    buttonAxis("Fire2", "joystick button 1", nullptr);
    buttonAxis("Fire3", "joystick button 2", nullptr);
    buttonAxis("Jump", "joystick button 3", nullptr);
    // AddSubmitCancelAxes: always the last step.
    buttonAxis("Submit", "return", "joystick button 0");
    buttonAxis("Submit", "enter", "space");
    buttonAxis("Cancel", "escape", "joystick button 1");
}

// The frame bits record changes, not states, so they are set only when the held bit flips. A key
// that goes down and up within one frame ends with its held bit clear but both frame bits set,
// which is how GetKey still sees the tap.
void InputManager::SetKeyState(int key, int state)
{
    if (state == 1)
    {
        // A repeated down for a key already held is not a new press.
        if (!m_HeldKeys.Test(key))
            m_KeysPressedThisFrame.Set(key);
        m_HeldKeys.Set(key);
    }
    else
    {
        if (m_HeldKeys.Test(key))
            m_KeysReleasedThisFrame.Set(key);
        m_HeldKeys.Reset(key);
    }
}

void InputManager::SetJoystickAxis(int row, int index, float value)
{
    // Out-of-range positions are ignored. A value written to row 0 lasts only until ProcessInput
    // rebuilds that row.
    if (row >= 0 && row < (int)m_JoystickAxes.size() && index >= 0 && index < (int)m_JoystickAxes[row].size())
        m_JoystickAxes[row][index] = value;
}

float InputManager::GetJoystickAxis(int row, int index) const
{
    if (row >= 0 && row < (int)m_JoystickAxes.size() && index >= 0 && index < (int)m_JoystickAxes[row].size())
        return m_JoystickAxes[row][index];
    return 0.0f;
}

void InputManager::ProcessInput()
{
    // Row 0: per index the value of largest magnitude over all joysticks, lowest row on ties.
    std::vector<float>& merged = m_JoystickAxes[0];
    // Without the clearing, the largest value of earlier frames would stick after the joystick is
    // let go.
    std::fill(merged.begin(), merged.end(), 0.0f);
    for (size_t row = 1; row < m_JoystickAxes.size(); row++)
    {
        const std::vector<float>& values = m_JoystickAxes[row];
        const size_t count = std::min(values.size(), merged.size());
        // The sign survives the comparison: -0.8 on one joystick and 0.5 on another merge to -0.8.
        for (size_t i = 0; i < count; i++)
            if (std::fabs(values[i]) > std::fabs(merged[i]))
                merged[i] = values[i];
    }

    const float deltaTime = m_Clock != nullptr ? m_Clock->GetDeltaTime() : 0.0f;
    // This must follow the merge, since axes with joyNum 0 read row 0 and would otherwise lag a
    // frame behind.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Held keys, joystick values and axis values carry over to the next frame; only what describes a
// change within this frame is cleared. Code that asks for presses, releases or deltas has to run
// before this.
void InputManager::InputEndFrame()
{
    m_KeysPressedThisFrame.Clear();
    m_KeysReleasedThisFrame.Clear();
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // A key that is physically still down now reads as up, and the next down reported for it
    // counts as a new press.
    m_HeldKeys.Clear();
    m_KeysPressedThisFrame.Clear();
    m_KeysReleasedThisFrame.Clear();
    for (std::vector<float>& row : m_JoystickAxes)
        std::fill(row.begin(), row.end(), 0.0f);
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
}

template<class Reader>
float InputManager::LargestAxisValue(const std::string& name, Reader read) const
{
    float best = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name != name)
            continue;
        const float value = read(axis);
        // Magnitudes are compared but the signed value is kept: with 0.4 from the keys and -0.7
        // from the joystick the answer is -0.7. The strict comparison leaves a tie with the
        // earlier axis.
        if (std::fabs(value) > std::fabs(best))
            best = value;
    }
    return best;
}

float InputManager::GetAxis(const std::string& name) const
{
    return LargestAxisValue(name, [](const InputAxis& axis) { return axis.value; });
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    return LargestAxisValue(name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

// Each of the four codes counts, so a negative button answers too. With keyAxesOnly, codes stored
// in mouse and joystick axes are skipped.
template<class Test>
bool InputManager::AnyAxisKey(const std::string& name, bool keyAxesOnly, Test test) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name != name || (keyAxesOnly && axis.type != InputAxis::kKeyOrButton))
            continue;
        if (test(axis.positiveButton) || test(axis.negativeButton) || test(axis.altPositiveButton) ||
            test(axis.altNegativeButton))
            return true;
    }
    return false;
}

bool InputManager::GetButton(const std::string& name) const
{
    // Unlike the down and up queries, this one also looks at the key codes of mouse and joystick
    // axes.
    return AnyAxisKey(name, false, [this](int key) { return GetKey(key); });
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    return AnyAxisKey(name, true, [this](int key) { return GetKeyDown(key); });
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    return AnyAxisKey(name, true, [this](int key) { return GetKeyUp(key); });
}

bool InputManager::GetEatKeyPressOnTextFieldFocus() const
{
    if (m_EatKeyPressOnTextFieldFocus)
        return true;
    // The GUI is asked only when the stored flag is false; an empty hook slot counts as no modal
    // window.
    const HasModalWindowCallback hasModalWindow = HasModalWindowSlot().Table();
    return hasModalWindow != nullptr && hasModalWindow();
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Axes hold strings and numbers but no object references, so a pass that remaps references has
    // nothing to visit.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    // Element counts are checked against the remaining bytes before the list is resized.
    transfer.Transfer(m_Axes, "m_Axes", kAxesMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)
IMPLEMENT_ENGINE_CLASS(InputManager)

InputManager* GetInputManagerPtr()
{
    Object* manager = GetManagerFromContext(kInputManager);
    // The class is checked before the cast, so a slot filled with an object of another class gives
    // null instead of a wrongly typed pointer.
    if (manager == nullptr || !IsDerivedFromClassID(manager->GetClassID(), InputManager::GetClassIDStatic()))
        return nullptr;
    return static_cast<InputManager*>(manager);
}

// The caller must know that the manager exists; where it may not, GetInputManagerPtr can be tested
// for null.
InputManager& GetInputManager() { return *GetInputManagerPtr(); }

NORVA_DEFINE_HOOK_SLOT(HasModalWindowSlot, HasModalWindowCallback, "HasModalWindow", "gui")

void RecordTextFieldInputBeforeGUI()
{
    InputManager* manager = GetInputManagerPtr();
    // With no manager the snapshot is false, so no stale value remains from an earlier frame.
    g_TextFieldInputBeforeGUI = manager != nullptr && manager->GetTextFieldInput();
}

void FinishInputFrame()
{
    InputManager* manager = GetInputManagerPtr();
    if (manager != nullptr)
        manager->InputEndFrame();
    // The queue is emptied even without a manager, so events left unread do not reach the next
    // frame.
    GetInputEventQueue().Clear();
    // Only a change from false to true during the frame resets the axes. If the flag was already
    // true at the snapshot, input state is kept, so a field that stays focused does not trigger a
    // reset each frame.
    if (manager != nullptr && !g_TextFieldInputBeforeGUI && manager->GetTextFieldInput())
        manager->ResetInputAxes();
}

void ResetPlatformInput() {}
