// Input axes: the per-frame series of key, joystick and mouse axes under gravity,
// sensitivity, snap, dead zones and inversion; presets and the default list.
#include <gtest/gtest.h>

#include <vector>
#include "tests/Runtime/Input/InputTestEnvironment.h"

namespace
{
// Each test gets its own manager, which is destroyed in TearDown while the clock it was made with
// still exists. Tests change the length of a frame through the clock's deltaTime.
class InputAxisTest : public ::testing::Test
{
protected:
    void SetUp() override { manager = &MakeInputManager(clock); }
    void TearDown() override { DestroyInputManager(); }

    // One axis alone in the manager, updated once per step with the key held or not.
    InputAxis& Single(const InputAxis& axis)
    {
        // The list takes a copy, so later changes to the argument don't reach the manager. The
        // returned reference points into the list and holds until the list is next changed, for
        // example by another call of this method.
        manager->GetAxes().assign(1, axis);
        return manager->GetAxes()[0];
    }
    void Frame()
    {
        manager->ProcessInput();
        manager->InputEndFrame();
    }

    SteppedInputClock clock;
    InputManager* manager = nullptr;
};

InputAxis KeyAxis(int positive, int negative)
{
    InputAxis axis("Test");
    // The key preset gives sensitivity 3, gravity 3 and snap, so a 0.1 second frame moves the
    // value by 0.3. The zeros leave the alternative keys unset.
    axis.MakeKeyAxis(positive, negative, 0, 0);
    return axis;
}

// The same codes as the positive and negative keys of the default Horizontal key axis.
const int kRight = 275;
const int kLeft = 276;
}

TEST_F(InputAxisTest, KeyAxisSeries)
{
    struct Step
    {
        int positiveDown;
        int negativeDown;
        float value;
        float raw;
    };
    struct Series
    {
        const char* name;
        float deltaTime;
        bool invert;
        std::vector<Step> steps;
    };
    // Holding the key climbs 0.3 a frame: 0.3, 0.6, 0.9, then 1.0 because 1.2 is clamped.
    // Releasing it falls by the same amount, and 0.1 goes to 0, not to -0.2. Raw follows the keys
    // at once, without the ramp.
    const Series table[] = {
        {"hold then release",
         0.1f,
         false,
         {{1, 0, 0.3f, 1},
          {1, 0, 0.6f, 1},
          {1, 0, 0.9f, 1},
          {1, 0, 1.0f, 1},
          {1, 0, 1.0f, 1},
          {0, 0, 0.7f, 0},
          {0, 0, 0.4f, 0},
          {0, 0, 0.1f, 0},
          {0, 0, 0.0f, 0},
          {0, 0, 0.0f, 0}}},
        {"both keys hold the value", 0.1f, false, {{1, 0, 0.3f, 1}, {1, 1, 0.3f, 0}, {1, 1, 0.3f, 0}, {0, 0, 0.0f, 0}}},
        {"snap to zero on the opposite key",
         0.1f,
         false,
         {{1, 0, 0.3f, 1}, {1, 0, 0.6f, 1}, {0, 1, 0.0f, -1}, {0, 1, -0.3f, -1}}},
        {"time scale 0: no movement, no gravity", 0.0f, false, {{1, 0, 0.0f, 1}, {0, 0, 0.0f, 0}}},
        {"inverted",
         0.1f,
         true,
         {{1, 0, -0.3f, -1}, {1, 0, -0.6f, -1}, {1, 0, -0.9f, -1}, {1, 0, -1.0f, -1}, {1, 0, -1.0f, -1}, {0, 0, -0.7f, 0}}},
    };
    for (const Series& series : table)
    {
        SCOPED_TRACE(series.name);
        clock.deltaTime = series.deltaTime;
        InputAxis base = KeyAxis(kRight, kLeft);
        base.invert = series.invert;
        InputAxis& axis = Single(base);
        // The series share one manager, so what the previous one left behind is reset first.
        manager->ResetInputAxes();
        for (size_t i = 0; i < series.steps.size(); i++)
        {
            const Step& step = series.steps[i];
            manager->SetKeyState(kRight, step.positiveDown);
            manager->SetKeyState(kLeft, step.negativeDown);
            // The keys are set before ProcessInput and the values are read before InputEndFrame,
            // so each check sees the frame its keys belong to.
            manager->ProcessInput();
            // The value is a running sum of float steps and needs a tolerance. Raw is compared
            // exactly.
            EXPECT_NEAR(axis.value, step.value, 1e-6f) << "step " << i;
            EXPECT_EQ(axis.rawValue, step.raw) << "step " << i;
            EXPECT_EQ(axis.GetValueRaw(), step.raw);
            manager->InputEndFrame();
        }
    }
}

// Without snap, the opposite key first pays back the gravity of the wrong side.
TEST_F(InputAxisTest, NoSnapAddsGravityWhileOnTheWrongSide)
{
    InputAxis base = KeyAxis(kRight, kLeft);
    // The key preset turns snap on, and with it the value would jump to 0 before it moved.
    base.snap = false;
    base.sensitivity = 1.0f;
    base.gravity = 2.0f;
    InputAxis& axis = Single(base);
    axis.value = -0.5f;
    manager->SetKeyState(kRight, 1);
    manager->ProcessInput();
    // -0.5 + 0.1 = -0.4, still below 0: + 0.2 more.
    EXPECT_NEAR(axis.value, -0.2f, 1e-6f);
}

// A tap inside one frame still moves a key axis for that frame.
TEST_F(InputAxisTest, TapWithinOneFrameCounts)
{
    InputAxis& axis = Single(KeyAxis(kRight, kLeft));
    manager->SetKeyState(kRight, 1);
    // The key is up again when ProcessInput runs, so the result must come from the press
    // remembered for this frame, not from the current state.
    manager->SetKeyState(kRight, 0);
    manager->ProcessInput();
    EXPECT_NEAR(axis.value, 0.3f, 1e-6f);
    EXPECT_EQ(axis.rawValue, 1.0f);
}

TEST_F(InputAxisTest, JoystickDeadZoneAndScale)
{
    struct Case
    {
        float input;
        float sensitivity;
        float expected;
    };
    // The dead zone is cut off and the rest stretched back to 1: 0.5 gives 0.31 / 0.81, about
    // 0.383. Sensitivity comes first: 0.4 * 3 = 1.2 gives about 1.247, clamped to 1, while scaling
    // last would give about 0.78. An input of exactly 0.19 still reads 0.
    const Case cases[] = {
        {0.15f, 1.0f, 0.0f},
        {-0.15f, 1.0f, 0.0f},
        {0.5f, 1.0f, (0.5f - 0.19f) / 0.81f},
        {-0.5f, 1.0f, -((0.5f - 0.19f) / 0.81f)},
        {1.0f, 1.0f, 1.0f},
        {3.0f, 1.0f, 1.0f},
        {-2.0f, 1.0f, -1.0f},
        {0.4f, 3.0f, 1.0f},
        {0.19f, 1.0f, 0.0f},
    };
    InputAxis base("Stick");
    base.MakeJoystickAxis(4);
    base.joyNum = 3;
    for (const Case& c : cases)
    {
        base.sensitivity = c.sensitivity;
        InputAxis& axis = Single(base);
        manager->SetJoystickAxis(3, 4, c.input);
        manager->ProcessInput();
        EXPECT_FLOAT_EQ(axis.value, c.expected) << c.input;
        // rawValue keeps the stick's reading before scaling and clamping, such as 3.0. GetValueRaw
        // returns the processed value here, unlike on a key axis.
        EXPECT_EQ(axis.rawValue, c.input);
        EXPECT_EQ(axis.GetValueRaw(), axis.value);
    }

    base.invert = true;
    base.sensitivity = 1.0f;
    InputAxis& inverted = Single(base);
    manager->SetJoystickAxis(3, 4, 0.5f);
    // The second frame with the same input shows that the sign is applied to a fresh reading;
    // flipping the stored value would turn it positive again.
    for (int frame = 0; frame < 2; frame++)
    {
        manager->ProcessInput();
        EXPECT_FLOAT_EQ(inverted.value, -((0.5f - 0.19f) / 0.81f));
        EXPECT_EQ(inverted.rawValue, -0.5f);
    }
}

TEST_F(InputAxisTest, MissingJoystickRowOrChannelReadsZero)
{
    // The pairs are a row past the end, a channel past the end and a negative row.
    for (auto [row, channel] : {std::pair{12, 0}, std::pair{0, 20}, std::pair{-1, 0}})
    {
        InputAxis base("Stick");
        base.MakeJoystickAxis(channel);
        base.joyNum = row;
        // With no dead zone, a zero can't come from small input being cut off. The 0.7 set below
        // must be overwritten, not left standing.
        base.dead = 0.0f;
        InputAxis& axis = Single(base);
        axis.value = 0.7f;
        manager->ProcessInput();
        EXPECT_EQ(axis.value, 0.0f);
        EXPECT_EQ(axis.rawValue, 0.0f);
    }
}

TEST_F(InputAxisTest, MouseChannels)
{
    manager->SetMouseDelta(Vector2f(4.0f, -2.0f));
    manager->SetMouseScrollDelta(Vector2f(1.5f, 3.0f));
    // Channels 0 and 1 are the mouse movement in x and y, 2 is the scroll in y, 3 the scroll in x,
    // and 4 reads the scroll in y again.
    const float expected[] = {4.0f, -2.0f, 3.0f, 1.5f, 3.0f};
    for (int channel = 0; channel < 5; channel++)
    {
        InputAxis base("Mouse");
        base.MakeMouseAxis(channel);
        InputAxis& axis = Single(base);
        manager->ProcessInput();
        EXPECT_EQ(axis.rawValue, expected[channel]);
        EXPECT_FLOAT_EQ(axis.value, expected[channel] * 0.1f);
        EXPECT_EQ(axis.GetValueRaw(), axis.value);
    }
}

TEST_F(InputAxisTest, PresetsSetOnlyTheirFields)
{
    InputAxis axis("X");
    // The presets are applied one after another to the same axis, so a field a preset leaves alone
    // still holds its earlier value. These two must survive the key preset.
    axis.invert = true;
    axis.dead = 0.5f;
    axis.MakeKeyAxis(1, 2, 3, 4);
    EXPECT_EQ(axis.type, 0);
    EXPECT_EQ(axis.sensitivity, 3.0f);
    EXPECT_EQ(axis.gravity, 3.0f);
    EXPECT_TRUE(axis.snap);
    EXPECT_TRUE(axis.invert);
    EXPECT_EQ(axis.dead, 0.5f);
    axis.MakeButtonAxis(7, 8);
    // The key preset had put 2 and 4 here, so the zeros show that the button preset clears the
    // negative side.
    EXPECT_EQ(axis.negativeButton, 0);
    EXPECT_EQ(axis.altNegativeButton, 0);
    EXPECT_EQ(axis.altPositiveButton, 8);
    EXPECT_EQ(axis.sensitivity, 1000.0f);
    EXPECT_FALSE(axis.snap);
    axis.MakeMouseAxis(2);
    EXPECT_EQ(axis.dead, 0.0f);
    EXPECT_EQ(axis.gravity, 1000.0f);
    axis.MakeJoystickAxis(5);
    EXPECT_EQ(axis.dead, 0.19f);
    // invert has been true since the start of the test, so it is the joystick preset that turns it
    // off.
    EXPECT_FALSE(axis.invert);
    EXPECT_EQ(axis.gravity, 0.0f);
    EXPECT_EQ(axis.axis, 5);
}

TEST_F(InputAxisTest, DefaultAxes)
{
    struct Row
    {
        const char* name;
        int type;
        int positive;
        int negative;
        int altPositive;
        int altNegative;
        int axis;
        bool invert;
        float sensitivity;
        float dead;
    };
    // The order counts, because rows are compared by index and names repeat: Horizontal is a key
    // axis first and a joystick axis later. The joystick Vertical is the one inverted row.
    const Row rows[] = {
        {"Horizontal", 0, 275, 276, 100, 97, 0, false, 3, 0.001f},
        {"Vertical", 0, 273, 274, 119, 115, 0, false, 3, 0.001f},
        {"Fire1", 0, 306, 0, 323, 0, 0, false, 1000, 0.001f},
        {"Fire2", 0, 308, 0, 324, 0, 0, false, 1000, 0.001f},
        {"Fire3", 0, 310, 0, 325, 0, 0, false, 1000, 0.001f},
        {"Jump", 0, 32, 0, 0, 0, 0, false, 1000, 0.001f},
        {"Mouse X", 1, 0, 0, 0, 0, 0, false, 0.1f, 0},
        {"Mouse Y", 1, 0, 0, 0, 0, 1, false, 0.1f, 0},
        {"Mouse ScrollWheel", 1, 0, 0, 0, 0, 2, false, 0.1f, 0},
        {"Horizontal", 2, 0, 0, 0, 0, 0, false, 1, 0.19f},
        {"Vertical", 2, 0, 0, 0, 0, 1, true, 1, 0.19f},
        {"Fire1", 0, 330, 0, 0, 0, 0, false, 1000, 0.001f},
        {"Fire2", 0, 331, 0, 0, 0, 0, false, 1000, 0.001f},
        {"Fire3", 0, 332, 0, 0, 0, 0, false, 1000, 0.001f},
        {"Jump", 0, 333, 0, 0, 0, 0, false, 1000, 0.001f},
        {"Submit", 0, 13, 0, 330, 0, 0, false, 1000, 0.001f},
        {"Submit", 0, 271, 0, 32, 0, 0, false, 1000, 0.001f},
        {"Cancel", 0, 27, 0, 331, 0, 0, false, 1000, 0.001f},
    };
    const std::vector<InputAxis>& axes = manager->GetAxes();
    // A wrong size has to end the test here, because the loop indexes 18 entries.
    ASSERT_EQ(axes.size(), 18u);
    for (size_t i = 0; i < 18; i++)
    {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        EXPECT_EQ(axes[i].m_Name, row.name);
        EXPECT_EQ(axes[i].type, row.type);
        EXPECT_EQ(axes[i].positiveButton, row.positive);
        EXPECT_EQ(axes[i].negativeButton, row.negative);
        EXPECT_EQ(axes[i].altPositiveButton, row.altPositive);
        EXPECT_EQ(axes[i].altNegativeButton, row.altNegative);
        EXPECT_EQ(axes[i].axis, row.axis);
        EXPECT_EQ(axes[i].invert, row.invert);
        EXPECT_EQ(axes[i].sensitivity, row.sensitivity);
        EXPECT_EQ(axes[i].dead, row.dead);
        EXPECT_EQ(axes[i].joyNum, 0);
        EXPECT_TRUE(axes[i].descriptiveName.empty());
    }

    // The list is emptied and a composition string set, so that Reset has both to put back: the 18
    // defaults and an empty string.
    manager->GetAxes().clear();
    manager->SetCompositionString("kana");
    manager->Reset();
    EXPECT_EQ(manager->GetAxes().size(), 18u);
    EXPECT_EQ(manager->GetCompositionString(), "");
}
