// The input manager: key state across frames, axis and button queries, the
// joystick table, end of frame and the text-field rule, touches fed through the
// event queue, and the serialized axis list.
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Input/InputTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Each test gets a fresh manager driven by its own stepped clock. The event queue and the modal
// window slot live outside the manager, so TearDown clears them separately; a slot left filled
// would change the text-field rule for later tests.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = &MakeInputManager(clock);
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        DestroyInputManager();
        GetInputEventQueue().Clear();
        HasModalWindowSlot().Clear();
    }
    SteppedInputClock clock;
    InputManager* manager = nullptr;
};

const int kSpace = 32;
}

// A key has a held state that lasts until it is released, and down and up marks that last for one
// frame. InputEndFrame drops the marks and keeps the held state, so GetKey stays true while
// GetKeyDown turns false.
TEST_F(InputManagerTest, KeyStateAcrossFrames)
{
    manager->SetKeyState(kSpace, 1);
    manager->SetKeyState(kSpace, 1);
    EXPECT_TRUE(manager->GetKeyDown(kSpace));
    EXPECT_TRUE(manager->GetKey(kSpace));
    EXPECT_TRUE(manager->GetAnyKeyDown());
    manager->InputEndFrame();
    EXPECT_FALSE(manager->GetKeyDown(kSpace));
    EXPECT_TRUE(manager->GetKey(kSpace));
    EXPECT_TRUE(manager->GetAnyKey());
    EXPECT_FALSE(manager->GetAnyKeyDown());
    manager->SetKeyState(kSpace, 1);
    EXPECT_FALSE(manager->GetKeyDown(kSpace)); // a repeated down is no new press
    manager->SetKeyState(kSpace, 0);
    EXPECT_TRUE(manager->GetKeyUp(kSpace));
    EXPECT_FALSE(manager->IsKeyHeld(kSpace));
    manager->InputEndFrame();
    EXPECT_FALSE(manager->GetKeyUp(kSpace));
    manager->SetKeyState(kSpace, 0); // up for a key not held: no release
    EXPECT_FALSE(manager->GetKeyUp(kSpace));
    EXPECT_FALSE(manager->GetAnyKey());

    // Down and up inside one frame: all three queries true for that frame only.
    manager->SetKeyState(kSpace, 1);
    manager->SetKeyState(kSpace, 0);
    EXPECT_TRUE(manager->GetKey(kSpace));
    EXPECT_TRUE(manager->GetKeyDown(kSpace));
    EXPECT_TRUE(manager->GetKeyUp(kSpace));
    EXPECT_FALSE(manager->IsKeyHeld(kSpace));
    manager->InputEndFrame();
    EXPECT_FALSE(manager->GetKey(kSpace));
    EXPECT_FALSE(manager->GetKeyDown(kSpace));
    EXPECT_FALSE(manager->GetKeyUp(kSpace));

    // Codes outside the key range, negative ones included, read as not pressed.
    for (int code : {-1, 570, 100000})
        EXPECT_FALSE(manager->GetKey(code));
}

TEST_F(InputManagerTest, ButtonQueries)
{
    // "Fire1" has key axes on left ctrl / mouse 0 and on joystick button 0.
    manager->SetKeyState(323, 1);
    // Several axes can share a name, and one of them with a pressed key is enough: 323 is mouse
    // button 0, while left ctrl and the joystick button stay up. Names match by case, so "fire1"
    // finds nothing.
    EXPECT_TRUE(manager->GetButton("Fire1"));
    EXPECT_TRUE(manager->GetButtonDown("Fire1"));
    EXPECT_FALSE(manager->GetButtonUp("Fire1"));
    EXPECT_FALSE(manager->GetButton("fire1"));
    EXPECT_FALSE(manager->GetButton("Nope"));

    // Button-down ignores mouse and joystick axes even when their key fields name a pressed key.
    InputAxis mouse("Look");
    // The axis is turned into a mouse axis first and given key code 120 afterwards, so it has a
    // key field that GetButton follows although its type is not a key axis.
    mouse.MakeMouseAxis(0);
    mouse.positiveButton = 120;
    manager->GetAxes().push_back(mouse);
    manager->SetKeyState(120, 1);
    EXPECT_TRUE(manager->GetButton("Look"));
    EXPECT_FALSE(manager->GetButtonDown("Look"));
    // The key is released in the frame it was pressed, so it has an up mark, yet GetButtonUp
    // passes over the mouse axis just as GetButtonDown does.
    manager->SetKeyState(120, 0);
    EXPECT_FALSE(manager->GetButtonUp("Look"));
}

// Two axes are called "Horizontal". GetAxis compares their absolute values and returns the larger
// with its sign: 0.4 and -0.7 give -0.7. On a tie the one earlier in the list wins, so 0.5 and
// -0.5 give 0.5, and swapping the signs gives -0.5.
TEST_F(InputManagerTest, AxisOfLargestMagnitudeFirstOnTies)
{
    struct Case
    {
        float first;
        float second;
        float expected;
    };
    const Case cases[] = {{0.4f, -0.7f, -0.7f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {0.0f, 0.0f, 0.0f}};
    std::vector<InputAxis>& axes = manager->GetAxes();
    for (const Case& c : cases)
    {
        axes[0].value = c.first;  // key axis "Horizontal"
        axes[9].value = c.second; // joystick axis "Horizontal"
        EXPECT_EQ(manager->GetAxis("Horizontal"), c.expected);
    }
    EXPECT_EQ(manager->GetAxis("Unknown"), 0.0f);

    // The raw query answers from the key axis's rawValue, as its value was left at 0 by the last
    // case. The joystick axis's 0.25 is smaller in size and cannot win over -1.
    axes[0].rawValue = -1.0f;
    axes[9].value = 0.25f;
    EXPECT_EQ(manager->GetAxisRaw("Horizontal"), -1.0f);
}

// ProcessInput fills row 0 with the strongest value found for each axis in the other rows. Axis 0
// has 0.3 and -0.8, giving -0.8. Axis 1 has 0.4 and -0.4, a tie that goes to the lower row. The
// 0.9 written straight into row 0 is overwritten with 0, because no other row has a value for axis
// 2.
TEST_F(InputManagerTest, JoystickMergeAndBounds)
{
    manager->SetJoystickAxis(2, 0, 0.3f);
    manager->SetJoystickAxis(5, 0, -0.8f);
    manager->SetJoystickAxis(1, 1, 0.4f);
    manager->SetJoystickAxis(3, 1, -0.4f);
    manager->SetJoystickAxis(0, 2, 0.9f); // row 0 is recomputed
    manager->ProcessInput();
    EXPECT_EQ(manager->GetJoystickAxis(0, 0), -0.8f);
    EXPECT_EQ(manager->GetJoystickAxis(0, 1), 0.4f);
    EXPECT_EQ(manager->GetJoystickAxis(0, 2), 0.0f);

    // Pairs outside the table: the write is dropped and the read gives 0. If both were clamped to
    // the nearest cell instead, the 1.0 would come back.
    for (auto [row, index] : {std::pair{12, 0}, std::pair{0, 20}, std::pair{-1, 0}, std::pair{0, -1}})
    {
        manager->SetJoystickAxis(row, index, 1.0f);
        EXPECT_EQ(manager->GetJoystickAxis(row, index), 0.0f);
    }
}

TEST_F(InputManagerTest, EndOfFrameAndReset)
{
    manager->SetKeyState(kSpace, 1);
    manager->SetMousePosition(Vector2f(10, 20));
    manager->SetMouseDelta(Vector2f(1, 2));
    manager->SetMouseScrollDelta(Vector2f(3, 4));
    manager->SetInputString("ab");
    manager->SetCompositionString("c");
    manager->SetJoystickAxis(1, 0, 0.5f);
    // The end of a frame clears what was gathered during it: mouse delta, scroll delta and typed
    // text. Lasting state stays, namely held keys, the mouse position and joystick axes.
    manager->InputEndFrame();
    EXPECT_TRUE(manager->IsKeyHeld(kSpace));
    EXPECT_EQ(manager->GetMousePosition(), Vector2f(10, 20));
    EXPECT_EQ(manager->GetMouseDelta(), Vector2f());
    EXPECT_EQ(manager->GetMouseScrollDelta(), Vector2f());
    EXPECT_EQ(manager->GetInputString(), "");
    EXPECT_EQ(manager->GetJoystickAxis(1, 0), 0.5f);

    // Non-zero values are planted so that the zeros found after the reset mean something.
    manager->GetAxes()[0].value = 0.5f;
    manager->GetAxes()[0].rawValue = 1.0f;
    // CheckConsistency goes further than the end of a frame: it also releases keys and zeroes the
    // joystick table and both values of an axis. The mouse position and the composition string
    // survive it.
    manager->CheckConsistency();
    EXPECT_FALSE(manager->GetAnyKey());
    EXPECT_EQ(manager->GetJoystickAxis(1, 0), 0.0f);
    EXPECT_EQ(manager->GetAxes()[0].value, 0.0f);
    EXPECT_EQ(manager->GetAxes()[0].rawValue, 0.0f);
    EXPECT_EQ(manager->GetMousePosition(), Vector2f(10, 20));
    EXPECT_EQ(manager->GetCompositionString(), "c");
}

// A text field taking focus during a frame resets the axes at its end, once.
TEST_F(InputManagerTest, TextFieldFocusResetsAxesOnce)
{
    // Key 275 drives the first axis in the positive direction, which gives it a value for the
    // reset to clear.
    manager->SetKeyState(275, 1);
    for (int frame = 0; frame < 3; frame++)
    {
        BeginInputFrame(*manager);
        // Set after BeginInputFrame, so the change falls inside frame 1. Frame 2 leaves the flag
        // alone, and its end must not reset the axes a second time.
        if (frame == 1)
            manager->SetTextFieldInput(true); // the GUI pass gave a field the keyboard
        // Taken between the start and the end of the frame, so the comparison below shows what
        // FinishInputFrame alone did to the axis.
        const float value = manager->GetAxes()[0].value;
        FinishInputFrame();
        if (frame == 1)
        {
            EXPECT_EQ(manager->GetAxes()[0].value, 0.0f);
            EXPECT_FALSE(manager->GetAnyKey());
            // The reset has released the key. Without this new press the axis would stay at 0 in
            // frame 2, and the last check could not tell one reset from two.
            manager->SetKeyState(275, 1);
        }
        else
            EXPECT_EQ(manager->GetAxes()[0].value, value) << frame;
    }
    EXPECT_GT(manager->GetAxes()[0].value, 0.0f);
}

TEST_F(InputManagerTest, EatKeyPressFollowsModalWindow)
{
    EXPECT_TRUE(manager->GetEatKeyPressOnTextFieldFocus());
    manager->SetEatKeyPressOnTextFieldFocus(false);
    EXPECT_FALSE(manager->GetEatKeyPressOnTextFieldFocus());
    // While the slot reports a modal window, the getter answers true even though the stored option
    // was just set to false.
    HasModalWindowSlot().Fill([] { return true; });
    EXPECT_TRUE(manager->GetEatKeyPressOnTextFieldFocus());
}

// A touch fed before each frame: began, moved, stationary, ended, then nothing.
TEST_F(InputManagerTest, TouchesThroughTheQueueAcrossFrames)
{
    // One row for each frame: the touch to feed, then the mouse state, queued event and "Fire1"
    // value expected from it.
    struct Frame
    {
        ScriptedTouchPhase phase;
        Vector2f position;
        int queuedType; // -1: nothing queued
        bool down, held, up;
        Vector2f delta;
        float fire1;
    };
    // Each delta is the step from the row before: (15, 26) minus (10, 20) is (5, 6). The
    // stationary touch queues no event but keeps the button held, and the ended one has its up
    // mark with the button no longer held.
    const Frame frames[] = {
        {ScriptedTouchPhase::kBegan, {10, 20}, 0, true, true, false, {0, 0}, 1.0f},
        {ScriptedTouchPhase::kMoved, {15, 26}, 3, false, true, false, {5, 6}, 1.0f},
        {ScriptedTouchPhase::kStationary, {15, 26}, -1, false, true, false, {0, 0}, 1.0f},
        {ScriptedTouchPhase::kEnded, {15, 26}, 1, false, false, true, {0, 0}, 0.0f},
    };
    ScriptedTouchDriver driver(480.0f);
    InputEventQueue& queue = GetInputEventQueue();
    for (size_t i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        const Frame& f = frames[i];
        EXPECT_EQ(queue.GetCount(), 0); // nothing survives a frame
        // Feeding comes before BeginInputFrame, which has to see the touch for the queries below
        // to reflect it.
        driver.Feed(*manager, f.phase, f.position);
        BeginInputFrame(*manager);
        EXPECT_EQ(manager->GetMouseButtonDown(0), f.down);
        EXPECT_EQ(manager->GetMouseButton(0), f.held || f.down);
        // The touch acts as mouse button 0, whose key code is 323. That is also why "Fire1"
        // follows it.
        EXPECT_EQ(manager->IsKeyHeld(323), f.held);
        EXPECT_EQ(manager->GetMouseButtonUp(0), f.up);
        EXPECT_EQ(manager->GetMousePosition(), f.position);
        EXPECT_EQ(manager->GetMouseDelta(), f.delta);
        // This axis scales the mouse delta by 0.1, so a step of 5 gives 0.5.
        EXPECT_EQ(manager->GetAxisRaw("Mouse X"), f.delta.x * 0.1f);
        EXPECT_NEAR(manager->GetAxis("Fire1"), f.fire1, 1e-6f);
        if (f.queuedType < 0)
            EXPECT_EQ(queue.GetCount(), 0);
        else
        {
            // An ASSERT, because the Pop and the field checks below make sense only with an event
            // in the queue.
            ASSERT_EQ(queue.GetCount(), 1);
            InputEvent event;
            ASSERT_TRUE(queue.Pop(event));
            EXPECT_EQ(event.type, f.queuedType);
            // Queued events have y flipped against the manager's mouse position within the
            // driver's height of 480: a touch at y 20 arrives as 460.
            EXPECT_EQ(event.mousePosition, Vector2f(f.position.x, 480.0f - f.position.y));
            EXPECT_EQ(event.clickCount, 1);
            EXPECT_EQ(event.pressure, 1.0f);
            // Pushed again: unconsumed events are dropped at the end of the frame.
            queue.Push(event);
        }
        FinishInputFrame();
        EXPECT_EQ(queue.GetCount(), 0);
    }
    // A fifth frame with no touch fed: the up mark from the ended touch must be gone and no key
    // may be left held.
    BeginInputFrame(*manager);
    EXPECT_FALSE(manager->GetMouseButtonUp(0));
    EXPECT_FALSE(manager->GetAnyKey());
    FinishInputFrame();
}

namespace
{
// The axis list's binary layout, written independently of the engine.
struct AxisBytes
{
    // Padding is counted from the start of this buffer, so one AxisBytes has to hold the whole
    // object from its first byte.
    std::vector<uint8_t> out;
    // Writes the low byte first whatever the host's byte order: 2 becomes 02 00 00 00.
    void I32(uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            out.push_back((uint8_t)(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        // Copies the bits unchanged; a cast to uint32_t would convert the number and lose its
        // fraction.
        memcpy(&v, &f, 4);
        I32(v);
    }
    // A length, the bytes without a terminator, then zeros up to a multiple of four. "foo" takes
    // eight bytes: four of length, three letters and one zero.
    void Str(const std::string& s)
    {
        I32((uint32_t)s.size());
        out.insert(out.end(), s.begin(), s.end());
        while (out.size() % 4)
            out.push_back(0);
    }
    // The fields must follow the order that the TypeTree test lists. The descriptive names and
    // alternative buttons are written empty, and dead is fixed at 0.25. The flags are uint8_t
    // rather than bool so that a test can write bytes other than 0 and 1.
    void Axis(const std::string& name, const char* negative, const char* positive, float gravity, float sensitivity, uint8_t snap,
              uint8_t invert, int type, int axis, int joyNum)
    {
        Str(name);
        Str("");
        Str("");
        Str(negative);
        Str(positive);
        Str("");
        Str("");
        F32(gravity);
        F32(0.25f);
        F32(sensitivity);
        out.push_back(snap);
        out.push_back(invert);
        // All fields before the flags end on a multiple of four, so the two flag bytes are
        // followed by two zeros.
        while (out.size() % 4)
            out.push_back(0);
        I32((uint32_t)type);
        I32((uint32_t)axis);
        I32((uint32_t)joyNum);
    }
};
}

TEST_F(InputManagerTest, ReadsAndWritesTheAxisList)
{
    AxisBytes bytes;
    // The number of axes comes before the records.
    bytes.I32(2);
    bytes.Axis("Throttle", "s", "w", 2.5f, 4.0f, true, false, 0, 0, 0);
    bytes.Axis("Stick", "", "foo", 0.0f, 1.0f, false, true, 2, 3, 4);
    DeserializeObjectFromBytes(*manager, bytes.out, 0);

    const std::vector<InputAxis>& axes = manager->GetAxes();
    // The list read replaces the default axes instead of adding to them.
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].m_Name, "Throttle");
    // Buttons are stored as key names and turned into key codes on reading: "s" becomes 115 and
    // "w" 119.
    EXPECT_EQ(axes[0].negativeButton, 115);
    EXPECT_EQ(axes[0].positiveButton, 119);
    EXPECT_EQ(axes[0].gravity, 2.5f);
    EXPECT_EQ(axes[0].dead, 0.25f);
    EXPECT_EQ(axes[0].sensitivity, 4.0f);
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(axes[1].positiveButton, 0); // "foo" is no key
    EXPECT_TRUE(axes[1].invert);
    EXPECT_EQ(axes[1].type, 2);
    EXPECT_EQ(axes[1].axis, 3);
    EXPECT_EQ(axes[1].joyNum, 4);

    // Writing back gives the same bytes, except the unknown name now written empty.
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*manager, written, 0);
    AxisBytes expected;
    expected.I32(2);
    expected.Axis("Throttle", "s", "w", 2.5f, 4.0f, true, false, 0, 0, 0);
    expected.Axis("Stick", "", "", 0.0f, 1.0f, false, true, 2, 3, 4);
    EXPECT_EQ(written, expected.out);
}

// Flag bytes other than 0 and 1 read as true and are written back as 1.
TEST_F(InputManagerTest, AnyNonZeroFlagByteIsTrue)
{
    AxisBytes bytes;
    bytes.I32(1);
    // 7 and 0xFF go out as they are. Copying such bytes straight into a bool would leave it
    // without a valid value, so the reader has to compare them with zero.
    bytes.Axis("Odd", "", "", 1, 1, 7, 0xFF, 0, 0, 0);
    DeserializeObjectFromBytes(*manager, bytes.out, 0);
    ASSERT_EQ(manager->GetAxes().size(), 1u);
    EXPECT_TRUE(manager->GetAxes()[0].snap);
    EXPECT_TRUE(manager->GetAxes()[0].invert);
    manager->ProcessInput();
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*manager, written, 0);
    AxisBytes expected;
    expected.I32(1);
    expected.Axis("Odd", "", "", 1, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(written, expected.out);
}

// A count that the remaining bytes cannot hold allocates nothing and reports the file.
TEST_F(InputManagerTest, AxisCountBeyondTheDataIsRefused)
{
    // Just one record follows the count. 0x7fffffff and 0xffffffff are the largest signed and
    // unsigned values, while 3 is a believable count that is still too high for the data.
    for (uint32_t count : {0x7fffffffu, 0xffffffffu, 3u})
    {
        AxisBytes bytes;
        bytes.I32(count);
        bytes.Axis("Only", "", "", 1, 1, false, false, 0, 0, 0);
        // Made anew for each count, so a message caused by an earlier one cannot satisfy the check
        // below.
        LogCapture capture;
        DeserializeObjectFromBytes(*manager, bytes.out, 0);
        // The one complete record may or may not be kept, but nothing beyond it, and the manager's
        // longer default list must be gone as well.
        EXPECT_LE(manager->GetAxes().size(), 1u) << count;
        EXPECT_GT(capture.Count(), 0u) << count;
    }
}

TEST_F(InputManagerTest, TypeTree)
{
    TypeTree tree;
    BuildTypeTreeForObject(*manager, tree, 0);
    EXPECT_EQ(tree.m_Type, "InputManager");
    EXPECT_EQ(tree.m_Version, 2);
    const TypeTree* axes = nullptr;
    // Looked up by name, so the test does not depend on what else the manager describes or where.
    // The pointer stays null if the field is absent, and the ASSERT then stops the test before it
    // is used.
    for (const TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_Axes")
            axes = &child;
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_Type, "vector");
    EXPECT_EQ(axes->m_MetaFlag & 0x800, 0x800u);
    // The vector node's first child describes the array, and the last child of that is the element
    // record.
    const TypeTree& record = axes->m_Children.front().m_Children.back();
    EXPECT_EQ(record.m_Type, "InputAxis");
    EXPECT_EQ(record.m_Version, 3);
    const char* names[] = {"m_Name",
                           "descriptiveName",
                           "descriptiveNegativeName",
                           "negativeButton",
                           "positiveButton",
                           "altNegativeButton",
                           "altPositiveButton",
                           "gravity",
                           "dead",
                           "sensitivity",
                           "snap",
                           "invert",
                           "type",
                           "axis",
                           "joyNum"};
    std::vector<const TypeTree*> fields;
    for (const TypeTree& child : record.m_Children)
        fields.push_back(&child);
    ASSERT_EQ(fields.size(), 15u);
    for (size_t i = 0; i < 15; i++)
        EXPECT_EQ(fields[i]->m_Name, names[i]);
    // Field 3 is negativeButton: a key code in memory, but described as a string because it is
    // written by name.
    EXPECT_EQ(fields[3]->m_Type, "string");
    EXPECT_EQ(fields[3]->m_MetaFlag & 0x800, 0x800u);
    EXPECT_EQ(fields[11]->m_MetaFlag & 0x4000, 0x4000u); // aligned after "invert"
}
